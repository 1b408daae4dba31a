/*
 * Sends notifications through the registered services and checks the notices that come out, texts
 * included, in German and English. The service turns a notification into a notice using the
 * localizations of the attached root view and puts it into the notice centre, where the tests read
 * it. The Notices fixture therefore registers the services, attaches a view and resumes the
 * service before a test sends anything. Later tests cover replacement by id, suppression at
 * logout, a detached view and the details dialog of a failure.
 */
#include "app/shared/notices/notification_presenters.h"

#include "app/shared/failures/failure_presentation.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/notices_registration.h"
#include "app/shared/notices/root_view_localizations.h"
#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

/// A session time that reads 14:05:09 on this machine's clock.
std::chrono::system_clock::time_point fiveAfterTwo()
{
    // Built in local time because the notices print local clock times; the expected "14:05:09"
    // then holds in whatever time zone the test runs.
    const QDateTime local(QDate(2025, 3, 1), QTime(14, 5, 9), Qt::LocalTime);
    return std::chrono::system_clock::time_point{
        std::chrono::milliseconds{local.toMSecsSinceEpoch()}};
}

Scene presenterScene(std::optional<std::string> name = std::nullopt)
{
    Scene s;
    s.uuid = "scene";
    s.startTime = fiveAfterTwo();
    // The notices print this as "12s": the fraction is cut off, where rounding would give 13.
    s.duration = 12'700ms;
    s.name = std::move(name);
    return s;
}

SessionAction presenterAction(std::optional<std::string> name = std::nullopt)
{
    SessionAction a;
    a.uuid = "action";
    a.startTime = fiveAfterTwo();
    // The expected texts for an unnamed action show its time but not this type.
    a.eventType = "SHOT";
    a.name = std::move(name);
    return a;
}

/// The notification services over one locator, with the root view in `language`.
struct Notices
{
    // Throws through value() if the catalogue cannot be loaded, so a test never runs with a null
    // l10n.
    explicit Notices(const char *language) : l10n(std::move(loadAppLocalizations(language)).value())
    {
        // Must come before the lookups below, which fetch what it registers.
        initNotifications(locator, timers);
        // The callback captures `this`, so the fixture must stay where it was built.
        locator.get<RootViewLocalizations>()->attach([this] { return l10n.get(); });
        service = locator.get<NotificationService>();
        centre = locator.get<AppNoticeCenter>();
        // A suppressed service lets no new notice through, so it is resumed before the first
        // notify.
        service->resume();
    }
    // Declared first and so destroyed last: the raw pointer handed to the root view stays valid
    // while the locator and its services are torn down.
    std::unique_ptr<AppLocalizations> l10n;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    ServiceLocator locator;
    std::shared_ptr<NotificationService> service;
    std::shared_ptr<AppNoticeCenter> centre;
};

} // namespace

