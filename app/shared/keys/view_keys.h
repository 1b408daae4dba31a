/*
 * Provides the texts that name view elements, as compile-time constants and as strings joined at
 * run time from a fixed front and an id. Each list macro takes another macro as X and applies it
 * to pairs of member name and text, so one list can produce struct members as well as the elements
 * of an initialiser. The structs hold no data per object: their constants are views of literals,
 * and their static factories go through `detail::viewKey`. `ViewKeyClass` describes one such
 * struct as data, with its constants only, since a key that depends on an id cannot be listed in
 * advance.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The view keys of every screen: the `objectName`s by which view tests and screenshots find an
// element. A key is lower-case snake-case segments joined by ".": the area (the class's prefix),
// the screen or group, the element. Elements that a list repeats get a factory that appends the
// element's id; ids are not escaped, so an id holding "." adds segments.
//
// Each class's constant keys are listed once, in its X-macro below: the class members and the
// registry that tests walk are both generated from it.

namespace zavro {

namespace detail {
// Joins front and id byte for byte and adds no separator, so a front must bring its own final ".":
// "tactics.figure." and "f1" give "tactics.figure.f1". An empty id is accepted and leaves the
// front with its trailing dot. The result owns its text, so both arguments may be temporaries.
inline std::string viewKey(std::string_view prefix, std::string_view id)
{
    std::string key;
    // Room for both parts is taken at once, so the two appends need no further allocation.
    key.reserve(prefix.size() + id.size());
    key.append(prefix).append(id);
    return key;
}
/// Integers in decimal without padding.
inline std::string viewKey(std::string_view prefix, std::int64_t id)
{
    // The string made by `to_string` lives until the end of this full expression, long enough for
    // the text overload to copy from the view of it. 7 becomes "7" and -1 becomes "-1".
    return viewKey(prefix, std::string_view(std::to_string(id)));
}
} // namespace detail

// Turns a list entry into a class member. The semicolon is part of the expansion, so the entries
// need no separator and the structs write none after the list. Static constexpr members are
// implicitly inline, so the header can be included in many sources without a separate definition,
// and the literals behind the views last as long as the program.
#define ZAVRO_VIEW_KEY_CONSTANT(name, text) static constexpr std::string_view name = text;
// Turns a list entry into an expression followed by a comma, fit for a braced initialiser such as
// that of `ViewKeyClass::constants`, where the trailing comma is allowed. The member name is
// dropped, so only the text gets into such a list.
#define ZAVRO_VIEW_KEY_TEXT(name, text) std::string_view(text),

// The backslash ending each line but the last joins the list into one directive. A // comment
// among the entries would swallow every later entry, because lines are joined before comments are
// removed. An entry split over two lines, like `routerGlinetPasswordPromptCancelButton`, is still
// a single X call.
#define ZAVRO_BOX_CONFIG_VIEW_KEYS(X)                                                              \
    X(apConfirmDialogCancel, "box_config.ap.confirm_dialog_cancel")                                \
    X(apConfirmDialogConfirm, "box_config.ap.confirm_dialog_confirm")                              \
    X(apPasswordField, "box_config.ap.password_field")                                             \
    X(apResultGuestSsid, "box_config.ap.result_guest_ssid")                                        \
    X(apResultSsid, "box_config.ap.result_ssid")                                                   \
    X(apSaveButton, "box_config.ap.save_button")                                                   \
    X(apSsidField, "box_config.ap.ssid_field")                                                     \
    X(boxAutoUpdateToggle, "box_config.box.auto_update_toggle")                                    \
    X(boxChangePasswordButton, "box_config.box.change_password_button")                            \
    X(boxEmailField, "box_config.box.email_field")                                                 \
    X(boxNameField, "box_config.box.name_field")                                                   \
    X(boxSaveButton, "box_config.box.save_button")                                                 \
    X(boxUpdateAvailableHint, "box_config.box.update_available_hint")                              \
    X(boxUpdateNowButton, "box_config.box.update_now_button")                                      \
    X(boxUpdateRequestedNote, "box_config.box.update_requested_note")                              \
    X(boxUploadToggle, "box_config.box.upload_toggle")                                             \
    X(passwordDialogCancelButton, "box_config.password_dialog.cancel_button")                      \
    X(passwordDialogConfirmButton, "box_config.password_dialog.confirm_button")                    \
    X(passwordDialogCurrentField, "box_config.password_dialog.current_field")                      \
    X(passwordDialogNewField, "box_config.password_dialog.new_field")                              \
    X(passwordDialogRepeatField, "box_config.password_dialog.repeat_field")                        \
    X(routerGlinetPasswordPromptCancelButton,                                                      \
      "box_config.router.glinet.password_prompt.cancel_button")                                    \
    X(routerGlinetPasswordPromptConnectButton,                                                     \
      "box_config.router.glinet.password_prompt.connect_button")                                   \
    X(routerGlinetPasswordPromptPasswordField,                                                     \
      "box_config.router.glinet.password_prompt.password_field")                                   \
    X(routerGlinetRetryButton, "box_config.router.glinet.retry_button")                            \
    X(routerGlinetWifiToggle, "box_config.router.glinet.wifi_toggle")                              \
    X(routerGuestWifiCard, "box_config.router.guest_wifi_card")                                    \
    X(routerGuestWifiRotateButton, "box_config.router.guest_wifi_rotate_button")                   \
    X(routerGuestWifiRotateCancelButton, "box_config.router.guest_wifi_rotate_cancel_button")      \
    X(routerGuestWifiRotateConfirmButton, "box_config.router.guest_wifi_rotate_confirm_button")    \
    X(routerInternalChannelSegments, "box_config.router.internal.channel_segments")

// "box_input.detail" is a key itself and also the front of longer ones such as
// "box_input.detail.back", so an element has to be looked up by the whole text; a search by
// beginning would find several. The entries under "setup.", "forget." and "scope." share their
// front with factories of `BoxInputViewKeys`.
#define ZAVRO_BOX_INPUT_VIEW_KEYS(X)                                                               \
    X(actionPickerClear, "box_input.action_picker.clear")                                          \
    X(activeScope, "box_input.active_scope")                                                       \
    X(detail, "box_input.detail")                                                                  \
    X(detailBack, "box_input.detail.back")                                                         \
    X(detailChangeModel, "box_input.detail.change_model")                                          \
    X(detailRename, "box_input.detail.rename")                                                     \
    X(detailRenameField, "box_input.detail.rename_field")                                          \
    X(detailRenameSave, "box_input.detail.rename_save")                                            \
    X(disconnected, "box_input.disconnected")                                                      \
    X(empty, "box_input.empty")                                                                    \
    X(forgetConfirm, "box_input.forget.confirm")                                                   \
    X(retry, "box_input.retry")                                                                    \
    X(scopeSelector, "box_input.scope.selector")                                                   \
    X(setupNameField, "box_input.setup.name_field")

// The area "box" is also how "box_config" and "box_input" begin. Code that sorts keys by area must
// compare up to and including the dot: "box." matches "box.status_button" but not
// "box_input.retry".
#define ZAVRO_BOX_VIEW_KEYS(X)                                                                     \
    X(camerasMenuButton, "box.cameras.menu_button")                                                \
    X(compatibilityStoreButton, "box.compatibility.store_button")                                  \
    X(compatibilityUpdateButton, "box.compatibility.update_button")                                \
    X(deviceInfoOkButton, "box.device_info.ok_button")                                             \
    X(deviceInfoButton, "box.device_info_button")                                                  \
    X(mainMenuAdminLoginButton, "box.main_menu.admin_login_button")                                \
    X(mainMenuAdminLogoutButton, "box.main_menu.admin_logout_button")                              \
    X(mainMenuConfigButton, "box.main_menu.config_button")                                         \
    X(mainMenuEntitiesButton, "box.main_menu.entities_button")                                     \
    X(mainMenuInputButton, "box.main_menu.input_button")                                           \
    X(mainMenuLogoutCancelButton, "box.main_menu.logout_cancel_button")                            \
    X(mainMenuLogoutConfirmButton, "box.main_menu.logout_confirm_button")                          \
    X(mainMenuOrgPairingButton, "box.main_menu.org_pairing_button")                                \
    X(mainMenuRecordingsButton, "box.main_menu.recordings_button")                                 \
    X(mainMenuRouterConfigButton, "box.main_menu.router_config_button")                            \
    X(mainMenuStorageButton, "box.main_menu.storage_button")                                       \
    X(recordingsDeleteCancelButton, "box.recordings.delete_cancel_button")                         \
    X(recordingsDeleteConfirmButton, "box.recordings.delete_confirm_button")                       \
    X(recordingsExcludeCancelButton, "box.recordings.exclude_cancel_button")                       \
    X(recordingsExcludeConfirmButton, "box.recordings.exclude_confirm_button")                     \
    X(recordingsNotConnectedOkButton, "box.recordings.not_connected_ok_button")                    \
    X(recordingsStopCancelButton, "box.recordings.stop_cancel_button")                             \
    X(recordingsStopConfirmButton, "box.recordings.stop_confirm_button")                           \
    X(statusButton, "box.status_button")                                                           \
    X(statusOverlayFailureDetailsButton, "box.status_overlay.failure_details_button")

// A member name does not show where the dots fall: `createDialogCreateButton` is
// "collection.create_dialog.create_button", while `emptyStateCreateButton` is
// "collection.empty_state_create_button" with a single segment after the area. Use the constant
// instead of spelling the text from the name. `releaseToggle` and `releasedBadge` differ by one
// letter in their first word, in the text as well.
#define ZAVRO_COLLECTION_VIEW_KEYS(X)                                                              \
    X(addButton, "collection.add_button")                                                          \
    X(addToSheetNewButton, "collection.add_to_sheet.new_button")                                   \
    X(addToSheetNewConfirmButton, "collection.add_to_sheet.new_confirm_button")                    \
    X(addToSheetNewTitleField, "collection.add_to_sheet.new_title_field")                          \
    X(createDialogCancelButton, "collection.create_dialog.cancel_button")                          \
    X(createDialogCreateButton, "collection.create_dialog.create_button")                          \
    X(createDialogTitleField, "collection.create_dialog.title_field")                              \
    X(createDialogTypeDynamicRadio, "collection.create_dialog.type_dynamic_radio")                 \
    X(createDialogTypeStaticRadio, "collection.create_dialog.type_static_radio")                   \
    X(emptyStateCreateButton, "collection.empty_state_create_button")                              \
    X(releaseToggle, "collection.release_toggle")                                                  \
    X(releasedBadge, "collection.released_badge")                                                  \
    X(sceneAddToCollectionButton, "collection.scene_add_to_collection_button")

// "entity.filter_sheet" names the sheet and is the front of the keys of its buttons and its tile.
// The chips of the sheet and of the new-session dialog are not listed, because their number and
// ids depend on data; factories of `EntityViewKeys` make them.
#define ZAVRO_ENTITY_VIEW_KEYS(X)                                                                  \
    X(filterSheet, "entity.filter_sheet")                                                          \
    X(filterSheetApplyButton, "entity.filter_sheet.apply_button")                                  \
    X(filterSheetResetButton, "entity.filter_sheet.reset_button")                                  \
    X(filterSheetShowIrrelevantTile, "entity.filter_sheet.show_irrelevant_tile")                   \
    X(gridAddSessionCard, "entity.grid.add_session_card")                                          \
    X(gridInboxCard, "entity.grid.inbox_card")                                                     \
    X(gridMyScenesCard, "entity.grid.my_scenes_card")                                              \
    X(liveDownloadDialogCancelButton, "entity.live_download_dialog.cancel_button")                 \
    X(liveDownloadDialogNoButton, "entity.live_download_dialog.no_button")                         \
    X(liveDownloadDialogYesButton, "entity.live_download_dialog.yes_button")                       \
    X(newSessionDialogAnalysisOpponentField, "entity.new_session_dialog.analysis_opponent_field")  \
    X(newSessionDialogAnalyzedTeamField, "entity.new_session_dialog.analyzed_team_field")          \
    X(newSessionDialogCancelButton, "entity.new_session_dialog.cancel_button")                     \
    X(newSessionDialogDateField, "entity.new_session_dialog.date_field")                           \
    X(newSessionDialogEnableDownloadSwitch, "entity.new_session_dialog.enable_download_switch")    \
    X(newSessionDialogHourDropdown, "entity.new_session_dialog.hour_dropdown")                     \
    X(newSessionDialogMinuteDropdown, "entity.new_session_dialog.minute_dropdown")                 \
    X(newSessionDialogNameField, "entity.new_session_dialog.name_field")                           \
    X(newSessionDialogSaveButton, "entity.new_session_dialog.save_button")                         \
    X(sessionActionsDeleteTile, "entity.session_actions.delete_tile")                              \
    X(sessionActionsManageDownloadsTile, "entity.session_actions.manage_downloads_tile")           \
    X(sessionActionsShareTile, "entity.session_actions.share_tile")                                \
    X(sessionDeletedUndoAction, "entity.session_deleted.undo_action")                              \
    X(toolbarFilterButton, "entity.toolbar.filter_button")                                         \
    X(toolbarSearchClearButton, "entity.toolbar.search_clear_button")                              \
    X(toolbarSearchField, "entity.toolbar.search_field")

// A single entry fits on the line of the directive, so there is no continuation. A second entry
// would need a backslash at the end of this line.
#define ZAVRO_LEGAL_VIEW_KEYS(X) X(documentRetryButton, "legal.document.retry_button")

// Only the elements that exist once are listed; the slots in between come from
// `MatchSetupViewKeys::slot`.
#define ZAVRO_MATCH_SETUP_VIEW_KEYS(X)                                                             \
    X(screen, "match_setup.screen")                                                                \
    X(startButton, "match_setup.start_button")

// The doubled word in `unlinkConfirmConfirmButton` is intended by the scheme: the first "confirm"
// belongs to the group "unlink_confirm", the second to the button "confirm_button". Its
// counterpart is `unlinkConfirmCancelButton` in the same group.
#define ZAVRO_MY_PROFILE_VIEW_KEYS(X)                                                              \
    X(refreshButton, "my_profile.refresh_button")                                                  \
    X(retryButton, "my_profile.retry_button")                                                      \
    X(unlinkConfirmCancelButton, "my_profile.unlink_confirm.cancel_button")                        \
    X(unlinkConfirmConfirmButton, "my_profile.unlink_confirm.confirm_button")

// All entries sit in the group "sheet". The checkboxes of that sheet carry an entity id and so
// come from the factory `sheetEntityCheckbox`, whose front continues the same group.
#define ZAVRO_RECORDER_ENTITY_SETUP_VIEW_KEYS(X)                                                   \
    X(sheetConfirmButton, "recorder_entity_setup.sheet.confirm_button")                            \
    X(sheetDismissButton, "recorder_entity_setup.sheet.dismiss_button")                            \
    X(sheetSelectAllButton, "recorder_entity_setup.sheet.select_all_button")                       \
    X(sheetSelectNoneButton, "recorder_entity_setup.sheet.select_none_button")

// Two dialogs each have a cancel button, told apart by their group alone: "dialog.cancel_button"
// and "remove_dialog.cancel_button". Comparing only the last segment of a key would mix them up.
#define ZAVRO_RECORDER_ORG_PAIRING_VIEW_KEYS(X)                                                    \
    X(dialogCancelButton, "recorder_org_pairing.dialog.cancel_button")                             \
    X(dialogCodeField, "recorder_org_pairing.dialog.code_field")                                   \
    X(dialogSubmitButton, "recorder_org_pairing.dialog.submit_button")                             \
    X(pairButton, "recorder_org_pairing.pair_button")                                              \
    X(removeDialogCancelButton, "recorder_org_pairing.remove_dialog.cancel_button")                \
    X(removeDialogConfirmButton, "recorder_org_pairing.remove_dialog.confirm_button")

// The create and edit dialogs have parallel entries, name and short-name fields included, while
// the delete dialog has just its two buttons. The group segment keeps them apart, for example
// "entities_create_dialog.name_field" and "entities_edit_dialog.name_field", so a field added to
// both dialogs needs two entries.
#define ZAVRO_RECORDER_SETUP_VIEW_KEYS(X)                                                          \
    X(directInputEmailField, "recorder_setup.direct_input.email_field")                            \
    X(directInputNameField, "recorder_setup.direct_input.name_field")                              \
    X(directInputObscureToggle, "recorder_setup.direct_input.obscure_toggle")                      \
    X(directInputPasswordField, "recorder_setup.direct_input.password_field")                      \
    X(directInputSubmitButton, "recorder_setup.direct_input.submit_button")                        \
    X(doneFinishButton, "recorder_setup.done.finish_button")                                       \
    X(entitiesCreateDialogCancelButton, "recorder_setup.entities_create_dialog.cancel_button")     \
    X(entitiesCreateDialogConfirmButton, "recorder_setup.entities_create_dialog.confirm_button")   \
    X(entitiesCreateDialogNameField, "recorder_setup.entities_create_dialog.name_field")           \
    X(entitiesCreateDialogShortNameField,                                                          \
      "recorder_setup.entities_create_dialog.short_name_field")                                    \
    X(entitiesDeleteDialogCancelButton, "recorder_setup.entities_delete_dialog.cancel_button")     \
    X(entitiesDeleteDialogConfirmButton, "recorder_setup.entities_delete_dialog.confirm_button")   \
    X(entitiesEditDialogCancelButton, "recorder_setup.entities_edit_dialog.cancel_button")         \
    X(entitiesEditDialogConfirmButton, "recorder_setup.entities_edit_dialog.confirm_button")       \
    X(entitiesEditDialogNameField, "recorder_setup.entities_edit_dialog.name_field")               \
    X(entitiesEditDialogShortNameField, "recorder_setup.entities_edit_dialog.short_name_field")    \
    X(entitiesMenuCreateButton, "recorder_setup.entities_menu.create_button")                      \
    X(failedCancelButton, "recorder_setup.failed.cancel_button")                                   \
    X(failedRetryButton, "recorder_setup.failed.retry_button")                                     \
    X(orgLinkConfirmButton, "recorder_setup.org_link.confirm_button")                              \
    X(selectOrgsList, "recorder_setup.select_orgs.list")                                           \
    X(selectOrgsSubmit, "recorder_setup.select_orgs.submit")                                       \
    X(selectOrgsUseCodeInstead, "recorder_setup.select_orgs.use_code_instead")                     \
    X(wifiPasswordConnectButton, "recorder_setup.wifi_password.connect_button")                    \
    X(wifiPasswordObscureToggle, "recorder_setup.wifi_password.obscure_toggle")                    \
    X(wifiPasswordPasswordField, "recorder_setup.wifi_password.password_field")                    \
    X(wifiPasswordPickAnotherButton, "recorder_setup.wifi_password.pick_another_button")

// The invite code has one input, keyed plainly "roster_claim.invite_code.field", whereas the
// self-registration names each of its fields: "name_field", "number_field" and "position_field".
// Member names follow this, so the first is `inviteCodeField` and not a name ending in "CodeField"
// twice.
#define ZAVRO_ROSTER_CLAIM_VIEW_KEYS(X)                                                            \
    X(closeButton, "roster_claim.close_button")                                                    \
    X(continueButton, "roster_claim.continue_button")                                              \
    X(inviteCodeCancelButton, "roster_claim.invite_code.cancel_button")                            \
    X(inviteCodeField, "roster_claim.invite_code.field")                                           \
    X(inviteCodeSubmitButton, "roster_claim.invite_code.submit_button")                            \
    X(retryButton, "roster_claim.retry_button")                                                    \
    X(selfRegisterCancelButton, "roster_claim.self_register.cancel_button")                        \
    X(selfRegisterCta, "roster_claim.self_register.cta")                                           \
    X(selfRegisterNameField, "roster_claim.self_register.name_field")                              \
    X(selfRegisterNumberField, "roster_claim.self_register.number_field")                          \
    X(selfRegisterPositionField, "roster_claim.self_register.position_field")                      \
    X(selfRegisterSubmitButton, "roster_claim.self_register.submit_button")                        \
    X(signInButton, "roster_claim.sign_in_button")

// The segment after the area names the part of the screen: download, menu, player, recording or
// scenes. `menuDownloadButton` and the "download" entries therefore belong to different groups,
// "scene_container.menu.download_button" being the menu's entry and
// "scene_container.download.enable_switch" an element of the download part.
#define ZAVRO_SCENE_CONTAINER_VIEW_KEYS(X)                                                         \
    X(downloadDeleteCancelButton, "scene_container.download.delete_cancel_button")                 \
    X(downloadDeleteConfirmButton, "scene_container.download.delete_confirm_button")               \
    X(downloadDeleteFilesButton, "scene_container.download.delete_files_button")                   \
    X(downloadEnableSwitch, "scene_container.download.enable_switch")                              \
    X(downloadOpenDataSettingsButton, "scene_container.download.open_data_settings_button")        \
    X(menuCloseButton, "scene_container.menu.close_button")                                        \
    X(menuDownloadButton, "scene_container.menu.download_button")                                  \
    X(menuLiveTaggingButton, "scene_container.menu.live_tagging_button")                           \
    X(menuMediaButton, "scene_container.menu.media_button")                                        \
    X(menuPresentationButton, "scene_container.menu.presentation_button")                          \
    X(menuScenesButton, "scene_container.menu.scenes_button")                                      \
    X(menuShareButton, "scene_container.menu.share_button")                                        \
    X(menuStatsButton, "scene_container.menu.stats_button")                                        \
    X(menuVoiceButton, "scene_container.menu.voice_button")                                        \
    X(playerReplayButton, "scene_container.player.replay_button")                                  \
    X(recordingFailureDetailsButton, "scene_container.recording.failure_details_button")           \
    X(recordingFailureReconnectButton, "scene_container.recording.failure_reconnect_button")       \
    X(recordingIndicator, "scene_container.recording.indicator")                                   \
    X(recordingNoSourceStartRecordingButton,                                                       \
      "scene_container.recording.no_source_start_recording_button")                                \
    X(recordingStartRecordingButton, "scene_container.recording.start_recording_button")           \
    X(scenesShowHiddenToggle, "scene_container.scenes.show_hidden_toggle")

// Texts may repeat wording from other areas without clashing, as the area comes first:
// "session.scenes.show_hidden_button" and "scene_container.scenes.show_hidden_toggle" are
// unrelated keys. Within this list, `filterShowHiddenToggle` and `scenesShowHiddenButton` are
// likewise two elements, and `taggingFocusReset` is not `taggingFocusEmptyReset`.
#define ZAVRO_SESSION_VIEW_KEYS(X)                                                                 \
    X(deletedView, "session.deleted_view")                                                         \
    X(deletionDialogCancelButton, "session.deletion_dialog.cancel_button")                         \
    X(deletionDialogConfirmButton, "session.deletion_dialog.confirm_button")                       \
    X(filterCloseButton, "session.filter.close_button")                                            \
    X(filterDeleteButton, "session.filter.delete_button")                                          \
    X(filterShowHiddenToggle, "session.filter.show_hidden_toggle")                                 \
    X(liveTaggingClearButton, "session.live_tagging.clear_button")                                 \
    X(liveTaggingCloseButton, "session.live_tagging.close_button")                                 \
    X(liveTaggingHelpButton, "session.live_tagging.help_button")                                   \
    X(liveTaggingHelpCloseButton, "session.live_tagging.help_close_button")                        \
    X(liveTaggingQuickModeToggle, "session.live_tagging.quick_mode_toggle")                        \
    X(liveTaggingSessionEndedCloseButton, "session.live_tagging.session_ended_close_button")       \
    X(liveTaggingStartStopButton, "session.live_tagging.start_stop_button")                        \
    X(liveTaggingSwitcherEvents, "session.live_tagging.switcher.events")                           \
    X(liveTaggingSwitcherTags, "session.live_tagging.switcher.tags")                               \
    X(mediaNoPlaybackOkButton, "session.media.no_playback_ok_button")                              \
    X(mediaStopRecordingCancelButton, "session.media.stop_recording_cancel_button")                \
    X(mediaStopRecordingConfirmButton, "session.media.stop_recording_confirm_button")              \
    X(mediaUploadExclusionToggle, "session.media.upload_exclusion_toggle")                         \
    X(menuOpenMenuButton, "session.menu.open_menu_button")                                         \
    X(playerGapOverlay, "session.player.gap_overlay")                                              \
    X(playerLiveEdgeButton, "session.player.live_edge_button")                                     \
    X(playerParallelVideoSwitcher, "session.player.parallel_video_switcher")                       \
    X(releasePlayerAudioToggle, "session.release.player_audio_toggle")                             \
    X(sceneCreationCancelRangeButton, "session.scene_creation.cancel_range_button")                \
    X(sceneCreationConfirmRangeButton, "session.scene_creation.confirm_range_button")              \
    X(sceneCreationDialogCloseButton, "session.scene_creation.dialog_close_button")                \
    X(sceneCreationDialogCreateWithRangeButton,                                                    \
      "session.scene_creation.dialog_create_with_range_button")                                    \
    X(sceneCreationDialogDurationSlider, "session.scene_creation.dialog_duration_slider")          \
    X(sceneCreationDialogNameField, "session.scene_creation.dialog_name_field")                    \
    X(sceneCreationDialogSelectVisuallyButton,                                                     \
      "session.scene_creation.dialog_select_visually_button")                                      \
    X(sceneCreationOpenDialogButton, "session.scene_creation.open_dialog_button")                  \
    X(sceneEditNameField, "session.scene_edit.name_field")                                         \
    X(sceneEditSetEndButton, "session.scene_edit.set_end_button")                                  \
    X(sceneEditSetStartButton, "session.scene_edit.set_start_button")                              \
    X(scenesClockFilterButton, "session.scenes.clock_filter_button")                               \
    X(scenesFavoriteFilterButton, "session.scenes.favorite_filter_button")                         \
    X(scenesSceneDeleteButton, "session.scenes.scene_delete_button")                               \
    X(scenesSceneDiscardRejectedButton, "session.scenes.scene_discard_rejected_button")            \
    X(scenesSceneDiscardRejectedCancelButton,                                                      \
      "session.scenes.scene_discard_rejected_cancel_button")                                       \
    X(scenesSceneDiscardRejectedConfirmButton,                                                     \
      "session.scenes.scene_discard_rejected_confirm_button")                                      \
    X(scenesSceneEditButton, "session.scenes.scene_edit_button")                                   \
    X(scenesSceneShareButton, "session.scenes.scene_share_button")                                 \
    X(scenesSessionActionAthleteButton, "session.scenes.session_action_athlete_button")            \
    X(scenesSessionActionDeleteButton, "session.scenes.session_action_delete_button")              \
    X(scenesSessionActionImportedBadge, "session.scenes.session_action_imported_badge")            \
    X(scenesSessionActionReplayButton, "session.scenes.session_action_replay_button")              \
    X(scenesShowHiddenButton, "session.scenes.show_hidden_button")                                 \
    X(scenesTagFilterButton, "session.scenes.tag_filter_button")                                   \
    X(startRecordingBusyStopCancelButton, "session.start_recording.busy_stop_cancel_button")       \
    X(startRecordingBusyStopConfirmButton, "session.start_recording.busy_stop_confirm_button")     \
    X(startRecordingDialog, "session.start_recording.dialog")                                      \
    X(startRecordingErrorCloseButton, "session.start_recording.error_close_button")                \
    X(startRecordingStartButton, "session.start_recording.start_button")                           \
    X(taggingFocusEmptyReset, "session.tagging_focus.empty_reset")                                 \
    X(taggingFocusHiddenCount, "session.tagging_focus.hidden_count")                               \
    X(taggingFocusOpenFromDialog, "session.tagging_focus.open_from_dialog")                        \
    X(taggingFocusOpenFromScenes, "session.tagging_focus.open_from_scenes")                        \
    X(taggingFocusReset, "session.tagging_focus.reset")                                            \
    X(taggingFocusSheet, "session.tagging_focus.sheet")                                            \
    X(taggingFocusShowAllScenes, "session.tagging_focus.show_all_scenes")

// "settings.about.update_banner" is the beginning of "settings.about.update_banner_action"
// although the two are separate elements and no dot divides them.
// "settings.about.update_check_dialog" in turn is a dialog whose buttons follow after a dot.
// Matching by beginning has to allow for both forms, and matching whole texts avoids the question.
#define ZAVRO_SETTINGS_VIEW_KEYS(X)                                                                \
    X(aboutAutomaticUpdatesToggle, "settings.about.automatic_updates_toggle")                      \
    X(aboutCheckForUpdatesTile, "settings.about.check_for_updates_tile")                           \
    X(aboutLicensesTile, "settings.about.licenses_tile")                                           \
    X(aboutOpenLogDirectory, "settings.about.open_log_directory")                                  \
    X(aboutRecorderVersion, "settings.about.recorder_version")                                     \
    X(aboutSaveDiagnostics, "settings.about.save_diagnostics")                                     \
    X(aboutShareDatabaseTile, "settings.about.share_database_tile")                                \
    X(aboutShowLogsTile, "settings.about.show_logs_tile")                                          \
    X(aboutUpdateBanner, "settings.about.update_banner")                                           \
    X(aboutUpdateBannerAction, "settings.about.update_banner_action")                              \
    X(aboutUpdateCheckDialog, "settings.about.update_check_dialog")                                \
    X(aboutUpdateCheckDialogClose, "settings.about.update_check_dialog.close")                     \
    X(aboutUpdateCheckDialogInstall, "settings.about.update_check_dialog.install")                 \
    X(aboutUpdateCheckDialogLater, "settings.about.update_check_dialog.later")                     \
    X(aboutUpdateCheckDialogRetry, "settings.about.update_check_dialog.retry")                     \
    X(aboutUpdateInstallFallback, "settings.about.update_install.fallback")                        \
    X(dataAutoDownloadToggle, "settings.data.auto_download_toggle")                                \
    X(dataDownloadOnMobileToggle, "settings.data.download_on_mobile_toggle")                       \
    X(dataPlaybackOnMobileToggle, "settings.data.playback_on_mobile_toggle")                       \
    X(diskNearFullDialogCancelButton, "settings.disk_near_full_dialog.cancel_button")              \
    X(diskNearFullDialogOpenSettingsButton, "settings.disk_near_full_dialog.open_settings_button") \
    X(featuresResetButton, "settings.features.reset_button")                                       \
    X(hubAboutTile, "settings.hub.about_tile")                                                     \
    X(hubAppearanceTile, "settings.hub.appearance_tile")                                           \
    X(hubDataTile, "settings.hub.data_tile")                                                       \
    X(hubEntitiesTile, "settings.hub.entities_tile")                                               \
    X(hubFeaturesTile, "settings.hub.features_tile")                                               \
    X(hubLegalTile, "settings.hub.legal_tile")                                                     \
    X(hubManageHintOkButton, "settings.hub.manage_hint_ok_button")                                 \
    X(hubNotificationsTile, "settings.hub.notifications_tile")                                     \
    X(hubStorageTile, "settings.hub.storage_tile")                                                 \
    X(notificationsInAppToggle, "settings.notifications.in_app_toggle")                            \
    X(storageBudgetSlider, "settings.storage_budget.slider")                                       \
    X(storageFullSheetCancelButton, "settings.storage_full_sheet.cancel_button")                   \
    X(storageFullSheetConfirmButton, "settings.storage_full_sheet.confirm_button")

// Groups can nest: the download dialog contains a "delete_confirm" group, so its confirm button
// reads "shared.session_download_dialog.delete_confirm.confirm_button" with four segments. The
// number of segments therefore says nothing fixed about where the element's own name stands,
// except that it comes last.
#define ZAVRO_SHARED_VIEW_KEYS(X)                                                                  \
    X(debugUnlockDetector, "shared.debug_unlock.detector")                                         \
    X(entitySelectorLoading, "shared.entity_selector.loading")                                     \
    X(entitySelectorTrigger, "shared.entity_selector.trigger")                                     \
    X(errorDialogCloseButton, "shared.error_dialog.close_button")                                  \
    X(failureDialogBackButton, "shared.failure_dialog.back_button")                                \
    X(failureDialogDetailsButton, "shared.failure_dialog.details_button")                          \
    X(logoutDialogCancelButton, "shared.logout_dialog.cancel_button")                              \
    X(logoutDialogConfirmButton, "shared.logout_dialog.confirm_button")                            \
    X(logoutDialogDeleteFilesCheckbox, "shared.logout_dialog.delete_files_checkbox")               \
    X(logoutDialogSyncFirstButton, "shared.logout_dialog.sync_first_button")                       \
    X(logoutDialogSyncIncomplete, "shared.logout_dialog.sync_incomplete")                          \
    X(logoutDialogUnsyncedWarning, "shared.logout_dialog.unsynced_warning")                        \
    X(sessionDownloadDialogCloseButton, "shared.session_download_dialog.close_button")             \
    X(sessionDownloadDialogDeleteConfirmCancelButton,                                              \
      "shared.session_download_dialog.delete_confirm.cancel_button")                               \
    X(sessionDownloadDialogDeleteConfirmConfirmButton,                                             \
      "shared.session_download_dialog.delete_confirm.confirm_button")                              \
    X(sessionDownloadDialogDeleteFilesButton,                                                      \
      "shared.session_download_dialog.delete_files_button")                                        \
    X(sessionDownloadDialogEnableDownloadSwitch,                                                   \
      "shared.session_download_dialog.enable_download_switch")                                     \
    X(sessionDownloadDialogErrorCloseButton, "shared.session_download_dialog.error_close_button")  \
    X(syncBootstrapProgress, "shared.sync_bootstrap.progress")                                     \
    X(userMenuCollectionsItem, "shared.user_menu.collections_item")                                \
    X(userMenuLogoutItem, "shared.user_menu.logout_item")                                          \
    X(userMenuMyProfileItem, "shared.user_menu.my_profile_item")                                   \
    X(userMenuSettingsItem, "shared.user_menu.settings_item")                                      \
    X(userMenuSignInItem, "shared.user_menu.sign_in_item")                                         \
    X(userMenuTagsItem, "shared.user_menu.tags_item")                                              \
    X(userMenuTrigger, "shared.user_menu.trigger")                                                 \
    X(wireOutdatedUpdateButton, "shared.wire_outdated.update_button")

// `sessionShareManageButton` ends in "manage_button", one segment, while the tiles and revoke
// buttons made by `SharingViewKeys` lie under "manage." as a group of their own. A search for
// "sharing.session_share.manage." finds the latter and not the button.
#define ZAVRO_SHARING_VIEW_KEYS(X)                                                                 \
    X(acceptBackButton, "sharing.accept.back_button")                                              \
    X(acceptConfirmButton, "sharing.accept.confirm_button")                                        \
    X(acceptIncludeEventsToggle, "sharing.accept.include_events_toggle")                           \
    X(acceptNewSessionTile, "sharing.accept.new_session_tile")                                     \
    X(guestLiveRemoveButton, "sharing.guest.live_remove_button")                                   \
    X(guestLiveTile, "sharing.guest.live_tile")                                                    \
    X(guestScanButton, "sharing.guest.scan_button")                                                \
    X(guestScanCancelButton, "sharing.guest.scan_cancel_button")                                   \
    X(guestScanConfirmButton, "sharing.guest.scan_confirm_button")                                 \
    X(landingBackHomeButton, "sharing.landing.back_home_button")                                   \
    X(landingUpdateAppButton, "sharing.landing.update_app_button")                                 \
    X(sessionShareCopyButton, "sharing.session_share.copy_button")                                 \
    X(sessionShareCreateFailed, "sharing.session_share.create_failed")                             \
    X(sessionShareLocalQr, "sharing.session_share.local_qr")                                       \
    X(sessionShareManageButton, "sharing.session_share.manage_button")                             \
    X(sessionShareModeWithAppSegment, "sharing.session_share.mode_with_app_segment")               \
    X(sessionShareModeWithoutAppSegment, "sharing.session_share.mode_without_app_segment")         \
    X(sessionShareOpponentSegment, "sharing.session_share.opponent_segment")                       \
    X(sessionShareQrCloseButton, "sharing.session_share.qr_close_button")                          \
    X(sessionShareQrExpandButton, "sharing.session_share.qr_expand_button")                        \
    X(sessionShareQrExpandedPage, "sharing.session_share.qr_expanded_page")                        \
    X(sessionShareRevokeCancelButton, "sharing.session_share.revoke_cancel_button")                \
    X(sessionShareRevokeConfirmButton, "sharing.session_share.revoke_confirm_button")              \
    X(sessionShareSystemShareButton, "sharing.session_share.system_share_button")                  \
    X(sessionShareUrlQr, "sharing.session_share.url_qr")                                           \
    X(sessionShareViewerSegment, "sharing.session_share.viewer_segment")                           \
    X(upsellCancelButton, "sharing.upsell.cancel_button")                                          \
    X(upsellCtaButton, "sharing.upsell.cta_button")

// The entries "sub.confirm", "sub.name_field" and "sub.number_field" of the handball cockpit share
// the front that `handballSubButton` puts before a slot id. "operator_control_bar" is a single
// segment and lies outside the group "operator_control." that the operator factories use.
#define ZAVRO_SPORT_ENGINE_VIEW_KEYS(X)                                                            \
    X(athleteAssignNoticeAction, "sport_engine.athlete_assign.notice_action")                      \
    X(athletePicker, "sport_engine.athlete_picker")                                                \
    X(athletePickerClear, "sport_engine.athlete_picker.clear")                                     \
    X(athletePickerEmpty, "sport_engine.athlete_picker.empty")                                     \
    X(handballCockpit, "sport_engine.handball_cockpit")                                            \
    X(handballCockpitAnalysis, "sport_engine.handball_cockpit.analysis")                           \
    X(handballCockpitAnalysisClose, "sport_engine.handball_cockpit.analysis.close")                \
    X(handballCockpitClockMinus, "sport_engine.handball_cockpit.clock_minus")                      \
    X(handballCockpitClockPanel, "sport_engine.handball_cockpit.clock_panel")                      \
    X(handballCockpitClockPlus, "sport_engine.handball_cockpit.clock_plus")                        \
    X(handballCockpitClockToggle, "sport_engine.handball_cockpit.clock_toggle")                    \
    X(handballCockpitEventLog, "sport_engine.handball_cockpit.event_log")                          \
    X(handballCockpitPlayerGrid, "sport_engine.handball_cockpit.player_grid")                      \
    X(handballCockpitPossessionToggle, "sport_engine.handball_cockpit.possession_toggle")          \
    X(handballCockpitSubConfirm, "sport_engine.handball_cockpit.sub.confirm")                      \
    X(handballCockpitSubNameField, "sport_engine.handball_cockpit.sub.name_field")                 \
    X(handballCockpitSubNumberField, "sport_engine.handball_cockpit.sub.number_field")             \
    X(operatorControlBar, "sport_engine.operator_control_bar")

// The dialog for one session has keys without a session id, so the key alone does not tell which
// session it concerns. The delete button of a session's tile does carry the id and is made by
// `sessionTileDeleteButton`.
#define ZAVRO_STORAGE_VIEW_KEYS(X)                                                                 \
    X(backButton, "storage.back_button")                                                           \
    X(deleteAllButton, "storage.delete_all_button")                                                \
    X(deleteAllDialogCancelButton, "storage.delete_all_dialog.cancel_button")                      \
    X(deleteAllDialogConfirmButton, "storage.delete_all_dialog.confirm_button")                    \
    X(deleteSessionDialogCancelButton, "storage.delete_session_dialog.cancel_button")              \
    X(deleteSessionDialogConfirmButton, "storage.delete_session_dialog.confirm_button")

// `menuButton` is "tactics.menu.button" with a dot, unlike `boardMenuButton`, which is
// "tactics.board_menu_button". A text spelled after the pattern of its neighbours would not match,
// so go through the constant.
#define ZAVRO_TACTICS_VIEW_KEYS(X)                                                                 \
    X(addBoardButton, "tactics.add_board_button")                                                  \
    X(backgroundButton, "tactics.background_button")                                               \
    X(boardMenuButton, "tactics.board_menu_button")                                                \
    X(closeButton, "tactics.close_button")                                                         \
    X(menuButton, "tactics.menu.button")                                                           \
    X(panEditToggle, "tactics.pan_edit_toggle")                                                    \
    X(resetButton, "tactics.reset_button")                                                         \
    X(resetViewButton, "tactics.reset_view_button")                                                \
    X(saveButton, "tactics.save_button")

// The entries cover three dialogs and the management screen. Keys for a single category or colour
// are absent because they need an id; `TagsViewKeys` makes them below "tags.management.category.",
// "tags.new_category.color_swatch." and "tags.color_picker.swatch.".
#define ZAVRO_TAGS_VIEW_KEYS(X)                                                                    \
    X(colorPickerCancelButton, "tags.color_picker.cancel_button")                                  \
    X(managementDeleteCategoryCancelButton, "tags.management.delete_category.cancel_button")       \
    X(managementDeleteCategoryConfirmButton, "tags.management.delete_category.confirm_button")     \
    X(managementNewCategoryFab, "tags.management.new_category_fab")                                \
    X(newCategoryCancelButton, "tags.new_category.cancel_button")                                  \
    X(newCategoryCreateButton, "tags.new_category.create_button")                                  \
    X(newCategoryNameField, "tags.new_category.name_field")                                        \
    X(newCategoryScopeSelector, "tags.new_category.scope_selector")                                \
    X(tagEditCategoryDropdown, "tags.tag_edit.category_dropdown")                                  \
    X(tagEditDeleteButton, "tags.tag_edit.delete_button")                                          \
    X(tagEditDeleteCancelButton, "tags.tag_edit.delete_cancel_button")                             \
    X(tagEditDeleteConfirmButton, "tags.tag_edit.delete_confirm_button")                           \
    X(tagEditLabelField, "tags.tag_edit.label_field")                                              \
    X(tagEditSceneListToggle, "tags.tag_edit.scene_list_toggle")                                   \
    X(tagEditStatsToggle, "tags.tag_edit.stats_toggle")                                            \
    X(tagEditSubmitButton, "tags.tag_edit.submit_button")

// `activePanel` is "voice.active_panel" and so lies beside the group "voice.active.", not in it: a
// search for "voice.active." finds the panel's buttons but not the panel. For the sheet it is
// different, since "voice.sheet" is the front of its own elements.
#define ZAVRO_VOICE_VIEW_KEYS(X)                                                                   \
    X(activeDuckToggle, "voice.active.duck_toggle")                                                \
    X(activeLeaveButton, "voice.active.leave_button")                                              \
    X(activeMicBlockedBanner, "voice.active.mic_blocked_banner")                                   \
    X(activeMicBlockedCta, "voice.active.mic_blocked_cta")                                         \
    X(activePttButton, "voice.active.ptt_button")                                                  \
    X(activePanel, "voice.active_panel")                                                           \
    X(railConnectionIndicator, "voice.rail.connection_indicator")                                  \
    X(sheet, "voice.sheet")                                                                        \
    X(sheetCreateChannelButton, "voice.sheet.create_channel_button")                               \
    X(sheetCreateChannelConfirmButton, "voice.sheet.create_channel_confirm_button")                \
    X(sheetCreateChannelNameField, "voice.sheet.create_channel_name_field")

// Joins the listed constants with two factories for the networks a router shows, which are known
// only at run time. Nothing here is stored per object; members are reached through the class name.
struct BoxConfigViewKeys
{
    // The area on its own, without a dot. The lists and factories spell it out again in their
    // literals, so changing it here renames no key; all places have to change together. No list
    // entry may be called `prefix`, as it would redeclare this member.
    static constexpr std::string_view prefix = "box_config";
    // Expands to one constant per entry, so `BoxConfigViewKeys::apSsidField` is
    // "box_config.ap.ssid_field". Two entries of the same name do not compile. Two of the same
    // text do, and one key would then stand for two elements.
    ZAVRO_BOX_CONFIG_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string routerGlinetForgetButton(std::string_view ssid)
    {
        // The id comes last, behind the kind of element, so a network's forget button does not
        // begin with the key of its tile.
        return detail::viewKey("box_config.router.glinet.forget_button.", ssid);
    }
    // A network name may hold dots and blanks: "Guest.2G" gives
    // "box_config.router.glinet.network_tile.Guest.2G". To get the name back from a key, remove
    // the known front instead of splitting at dots. Networks of the same name share one key.
    static std::string routerGlinetNetworkTile(std::string_view ssid)
    {
        return detail::viewKey("box_config.router.glinet.network_tile.", ssid);
    }
};

// Three factories share their front with a listed constant: `setupDevice` with `setupNameField`,
// `forgetDevice` with `forgetConfirm`, and `scopeOption` with `scopeSelector`. The keys stay
// distinct as long as no device key is "name_field" or "confirm" and no scope id is "selector".
struct BoxInputViewKeys
{
    static constexpr std::string_view prefix = "box_input";
    ZAVRO_BOX_INPUT_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string setupDevice(std::string_view deviceKey)
    {
        // The device key "pad1" gives "box_input.setup.pad1", next to the constant
        // "box_input.setup.name_field".
        return detail::viewKey("box_input.setup.", deviceKey);
    }
    // Setting up, adopting, showing and forgetting a device have a front each, so the same device
    // key can serve all four elements at once without a clash.
    static std::string adoptDevice(std::string_view deviceKey)
    {
        return detail::viewKey("box_input.adopt.", deviceKey);
    }
    // This is the device's plain entry. Its front "box_input.device." differs from
    // "box_input.detail", which is a constant without an id.
    static std::string device(std::string_view deviceKey)
    {
        return detail::viewKey("box_input.device.", deviceKey);
    }
    // Made from the device key, while `forgetConfirm` has none: "box_input.forget.pad1" names one
    // device's element, "box_input.forget.confirm" is the same for all devices.
    static std::string forgetDevice(std::string_view deviceKey)
    {
        return detail::viewKey("box_input.forget.", deviceKey);
    }
    // The options of the scope selector, one per scope id: "team" gives "box_input.scope.team".
    // The selector itself is the constant `scopeSelector`.
    static std::string scopeOption(std::string_view scopeId)
    {
        return detail::viewKey("box_input.scope.", scopeId);
    }
    static std::string binding(std::string_view buttonKey, std::string_view pressKind)
    {
        // Two ids need a dot between them, which the inner result gets before the outer call
        // appends the second. Its temporary string lives until the outer call has copied it. "a"
        // and "long" give "box_input.binding.a.long"; since "a.b" with "c" and "a" with "b.c" give
        // the same text, button keys should hold no dot.
        return detail::viewKey(detail::viewKey("box_input.binding.", buttonKey) + ".", pressKind);
    }
};

// Cameras are keyed by number and recordings by text, which selects between the two `viewKey`
// overloads: camera 7 gives "box.cameras.tile.7", recording "r1" gives "box.recordings.tile.r1".
struct BoxViewKeys
{
    static constexpr std::string_view prefix = "box";
    ZAVRO_BOX_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string camerasCameraTile(std::int64_t cameraId)
    {
        // Numbers are not padded, so the key of camera 7 is also the beginning of that of camera
        // 70. Compare whole keys.
        return detail::viewKey("box.cameras.tile.", cameraId);
    }
    static std::string camerasCameraNotSharedBadge(std::int64_t cameraId)
    {
        // Here the element follows the id, so the badge's key extends that of its tile:
        // "box.cameras.tile.7.not_shared_badge". The front must stay equal to the one in
        // `camerasCameraTile` for this to hold.
        return detail::viewKey("box.cameras.tile.", cameraId) + ".not_shared_badge";
    }
    static std::string disruptionBanner(std::int64_t cameraId)
    {
        // A camera's banner and its two buttons share the front "box.disruption_banner.". They
        // cannot collide, because a banner's id is a number and the buttons continue with a word.
        return detail::viewKey("box.disruption_banner.", cameraId);
    }
    static std::string disruptionStopButton(std::int64_t cameraId)
    {
        // The id stands after the button's name, "box.disruption_banner.stop_button.7", so this
        // key does not extend "box.disruption_banner.7". The retry button follows the same order.
        return detail::viewKey("box.disruption_banner.stop_button.", cameraId);
    }
    static std::string disruptionRetryButton(std::int64_t cameraId)
    {
        return detail::viewKey("box.disruption_banner.retry_button.", cameraId);
    }
    // Recording ids are used as given. The same recording must be spelled alike wherever its key
    // is built, since a difference in case alone makes a different key.
    static std::string recordingsTile(std::string_view recordingUuid)
    {
        return detail::viewKey("box.recordings.tile.", recordingUuid);
    }
    // The menu itself. Its items have keys of their own with the same uuid, and do not begin with
    // this one.
    static std::string recordingsMoreMenu(std::string_view recordingUuid)
    {
        return detail::viewKey("box.recordings.more_menu.", recordingUuid);
    }
    static std::string recordingsStopButton(std::string_view recordingUuid)
    {
        return detail::viewKey("box.recordings.stop_button.", recordingUuid);
    }
    // Deleting everywhere and deleting locally are separate items with separate keys. The
    // constants `recordingsDeleteConfirmButton` and `recordingsDeleteCancelButton` carry neither
    // the uuid nor the kind of deletion, so the chosen item cannot be read from them.
    static std::string recordingsDeleteEverywhereMenuItem(std::string_view recordingUuid)
    {
        return detail::viewKey("box.recordings.delete_everywhere_menu_item.", recordingUuid);
    }
    static std::string recordingsDeleteLocalMenuItem(std::string_view recordingUuid)
    {
        return detail::viewKey("box.recordings.delete_local_menu_item.", recordingUuid);
    }
    // Belongs with the constants `recordingsExcludeConfirmButton` and
    // `recordingsExcludeCancelButton`, which have no uuid.
    static std::string recordingsExcludeMenuItem(std::string_view recordingUuid)
    {
        return detail::viewKey("box.recordings.exclude_menu_item.", recordingUuid);
    }
};

// One collection can appear on several screens, each with its own key: for "c1" these are
// "collection.tile.c1", "collection.add_to_sheet.tile.c1" and, from `EntityViewKeys`,
// "entity.grid.collection_card.c1". Pick the factory by the screen under test, not by the kind of
// data.
struct CollectionViewKeys
{
    static constexpr std::string_view prefix = "collection";
    ZAVRO_COLLECTION_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string tile(std::string_view collectionId)
    {
        return detail::viewKey("collection.tile.", collectionId);
    }
    static std::string addToSheetTile(std::string_view collectionId)
    {
        // The segment "tile" separates the ids from the sheet's constants, so a collection with
        // the id "new_button" would still not collide with "collection.add_to_sheet.new_button".
        return detail::viewKey("collection.add_to_sheet.tile.", collectionId);
    }
};

// The factories cover cards and chips, whose number depends on data. Sessions and collections each
// get a segment of their own below "entity.grid.", so equal ids of the two kinds give different
// keys, and neither can meet a listed card such as "entity.grid.inbox_card".
struct EntityViewKeys
{
    static constexpr std::string_view prefix = "entity";
    ZAVRO_ENTITY_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string gridCollectionCard(std::string_view collectionId)
    {
        return detail::viewKey("entity.grid.collection_card.", collectionId);
    }
    // The grid card of a session. A uuid "s1" gives "entity.grid.session_card.s1".
    static std::string gridSessionCard(std::string_view sessionUuid)
    {
        return detail::viewKey("entity.grid.session_card.", sessionUuid);
    }
    // Although it shows the state of the same session, the button lies under
    // "entity.session_card." and not under "entity.grid.". Its key therefore does not begin with
    // the card's, and a search by the card's key misses it.
    static std::string sessionTransferStatusButton(std::string_view sessionUuid)
    {
        return detail::viewKey("entity.session_card.transfer_status_button.", sessionUuid);
    }
    // The filter sheet and the new-session dialog both show a chip per session type. The group
    // tells them apart: for "match" this gives "entity.filter_sheet.type_chip.match", the other
    // "entity.new_session_dialog.type_chip.match".
    static std::string filterSheetTypeChip(std::string_view sessionType)
    {
        return detail::viewKey("entity.filter_sheet.type_chip.", sessionType);
    }
    // Template and type chips stand in the same dialog, so each kind has its own segment; a
    // template and a type with equal ids stay two keys.
    static std::string newSessionDialogTemplateChip(std::string_view templateId)
    {
        return detail::viewKey("entity.new_session_dialog.template_chip.", templateId);
    }
    static std::string newSessionDialogTypeChip(std::string_view sessionType)
    {
        return detail::viewKey("entity.new_session_dialog.type_chip.", sessionType);
    }
};

// All keys are constants here, so the struct is just the area and its expanded list. Keys per
// document would need a factory with a front of its own.
struct LegalViewKeys
{
    static constexpr std::string_view prefix = "legal";
    ZAVRO_LEGAL_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
};

// The slots are keyed by id below "match_setup.slot.", a front that no constant of the list uses,
// so any slot id is free to use.
struct MatchSetupViewKeys
{
    static constexpr std::string_view prefix = "match_setup";
    ZAVRO_MATCH_SETUP_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string slot(std::string_view slotId)
    {
        return detail::viewKey("match_setup.slot.", slotId);
    }
};

// Has no list macro, because its one kind of key needs an id. A `ViewKeyClass` describing it would
// have an empty `constants`, so checks over constants see nothing of this area.
struct MyHighlightsViewKeys
{
    static constexpr std::string_view prefix = "my_highlights";
    static std::string item(std::string_view highlightId)
    {
        // For the id "h1" this gives "my_highlights.item.h1". The literal starts with the area by
        // hand; `prefix` above is not used to build it.
        return detail::viewKey("my_highlights.item.", highlightId);
    }
};

// Both factories take a slot id and share the front "my_profile.slot_tile.", which makes the order
// of their segments matter.
struct MyProfileViewKeys
{
    static constexpr std::string_view prefix = "my_profile";
    ZAVRO_MY_PROFILE_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string slotTile(std::string_view slotId)
    {
        // A slot id starting with "unlink_button." would produce a key of `unlinkButton`:
        // "unlink_button.s1" here equals "s1" there. Ids without dots rule that out.
        return detail::viewKey("my_profile.slot_tile.", slotId);
    }
    // A search by the front "my_profile.slot_tile." returns the tiles and these buttons alike, so
    // counting tiles that way counts the buttons too.
    static std::string unlinkButton(std::string_view slotId)
    {
        return detail::viewKey("my_profile.slot_tile.unlink_button.", slotId);
    }
};

// An entity can be chosen in the sheet and switched in the management view. The two elements have
// keys in different groups, "sheet.entity_checkbox." and "management.toggle.", so both can exist
// for one entity at the same time.
struct RecorderEntitySetupViewKeys
{
    static constexpr std::string_view prefix = "recorder_entity_setup";
    ZAVRO_RECORDER_ENTITY_SETUP_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string sheetEntityCheckbox(std::string_view entityId)
    {
        return detail::viewKey("recorder_entity_setup.sheet.entity_checkbox.", entityId);
    }
    // The text says "toggle" where the method name says toggle button: "e1" gives
    // "recorder_entity_setup.management.toggle.e1". Only the text counts when an element is looked
    // up.
    static std::string managementToggleButton(std::string_view entityId)
    {
        return detail::viewKey("recorder_entity_setup.management.toggle.", entityId);
    }
};

// The remove button carries the organisation's id, the dialog constants
// `removeDialogConfirmButton` and `removeDialogCancelButton` do not. With two organisations there
// are two remove buttons but one key for confirming.
struct RecorderOrgPairingViewKeys
{
    static constexpr std::string_view prefix = "recorder_org_pairing";
    ZAVRO_RECORDER_ORG_PAIRING_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string orgRemoveButton(std::string_view orgId)
    {
        return detail::viewKey("recorder_org_pairing.org_remove.", orgId);
    }
};

// Entities and networks come from data and so get factories, whereas the dialogs that act on them
// have constant keys without an id.
struct RecorderSetupViewKeys
{
    static constexpr std::string_view prefix = "recorder_setup";
    ZAVRO_RECORDER_SETUP_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string entitiesMenuActionsMenu(std::string_view entityId)
    {
        // The segment "actions" keeps entity ids apart from the constant
        // "recorder_setup.entities_menu.create_button": even an entity with the id "create_button"
        // gets another key.
        return detail::viewKey("recorder_setup.entities_menu.actions.", entityId);
    }
    // The same network has a different key here than in the router settings:
    // "recorder_setup.wifi_picker.tile.Hall" against "box_config.router.glinet.network_tile.Hall".
    // The name is inserted unchanged, dots and blanks included.
    static std::string wifiPickerNetworkTile(std::string_view ssid)
    {
        return detail::viewKey("recorder_setup.wifi_picker.tile.", ssid);
    }
};

// `slotTile` exists in `MyProfileViewKeys` too, with another text. For the slot "s1" this one
// gives "roster_claim.slot_pick.tile.s1", the other "my_profile.slot_tile.s1", so the class name
// decides which screen is meant.
struct RosterClaimViewKeys
{
    static constexpr std::string_view prefix = "roster_claim";
    ZAVRO_ROSTER_CLAIM_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string slotTile(std::string_view slotId)
    {
        return detail::viewKey("roster_claim.slot_pick.tile.", slotId);
    }
};

// Scenes also have keys in `SessionViewKeys`: "scene_container.scenes.tile.x" and
// "session.scenes.card.x" stand for elements in two different areas, even when the scene id is the
// same.
struct SceneContainerViewKeys
{
    static constexpr std::string_view prefix = "scene_container";
    ZAVRO_SCENE_CONTAINER_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string sceneTile(std::string_view sceneId)
    {
        return detail::viewKey("scene_container.scenes.tile.", sceneId);
    }
    // Takes a ready-made row key rather than a tag id, and passes it on unchanged. Rows are told
    // apart only if the caller makes these keys unique.
    static std::string statsTagRow(std::string_view rowKey)
    {
        return detail::viewKey("scene_container.stats.tag_row.", rowKey);
    }
    // Keyed by position, not by event. After events are inserted or reordered, the same key can
    // stand for a different event, so a test should look the chip up again. Position 0 gives
    // "scene_container.inbox_event_chip.0".
    static std::string inboxEventChip(std::int64_t position)
    {
        return detail::viewKey("scene_container.inbox_event_chip.", position);
    }
};

// Gathers keys for the parts of a session's screens: tagging, media, player, scenes, recording and
// tag selection. Ids of scenes, tags, categories, media and cameras all end up as the last part of
// a key, so it is the front that tells which kind of id it is.
struct SessionViewKeys
{
    static constexpr std::string_view prefix = "session";
    ZAVRO_SESSION_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string uploadIndicator(std::string_view sessionId)
    {
        // A single front directly below the area, without a group in between: "s1" gives
        // "session.upload_indicator.s1".
        return detail::viewKey("session.upload_indicator.", sessionId);
    }
    // A tag button and a tag's toggle in the tag selection use the same id but different groups,
    // "live_tagging.tag." here and "tag_selection.tag." there.
    static std::string liveTaggingTagButton(std::string_view tagId)
    {
        return detail::viewKey("session.live_tagging.tag.", tagId);
    }
    // Headers have their own segment, so a category whose id equals a tag's id does not collide
    // with that tag's button.
    static std::string liveTaggingCategoryHeader(std::string_view categoryId)
    {
        return detail::viewKey("session.live_tagging.category_header.", categoryId);
    }
    // The key holds the duration as a plain number of seconds: 90 gives
    // "session.live_tagging.duration_button.90". Two buttons of the same duration would share a
    // key.
    static std::string liveTaggingDurationButton(std::int64_t seconds)
    {
        return detail::viewKey("session.live_tagging.duration_button.", seconds);
    }
    // The quick chips can offer the same duration as the normal buttons. For 10 seconds the keys
    // are "quick_duration_chip.10" and "duration_button.10" under the same group.
    static std::string liveTaggingQuickDurationChip(std::int64_t seconds)
    {
        return detail::viewKey("session.live_tagging.quick_duration_chip.", seconds);
    }
    // The three factories that take a media id name a tile, its stop button and its thumbnail. The
    // first two lie in the group "media", the thumbnail in "player", as it belongs to the video
    // view.
    static std::string mediaTile(std::string_view mediaId)
    {
        return detail::viewKey("session.media.tile.", mediaId);
    }
    // Names the button that begins stopping a recording. The dialog's constants
    // `mediaStopRecordingConfirmButton` and `mediaStopRecordingCancelButton` carry no media id.
    static std::string mediaStopRecordingButton(std::string_view mediaId)
    {
        return detail::viewKey("session.media.stop_recording_button.", mediaId);
    }
    static std::string parallelVideoThumbnail(std::string_view mediaId)
    {
        return detail::viewKey("session.player.parallel_video_thumbnail.", mediaId);
    }
    // The card and its buttons are siblings: "session.scenes.card.x" is no beginning of
    // "session.scenes.scene_replay_button.x". To find a scene's button, build its own key from the
    // scene id.
    static std::string sceneCard(std::string_view sceneId)
    {
        return detail::viewKey("session.scenes.card.", sceneId);
    }
    // One per scene, whereas the constant `scenesFavoriteFilterButton` is the single filter of the
    // list.
    static std::string sceneFavoriteButton(std::string_view sceneId)
    {
        return detail::viewKey("session.scenes.scene_favorite_button.", sceneId);
    }
    static std::string sceneReplayButton(std::string_view sceneId)
    {
        return detail::viewKey("session.scenes.scene_replay_button.", sceneId);
    }
    // The menu button is keyed per scene, but the actions listed as constants, such as
    // `scenesSceneDeleteButton` and `scenesSceneEditButton`, are not. Which scene they act on
    // cannot be seen from their keys.
    static std::string sceneMoreButton(std::string_view sceneId)
    {
        return detail::viewKey("session.scenes.scene_more_button.", sceneId);
    }
    // Goes with the constants for discarding a rejected scene, which exist once; this hint exists
    // per scene.
    static std::string sceneSyncRejectedHint(std::string_view sceneId)
    {
        return detail::viewKey("session.scenes.scene_sync_rejected_hint.", sceneId);
    }
    // Takes an event id, not a scene id. The segment "select_event" keeps it apart from the scene
    // factories in the same group.
    static std::string selectEvent(std::string_view eventId)
    {
        return detail::viewKey("session.scenes.select_event.", eventId);
    }
    // The three busy factories are keyed by camera number, so that several busy cameras can be
    // listed together. Camera 7 gives "session.start_recording.busy_tile.7".
    static std::string startRecordingBusyTile(std::int64_t cameraId)
    {
        return detail::viewKey("session.start_recording.busy_tile.", cameraId);
    }
    // This button has the camera in its key, but confirming uses the constants
    // `startRecordingBusyStopConfirmButton` and `startRecordingBusyStopCancelButton`, which are
    // the same for every camera.
    static std::string startRecordingBusyStopButton(std::int64_t cameraId)
    {
        return detail::viewKey("session.start_recording.busy_stop_button.", cameraId);
    }
    // Jump and stop buttons stand for the same camera, so the element's segment before the number
    // is what separates them.
    static std::string startRecordingBusyJumpButton(std::int64_t cameraId)
    {
        return detail::viewKey("session.start_recording.busy_jump_button.", cameraId);
    }
    // Categories and tags appear together in the selection. "category_toggle." and "tag." keep a
    // category and a tag with equal ids apart.
    static std::string tagSelectionCategoryToggle(std::string_view categoryId)
    {
        return detail::viewKey("session.tag_selection.category_toggle.", categoryId);
    }
    static std::string tagSelectionTagToggle(std::string_view tagId)
    {
        return detail::viewKey("session.tag_selection.tag.", tagId);
    }
    // Chips are keyed by category id. The constants of the same group, such as
    // "session.tagging_focus.reset", have no "chip" segment, so no category id can produce one of
    // them.
    static std::string taggingFocusChip(std::string_view categoryId)
    {
        return detail::viewKey("session.tagging_focus.chip.", categoryId);
    }
};

// The ids of this area are names of features and policies as well as session ids. A name used here
// becomes part of the key, so renaming a feature changes its keys too.
struct SettingsViewKeys
{
    static constexpr std::string_view prefix = "settings";
    ZAVRO_SETTINGS_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string featureToggle(std::string_view featureName)
    {
        return detail::viewKey("settings.features.toggle.", featureName);
    }
    // Shares the feature's name with `featureToggle`, but not its front: "x" gives
    // "settings.features.badge.x" beside "settings.features.toggle.x". The constant
    // "settings.features.reset_button" matches neither.
    static std::string featureExperimentalBadge(std::string_view featureName)
    {
        return detail::viewKey("settings.features.badge.", featureName);
    }
    // One key per policy, below a group that also holds the constant
    // "settings.storage_budget.slider". The segment "policy" keeps the two apart.
    static std::string storageBudgetPolicyOption(std::string_view policyName)
    {
        return detail::viewKey("settings.storage_budget.policy.", policyName);
    }
    // The tiles repeat per session, while the sheet's confirm and cancel buttons are constants.
    // The group is "storage_full_sheet", not "storage_budget".
    static std::string storageFullSheetSessionTile(std::string_view sessionId)
    {
        return detail::viewKey("settings.storage_full_sheet.session_tile.", sessionId);
    }
};

// Nearly everything shared exists once and is a constant; only the entries of the entity selector
// repeat. The selector's own elements, "trigger" and "loading", lack the segment "item", so an
// entity with either id still gets a key of its own.
struct SharedViewKeys
{
    static constexpr std::string_view prefix = "shared";
    ZAVRO_SHARED_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string entitySelectorItem(std::string_view entityId)
    {
        return detail::viewKey("shared.entity_selector.item.", entityId);
    }
};

// Several factories take a word instead of a data id: a kind of failure, a reason or a kind of
// message. A test can thus tell from the key which case is shown, and not merely that something
// is.
struct SharingViewKeys
{
    static constexpr std::string_view prefix = "sharing";
    ZAVRO_SHARING_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string acceptFailure(std::string_view kind)
    {
        return detail::viewKey("sharing.accept.failure.", kind);
    }
    // The reason is part of the key, so a lookup fails if sharing is blocked for another reason
    // than expected. "offline" would give "sharing.session_share.local_blocked.offline".
    static std::string shareLocalBlocked(std::string_view reason)
    {
        return detail::viewKey("sharing.session_share.local_blocked.", reason);
    }
    // Takes a link id and lies directly below the area, outside the "session_share" group used for
    // share ids.
    static std::string snapshotReportTile(std::string_view linkId)
    {
        return detail::viewKey("sharing.snapshot_report.", linkId);
    }
    // Tile and revoke button of a share are siblings under "manage.". For "a1" the keys are
    // "sharing.session_share.manage.tile.a1" and "sharing.session_share.manage.revoke.a1".
    static std::string manageShareTile(std::string_view shareId)
    {
        return detail::viewKey("sharing.session_share.manage.tile.", shareId);
    }
    static std::string manageRevokeButton(std::string_view shareId)
    {
        return detail::viewKey("sharing.session_share.manage.revoke.", shareId);
    }
    // `landingMessage` and `acceptFailure` may be given the same kind; "landing.message." and
    // "accept.failure." keep the results distinct.
    static std::string landingMessage(std::string_view kind)
    {
        return detail::viewKey("sharing.landing.message.", kind);
    }
};

// Operator controls and the handball cockpit are two separate families. The first is keyed by
// control id for its button, sheet, submit, cancel and fields, the second by slot or action type.
struct SportEngineViewKeys
{
    static constexpr std::string_view prefix = "sport_engine";
    ZAVRO_SPORT_ENGINE_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string operatorControlButton(std::string_view controlId)
    {
        return detail::viewKey("sport_engine.operator_control.button.", controlId);
    }
    // Button, sheet, submit and cancel of one control differ only in the segment before the id. A
    // control "goal" has its button at "sport_engine.operator_control.button.goal" and its sheet
    // at "sport_engine.operator_control.sheet.goal".
    static std::string operatorControlSheet(std::string_view controlId)
    {
        return detail::viewKey("sport_engine.operator_control.sheet.", controlId);
    }
    static std::string operatorControlSubmit(std::string_view controlId)
    {
        return detail::viewKey("sport_engine.operator_control.submit.", controlId);
    }
    static std::string operatorControlCancel(std::string_view controlId)
    {
        return detail::viewKey("sport_engine.operator_control.cancel.", controlId);
    }
    static std::string operatorControlField(std::string_view controlId, std::string_view fieldKey)
    {
        // A field is unique only within its control, so both ids go into the key with a dot
        // between them: "goal" and "player" give
        // "sport_engine.operator_control.field.goal.player". As in `BoxInputViewKeys::binding`, a
        // dot in the first id could make two pairs give one text.
        return detail::viewKey(
            detail::viewKey("sport_engine.operator_control.field.", controlId) + ".", fieldKey);
    }
    // Card and number of a player take the same slot but are two elements, so each has its own
    // segment. The grid around them is the constant `handballCockpitPlayerGrid`.
    static std::string handballPlayerCard(std::string_view slot)
    {
        return detail::viewKey("sport_engine.handball_cockpit.player_card.", slot);
    }
    static std::string handballPlayerNumber(std::string_view slot)
    {
        return detail::viewKey("sport_engine.handball_cockpit.player_number.", slot);
    }
    // Keyed by the action's type as given, with its case kept: "GOAL" gives
    // "sport_engine.handball_cockpit.action.GOAL", although the fixed parts of the keys are lower
    // case.
    static std::string handballActionButton(std::string_view actionType)
    {
        return detail::viewKey("sport_engine.handball_cockpit.action.", actionType);
    }
    // The slot ids must not be "confirm", "name_field" or "number_field", because those texts
    // already belong to the constants of the substitution form under the same front.
    static std::string handballSubButton(std::string_view slotId)
    {
        return detail::viewKey("sport_engine.handball_cockpit.sub.", slotId);
    }
};

// A session's tile contributes only its delete button here; "s1" gives
// "storage.session_tile.delete_button.s1". What follows the click has the constant keys of the
// session dialog.
struct StorageViewKeys
{
    static constexpr std::string_view prefix = "storage";
    ZAVRO_STORAGE_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string sessionTileDeleteButton(std::string_view sessionId)
    {
        return detail::viewKey("storage.session_tile.delete_button.", sessionId);
    }
};

// Figures are keyed by their own id when they are on a board and by their kind in the palette,
// because the palette offers each kind and not a particular figure.
struct TacticsViewKeys
{
    static constexpr std::string_view prefix = "tactics";
    ZAVRO_TACTICS_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string figure(std::string_view figureId)
    {
        return detail::viewKey("tactics.figure.", figureId);
    }
    // Board ids get the segment "board_tile", which differs from the constant
    // "tactics.board_menu_button" and so leaves every id usable.
    static std::string boardTile(std::string_view boardId)
    {
        return detail::viewKey("tactics.board_tile.", boardId);
    }
    // The kind is used unchanged. A figure whose id equals a kind does not collide, since
    // "tactics.figure." and "tactics.figure_palette." part at the dot.
    static std::string figurePaletteItem(std::string_view figureKind)
    {
        return detail::viewKey("tactics.figure_palette.", figureKind);
    }
    /// "none" for the empty background.
    static std::string backgroundOption(std::optional<std::string_view> backgroundId)
    {
        // A background whose id is literally "none" would share the key of the empty choice, so
        // that word is reserved. An empty but present id is not the same as no id: it leaves the
        // front with nothing after it.
        return detail::viewKey("tactics.background_option.", backgroundId.value_or("none"));
    }
};

// Categories and colours are the repeated elements. The category factories lie under
// "tags.management.category.", whereas the dialog constants for deleting use
// "tags.management.delete_category." and carry no category id.
struct TagsViewKeys
{
    static constexpr std::string_view prefix = "tags";
    ZAVRO_TAGS_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string managementCategoryTitle(std::string_view categoryId)
    {
        return detail::viewKey("tags.management.category.title.", categoryId);
    }
    // For the category "c1" this gives "tags.management.category.color_button.c1", a sibling of
    // its title, menu and chip and no extension of the title's key.
    static std::string managementCategoryColorButton(std::string_view categoryId)
    {
        return detail::viewKey("tags.management.category.color_button.", categoryId);
    }
    static std::string managementCategoryMoreMenu(std::string_view categoryId)
    {
        return detail::viewKey("tags.management.category.more_menu.", categoryId);
    }
    // The chip that adds a tag exists per category, so it takes the category's id and not a tag's.
    static std::string managementAddTagChip(std::string_view categoryId)
    {
        return detail::viewKey("tags.management.category.add_tag_chip.", categoryId);
    }
    // The colour's spelling goes into the key unchanged. "#0ea5e9", "0ea5e9" and "#0EA5E9" give
    // three keys for one colour, so a test has to use the same spelling as the view.
    static std::string newCategoryColorSwatch(std::string_view hexColor)
    {
        return detail::viewKey("tags.new_category.color_swatch.", hexColor);
    }
    // The picker and the new-category dialog can show the same colour; their separate fronts keep
    // the swatches apart even then.
    static std::string colorPickerSwatch(std::string_view hexColor)
    {
        return detail::viewKey("tags.color_picker.swatch.", hexColor);
    }
};

// Members and channels both repeat. Members lie under "voice.active.", channels under
// "voice.sheet.", matching the two parts into which the constants are divided.
struct VoiceViewKeys
{
    static constexpr std::string_view prefix = "voice";
    ZAVRO_VOICE_VIEW_KEYS(ZAVRO_VIEW_KEY_CONSTANT)
    static std::string memberCard(std::string_view memberId)
    {
        return detail::viewKey("voice.active.member_card.", memberId);
    }
    // The segment "join_button" precedes the channel id, so a channel called
    // "create_channel_button" still gets a key other than the constant for creating one.
    static std::string joinButton(std::string_view channelId)
    {
        return detail::viewKey("voice.sheet.join_button.", channelId);
    }
};

/// One class of the registry: its name, its prefix and its constant keys in listed order.
struct ViewKeyClass
{
    // Held as a view, so whoever fills an entry must give it text that outlives the entry, such as
    // a literal.
    std::string_view name;
    // Has to agree with the struct's own `prefix` if a check is to compare it with the beginning
    // of the constants. It has no trailing dot, so such a check must add one, or "box" would also
    // accept "box_config" keys.
    std::string_view prefix;
    // The vector owns its array but not the characters, which belong to the string literals of the
    // lists. Copying an entry is therefore cheap in text and its views stay valid. Keys made by
    // factories are not part of it.
    std::vector<std::string_view> constants;
};

/// Every class with its constant keys, for checks over the whole registry.
const std::vector<ViewKeyClass> &viewKeyRegistry();

} // namespace zavro