TEST(NotificationPresenters, ShowEachNotificationInGermanAndEnglish)
{
    using V = AppNoticeVariant;
    using Make = std::function<std::unique_ptr<ZavroNotification>()>;
    struct Case
    {
        const char *what;
        // A factory instead of a finished notification, because each case runs once per language
        // and makes a new object each time.
        Make make;
        const char *id;
        V variant;
        // Without a value the notice is sticky.
        std::optional<std::chrono::milliseconds> duration;
        const char *titleDe, *titleEn, *messageDe, *messageEn;
    };
    const auto events = [](bool added, std::vector<SessionEvent> list) -> Make {
        // The return type is spelled out because the two branches return different pointer types,
        // which a lambda could not deduce. The list is copied into the callback, which outlives
        // this call.
        return [added, list]() -> std::unique_ptr<ZavroNotification> {
            if (added)
                return std::make_unique<EventsAddedNotification>(list);
            return std::make_unique<EventsRemovedNotification>(list);
        };
    };
    // Variant and duration go together throughout: success 4 s, info 6 s, warning sticky. For
    // events the text depends on the number and kind: one item shows its name, if it has one, and
    // its time; several of one kind show a count; a mixture is called items in the title and
    // counted by kind in the message. The name "Tor" among three events is therefore not shown.
    const Case cases[] = {
        {"box connected", [] { return std::make_unique<BoxConnectionNotification>(true); },
         "box-connection", V::Success, 4s, "Zavro Box", "Zavro Box", "Zavro Box verbunden",
         "Zavro Box Connected"},
        {"box disconnected", [] { return std::make_unique<BoxConnectionNotification>(false); },
         "box-connection", V::Warning, std::nullopt, "Zavro Box", "Zavro Box", "Zavro Box getrennt",
         "Zavro Box Disconnected"},
        {"wifi",
         [] { return std::make_unique<ConnectivityChangeNotification>(ConnectivityStatus::Wifi); },
         "connectivity-status", V::Success, 4s, "Verbindung", "Connectivity", "Verbunden über WLAN",
         "Connected via WiFi"},
        {"mobile data",
         [] {
             // Wi-Fi, mobile data and offline share one id, so a new state replaces the notice of
             // the previous one.
             return std::make_unique<ConnectivityChangeNotification>(
                 ConnectivityStatus::MobileData);
         },
         "connectivity-status", V::Info, 6s, "Verbindung", "Connectivity",
         "Verbunden über mobile Daten", "Connected via mobile data"},
        {"offline",
         [] {
             return std::make_unique<ConnectivityChangeNotification>(ConnectivityStatus::Offline);
         },
         "connectivity-status", V::Warning, std::nullopt, "Verbindung", "Connectivity",
         "Keine Internetverbindung", "No internet connection"},
        {"two scenes added", events(true, {presenterScene(), presenterScene()}), "events-added",
         V::Success, 4s, "2 Szenen erstellt", "2 scenes created", "2 Szenen", "2 scenes"},
        {"one named scene added", events(true, {presenterScene("Konter")}), "events-added",
         V::Success, 4s, "Szene erstellt", "Scene created", "Konter\nStart: 14:05:09, Dauer: 12s",
         "Konter\nStart: 14:05:09, Duration: 12s"},
        {"a scene and an event added", events(true, {presenterScene(), presenterAction()}),
         "events-added", V::Success, 4s, "2 Elemente hinzugefügt", "Added 2 items",
         "1 Szene, 1 Ereignis", "1 scene, 1 event"},
        {"an unnamed event removed", events(false, {presenterAction()}), "events-removed", V::Info,
         6s, "Ereignis gelöscht", "Event deleted", "Zeit: 14:05:09", "Time: 14:05:09"},
        {"three events removed",
         events(false, {presenterAction(), presenterAction("Tor"), presenterAction()}),
         "events-removed", V::Info, 6s, "3 Ereignisse gelöscht", "3 events deleted", "3 Ereignisse",
         "3 events"},
        {"one scene removed", events(false, {presenterScene()}), "events-removed", V::Info, 6s,
         "Szene gelöscht", "Scene deleted", "Start: 14:05:09, Dauer: 12s",
         "Start: 14:05:09, Duration: 12s"},
        {"nothing removed", events(false, {}), "events-removed", V::Info, 6s, "0 Elemente entfernt",
         "Removed 0 items", "", ""},
        {"network dead end", [] { return std::make_unique<NetworkCoexistenceHintNotification>(); },
         "network-coexistence", V::Warning, std::nullopt, "Verbindung", "Connectivity",
         "Dieses WLAN hat kein Internet und Mobilfunk ist nicht verfügbar — bitte "
         "WLAN-Einstellungen prüfen, um online zu bleiben.",
         "This WiFi has no internet and no cellular fallback is available — check your WiFi "
         "settings to get back online."},
        {"last category", [] { return std::make_unique<TaggingFocusLastCategoryNotification>(); },
         "tagging-focus-last-category", V::Info, 6s, "Mindestens eine Kategorie",
         "At least one category",
         "Eine Kategorie muss aktiv bleiben. Über „Alle Kategorien“ hebst du den Fokus ganz "
         "auf.",
         "One category has to stay active. Use \"All categories\" to lift the focus entirely."},
    };
    for (const char *language : {"de", "en"}) {
        const bool german = std::string{language} == "de";
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string{language} + ": " + c.what);
            // Several cases share an id and would replace each other in one centre, so each gets
            // its own fixture and expects exactly one notice.
            Notices notices(language);
            // The notification is destroyed at the end of this statement, so the notice must not
            // depend on it afterwards.
            notices.service->notify(*c.make());
            const auto shown = notices.centre->visible();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].id, c.id);
            EXPECT_EQ(shown[0].variant, c.variant);
            EXPECT_EQ(shown[0].duration, c.duration);
            EXPECT_EQ(shown[0].source, AppNoticeSource::NotificationService);
            // A missing title is compared as an empty text.
            EXPECT_EQ(shown[0].title.value_or(""), german ? c.titleDe : c.titleEn);
            EXPECT_EQ(shown[0].message, german ? c.messageDe : c.messageEn);
            EXPECT_FALSE(shown[0].hasAction());
        }
    }
}

TEST(NotificationPresenters, AReconnectReplacesTheBoxNoticeAndADisconnectLeavesOneStickyNotice)
{
    Notices notices("en");
    notices.service->notify(BoxConnectionNotification(true));
    // Only half of the success notice's 4 s have passed, so it is still on screen when the
    // disconnect replaces it under the same id.
    notices.timers->advance(2s);
    notices.service->notify(BoxConnectionNotification(false));
    // Well past the 4 s of the first notice: its timer must not take down the sticky warning that
    // now has the id.
    notices.timers->advance(10s);
    const auto shown = notices.centre->visible();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Zavro Box Disconnected");
    EXPECT_FALSE(shown[0].duration.has_value());
}

TEST(NotificationPresenters, LogoutClearsOnlyTheTimedNoticesOfTheService)
{
    Notices notices("de");
    // The three notices differ in one respect each: this one is from the service but sticky, the
    // next is from the service and timed, and the third does not come from the service. Only the
    // second is cleared.
    notices.service->notify(BoxConnectionNotification(false));
    notices.service->notify(ConnectivityChangeNotification(ConnectivityStatus::Wifi));
    AppNoticeSpec direct = AppNoticeSpec::transient("direct", "bleibt");
    notices.centre->upsert(direct);
    notices.service->suppress();
    std::vector<std::string> ids;
    for (const auto &spec : notices.centre->visible())
        ids.push_back(spec.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"box-connection", "direct"}));
    // While suppressed nothing new comes through.
    notices.service->notify(ConnectivityChangeNotification(ConnectivityStatus::Offline));
    // The offline warning would be sticky and have a free third place, so a count of 2 shows that
    // it was held back.
    EXPECT_EQ(notices.centre->visible().size(), 2u);
}

TEST(NotificationPresenters, ALinkBackWhileSuppressedTakesItsStickyWarningDownAndShowsNothing)
{
    // Signing out at a box foreign to the account: the box was "disconnected" while signed in,
    // the logout suppresses notifications, then the same box connects for the signed-out App.
    Notices notices("de");
    // Both warnings are sticky, so suppressing does not clear them and only news of a restored
    // link can.
    notices.service->notify(BoxConnectionNotification(false));
    notices.service->notify(ConnectivityChangeNotification(ConnectivityStatus::Offline));
    ASSERT_EQ(notices.centre->visible().size(), 2u);
    notices.service->suppress();

    notices.service->notify(BoxConnectionNotification(false)); // still down: the warning stays
    // Mobile data ends the offline state, so that warning goes, but the info notice that would
    // normally replace it is not shown.
    notices.service->notify(ConnectivityChangeNotification(ConnectivityStatus::MobileData));
    ASSERT_EQ(notices.centre->visible().size(), 1u);
    EXPECT_EQ(notices.centre->visible()[0].id, "box-connection");

    notices.service->notify(BoxConnectionNotification(true));
    EXPECT_TRUE(notices.centre->visible().empty());
    // The queue is checked too, so the success notice is not merely waiting for the service to
    // resume.
    EXPECT_TRUE(notices.centre->queuedIds().empty());
}

TEST(NotificationPresenters, NothingIsShownBeforeARootViewExists)
{
    Notices notices("de");
    // Without a root view there are no localizations to take texts from, which stops the failure
    // as well as the ordinary notification.
    notices.locator.get<RootViewLocalizations>()->detach();
    notices.service->notify(BoxConnectionNotification(true));
    notices.service->notify(FailureNotification(Failure::network("down")));
    EXPECT_TRUE(notices.centre->visible().empty());
}

TEST(NotificationPresenters, AFailureBecomesOneStickyErrorNoticePerKindWithDetailsForAMessage)
{
    Notices notices("en");
    // Three failures give two notices, because both network failures share one id. The second
    // replaces the first and brings the message that the Details action needs; the cancellation
    // has none and gets no action.
    notices.service->notify(FailureNotification(Failure::network()));
    notices.service->notify(FailureNotification(Failure::network("socket closed")));
    notices.service->notify(FailureNotification(Failure::cancelled()));
    const auto shown = notices.centre->visible();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, "failure-NetworkFailure");
    EXPECT_EQ(shown[0].message, "Network Error");
    EXPECT_EQ(shown[0].variant, AppNoticeVariant::Error);
    EXPECT_FALSE(shown[0].duration.has_value());
    // Unlike the notifications in the table above, a failure is filed as a direct notice.
    EXPECT_EQ(shown[0].source, AppNoticeSource::Direct);
    EXPECT_EQ(shown[0].actionLabel, "Details");
    EXPECT_EQ(shown[0].actionKey, "shared.failure_dialog.details_button");
    EXPECT_TRUE(shown[0].hasAction());
    EXPECT_EQ(shown[1].id, "failure-Cancelled");
    EXPECT_FALSE(shown[1].hasAction());

    auto failures = notices.locator.get<FailurePresentation>();
    // The action opens the dialog with the notice's text as its title and the failure's own
    // message as details, which the notice itself does not show.
    notices.centre->activateAction("failure-NetworkFailure");
    EXPECT_TRUE(failures->dialogOpen());
    EXPECT_EQ(failures->dialogTitle(), "Network Error");
    EXPECT_EQ(failures->dialogDetails(), "socket closed");
    failures->closeDialog(false);
    EXPECT_FALSE(failures->dialogOpen());
    // The dialog's task ends on the next turn of the loop.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
