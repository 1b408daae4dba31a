<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AcceptOpponentShareForm</name>
    <message>
        <source>Link game</source>
        <translation>Link game</translation>
    </message>
    <message>
        <source>Your team</source>
        <translation>Your team</translation>
    </message>
    <message>
        <source>Target game</source>
        <translation>Target game</translation>
    </message>
    <message>
        <source>Suggested</source>
        <translation>Suggested</translation>
    </message>
    <message>
        <source>Create a new game</source>
        <translation>Create a new game</translation>
    </message>
    <message>
        <source>Take over events (after the match)</source>
        <translation>Take over events (after the match)</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
</context>
<context>
    <name>AcceptOpponentShareSheet</name>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>AccountSheet</name>
    <message>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Sign up</source>
        <translation>Sign up</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Password must be at least 8 characters</source>
        <translation>Password must be at least 8 characters</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Hide password</translation>
    </message>
    <message>
        <source>I accept the %1 and %2.</source>
        <translation>I accept the %1 and %2.</translation>
    </message>
    <message>
        <source>Terms</source>
        <translation>Terms</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>Please accept terms and privacy policy</source>
        <translation>Please accept terms and privacy policy</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <source>Name must be at least 2 characters</source>
        <translation>Name must be at least 2 characters</translation>
    </message>
    <message>
        <source>Email required</source>
        <translation>Email required</translation>
    </message>
    <message>
        <source>Email is invalid</source>
        <translation>Email is invalid</translation>
    </message>
    <message>
        <source>Password needs at least 1 letter and 1 digit</source>
        <translation>Password needs at least 1 letter and 1 digit</translation>
    </message>
    <message>
        <source>Sign-up failed.</source>
        <translation>Sign-up failed.</translation>
    </message>
    <message>
        <source>Too many attempts. Please try again in a few minutes.</source>
        <translation>Too many attempts. Please try again in a few minutes.</translation>
    </message>
    <message>
        <source>This email is already registered. Switch to &quot;Sign in&quot;.</source>
        <translation>This email is already registered. Switch to &quot;Sign in&quot;.</translation>
    </message>
    <message>
        <source>Account service unavailable. Please try again.</source>
        <translation>Account service unavailable. Please try again.</translation>
    </message>
    <message>
        <source>Email or password is wrong</source>
        <translation>Email or password is wrong</translation>
    </message>
    <message>
        <source>Sign-in failed.</source>
        <translation>Sign-in failed.</translation>
    </message>
</context>
<context>
    <name>ActiveVoicePanel</name>
    <message>
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>CONNECTED</source>
        <translation>CONNECTED</translation>
    </message>
    <message>
        <source>Disconnected — reconnecting…</source>
        <translation>Disconnected — reconnecting…</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>%1 participants</source>
        <translation>%1 participants</translation>
    </message>
    <message>
        <source>You</source>
        <translation>You</translation>
    </message>
    <message>
        <source>speaking now</source>
        <translation>speaking now</translation>
    </message>
    <message>
        <source>Listen only</source>
        <translation>Listen only</translation>
    </message>
    <message>
        <source>%1 is speaking…</source>
        <translation>%1 is speaking…</translation>
    </message>
    <message>
        <source>Microphone blocked — you can only listen</source>
        <translation>Microphone blocked — you can only listen</translation>
    </message>
    <message>
        <source>Open settings</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Hands-free on — tap to stop</source>
        <translation>Hands-free on — tap to stop</translation>
    </message>
    <message>
        <source>**Release** to mute · **swipe ↑** to lock</source>
        <translation>**Release** to mute · **swipe ↑** to lock</translation>
    </message>
    <message>
        <source>Lower video</source>
        <translation>Lower video</translation>
    </message>
</context>
<context>
    <name>AddToCollectionSheet</name>
    <message>
        <source>Add to collection</source>
        <translation>Add to collection</translation>
    </message>
    <message>
        <source>New collection …</source>
        <translation>New collection …</translation>
    </message>
    <message>
        <source>New collection</source>
        <translation>New collection</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Create collection</source>
        <translation>Create collection</translation>
    </message>
</context>
<context>
    <name>AppLocalizations</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>no</source>
        <comment>ordinal of period 0</comment>
        <translation>no</translation>
    </message>
    <message>
        <source>1st</source>
        <comment>ordinal of a period</comment>
        <translation>1st</translation>
    </message>
    <message>
        <source>2nd</source>
        <comment>ordinal of a period</comment>
        <translation>2nd</translation>
    </message>
    <message>
        <source>3rd</source>
        <comment>ordinal of a period</comment>
        <translation>3rd</translation>
    </message>
    <message>
        <source>%1th</source>
        <comment>ordinal of a period</comment>
        <translation>%1th</translation>
    </message>
    <message>
        <source>Start of %1 Half</source>
        <translation>Start of %1 Half</translation>
    </message>
    <message>
        <source>End of %1 Half</source>
        <translation>End of %1 Half</translation>
    </message>
    <message>
        <source>This device keeps changes of %1 that were not uploaded yet.</source>
        <translation>This device keeps changes of %1 that were not uploaded yet.</translation>
    </message>
    <message numerus="yes">
        <source>This device keeps %n change(s) of %1 that were not uploaded yet.</source>
        <translation>
            <numerusform>This device keeps %n change of %1 that was not uploaded yet.</numerusform>
            <numerusform>This device keeps %n changes of %1 that were not uploaded yet.</numerusform>
        </translation>
    </message>
    <message>
        <source>Sign in again to upload them.</source>
        <translation>Sign in again to upload them.</translation>
    </message>
    <message>
        <source>They stay stored and are uploaded once %1 signs in again. To sign in with another account, they have to be deleted.</source>
        <translation>They stay stored and are uploaded once %1 signs in again. To sign in with another account, they have to be deleted.</translation>
    </message>
    <message>
        <source>The changes of %1 that were not uploaded will be deleted from this device for good. They cannot be restored.</source>
        <translation>The changes of %1 that were not uploaded will be deleted from this device for good. They cannot be restored.</translation>
    </message>
    <message numerus="yes">
        <source>The %n change(s) of %1 that were not uploaded will be deleted from this device for good. They cannot be restored.</source>
        <translation>
            <numerusform>The change of %1 that was not uploaded will be deleted from this device for good. It cannot be restored.</numerusform>
            <numerusform>The %n changes of %1 that were not uploaded will be deleted from this device for good. They cannot be restored.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 from %2</translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s)</source>
        <translation>
            <numerusform>%n scene</numerusform>
            <numerusform>%n scenes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n game(s)</source>
        <comment>after from</comment>
        <translation>
            <numerusform>%n game</numerusform>
            <numerusform>%n games</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AppMessageDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>AppMessageDialogs</name>
    <message>
        <source>Are you sure?</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>Do you really want to delete &apos;%1&apos;?</source>
        <translation>Do you really want to delete &apos;%1&apos;?</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>Do you really want to stop the recording?</source>
        <translation>Do you really want to stop the recording?</translation>
    </message>
    <message>
        <source>Error on Launching URL</source>
        <translation>Error on Launching URL</translation>
    </message>
    <message>
        <source>Could not launch URL %1.</source>
        <translation>Could not launch URL %1.</translation>
    </message>
</context>
<context>
    <name>AppNoticeCard</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>AppNoticeTexts</name>
    <message>
        <source>Session expired — please sign in again.</source>
        <translation>Session expired — please sign in again.</translation>
    </message>
    <message>
        <source>Session expired — changes that were not uploaded yet stay on this device. Sign in again to upload them.</source>
        <translation>Session expired — changes that were not uploaded yet stay on this device. Sign in again to upload them.</translation>
    </message>
    <message numerus="yes">
        <source>Session expired — %n change(s) that were not uploaded yet stay on this device. Sign in again to upload them.</source>
        <translation>
            <numerusform>Session expired — %n change that was not uploaded yet stays on this device. Sign in again to upload it.</numerusform>
            <numerusform>Session expired — %n changes that were not uploaded yet stay on this device. Sign in again to upload them.</numerusform>
        </translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Update available</translation>
    </message>
    <message>
        <source>Version %1 is ready to install.</source>
        <translation>Version %1 is ready to install.</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Sign-in will not be kept</source>
        <translation>Sign-in will not be kept</translation>
    </message>
    <message>
        <source>This device has no keyring for sign-in data. You will need to sign in again each time Zavro starts.</source>
        <translation>This device has no keyring for sign-in data. You will need to sign in again each time Zavro starts.</translation>
    </message>
</context>
<context>
    <name>AppUpdateBanner</name>
    <message>
        <source>Update available</source>
        <translation>Update available</translation>
    </message>
    <message>
        <source>Version %1 is ready to install.</source>
        <translation>Version %1 is ready to install.</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
</context>
<context>
    <name>AppUpdateCheckDialog</name>
    <message>
        <source>Check for updates</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Update available</translation>
    </message>
    <message>
        <source>Check failed</source>
        <translation>Check failed</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>You&apos;re up to date</translation>
    </message>
    <message>
        <source>Checking for updates …</source>
        <translation>Checking for updates …</translation>
    </message>
    <message>
        <source>Version %1 is ready to install.</source>
        <translation>Version %1 is ready to install.</translation>
    </message>
    <message>
        <source>We couldn&apos;t reach the update server. Check your internet connection and try again.</source>
        <translation>We couldn&apos;t reach the update server. Check your internet connection and try again.</translation>
    </message>
    <message>
        <source>You&apos;re running Zavro %1 — the latest version.</source>
        <translation>You&apos;re running Zavro %1 — the latest version.</translation>
    </message>
    <message>
        <source>Zavro downloads the update itself, verifies its signature and restarts afterwards.</source>
        <translation>Zavro downloads the update itself, verifies its signature and restarts afterwards.</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>AthletePickerSheet</name>
    <message>
        <source>No squad available for this team.</source>
        <translation>No squad available for this team.</translation>
    </message>
    <message>
        <source>No player</source>
        <translation>No player</translation>
    </message>
</context>
<context>
    <name>BoxAdminAuthController</name>
    <message>
        <source>Wrong password.</source>
        <translation>Wrong password.</translation>
    </message>
    <message>
        <source>No email address stored on the recorder.</source>
        <translation>No email address stored on the recorder.</translation>
    </message>
    <message>
        <source>Resetting password...</source>
        <translation>Resetting password...</translation>
    </message>
    <message>
        <source>Please wait one minute before trying again.</source>
        <translation>Please wait one minute before trying again.</translation>
    </message>
    <message>
        <source>Reset failed. Is an email address stored?</source>
        <translation>Reset failed. Is an email address stored?</translation>
    </message>
    <message>
        <source>Email could not be sent. Check your internet connection.</source>
        <translation>Email could not be sent. Check your internet connection.</translation>
    </message>
    <message>
        <source>New password was sent to %1.</source>
        <translation>New password was sent to %1.</translation>
    </message>
    <message>
        <source>The box named a relay address this app does not trust. The email was not sent.</source>
        <translation>The box named a relay address this app does not trust. The email was not sent.</translation>
    </message>
</context>
<context>
    <name>BoxAdminAuthDialog</name>
    <message>
        <source>Sign in to Zavro box</source>
        <translation>Sign in to Zavro box</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>This Zavro Box belongs to none of your organizations. The app does not sync your data with it and connects to your box as soon as it is reachable. Only sign in if you manage this box.</source>
        <translation>This Zavro Box belongs to none of your organizations. The app does not sync your data with it and connects to your box as soon as it is reachable. Only sign in if you manage this box.</translation>
    </message>
    <message>
        <source>Enter admin password</source>
        <translation>Enter admin password</translation>
    </message>
    <message>
        <source>Enter your password to connect.</source>
        <translation>Enter your password to connect.</translation>
    </message>
    <message>
        <source>Admin password</source>
        <translation>Admin password</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <source>Reset password?</source>
        <translation>Reset password?</translation>
    </message>
    <message>
        <source>A new password will be generated and sent to %1. The current password remains valid until the new one is used to log in.</source>
        <translation>A new password will be generated and sent to %1. The current password remains valid until the new one is used to log in.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
</context>
<context>
    <name>BoxAppBar</name>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Zavro Box</source>
        <translation>Zavro Box</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Device Info</source>
        <translation>Device Info</translation>
    </message>
</context>
<context>
    <name>BoxAutoUpdateSection</name>
    <message>
        <source>Software updates</source>
        <translation>Software updates</translation>
    </message>
    <message>
        <source>Automatic updates</source>
        <translation>Automatic updates</translation>
    </message>
    <message>
        <source>When enabled, the Zavro Box installs new versions by itself. When disabled, it keeps checking and reports available updates here.</source>
        <translation>When enabled, the Zavro Box installs new versions by itself. When disabled, it keeps checking and reports available updates here.</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Update available</translation>
    </message>
    <message>
        <source>Version %1 is available for this Zavro Box. The box restarts during installation.</source>
        <translation>Version %1 is available for this Zavro Box. The box restarts during installation.</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Installing the update. The Zavro Box restarts during installation.</source>
        <translation>Installing the update. The Zavro Box restarts during installation.</translation>
    </message>
</context>
<context>
    <name>BoxCamerasMenu</name>
    <message>
        <source>This camera has been discovered but is not yet connected.</source>
        <translation>This camera has been discovered but is not yet connected.</translation>
    </message>
    <message>
        <source>Authentication with this camera failed. Check its credentials.</source>
        <translation>Authentication with this camera failed. Check its credentials.</translation>
    </message>
    <message>
        <source>This camera is not reachable on the network.</source>
        <translation>This camera is not reachable on the network.</translation>
    </message>
    <message>
        <source>No video stream was found for this camera.</source>
        <translation>No video stream was found for this camera.</translation>
    </message>
    <message>
        <source>The connection to this camera was refused.</source>
        <translation>The connection to this camera was refused.</translation>
    </message>
    <message>
        <source>This camera is currently offline.</source>
        <translation>This camera is currently offline.</translation>
    </message>
    <message>
        <source>An unknown error occurred with this camera.</source>
        <translation>An unknown error occurred with this camera.</translation>
    </message>
    <message>
        <source>No cameras available</source>
        <translation>No cameras available</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>Other organization</source>
        <translation>Other organization</translation>
    </message>
    <message>
        <source>Camera not shared</source>
        <translation>Camera not shared</translation>
    </message>
    <message>
        <source>This camera belongs to a different organization. Ask its owner for a share code — or have them release the camera in their admin portal.</source>
        <translation>This camera belongs to a different organization. Ask its owner for a share code — or have them release the camera in their admin portal.</translation>
    </message>
    <message>
        <source>Camera not available</source>
        <translation>Camera not available</translation>
    </message>
</context>
<context>
    <name>BoxCompatibilityBanner</name>
    <message>
        <source>This app version is too old for your Zavro Box. Please update the app.</source>
        <translation>This app version is too old for your Zavro Box. Please update the app.</translation>
    </message>
    <message>
        <source>Your Zavro Box is outdated and needs to update before the app can fully control it.</source>
        <translation>Your Zavro Box is outdated and needs to update before the app can fully control it.</translation>
    </message>
    <message>
        <source>Update the app</source>
        <translation>Update the app</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Update started — your Zavro Box is updating…</source>
        <translation>Update started — your Zavro Box is updating…</translation>
    </message>
</context>
<context>
    <name>BoxConfirmDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>BoxDeviceInfoDialog</name>
    <message>
        <source>Device Info</source>
        <translation>Device Info</translation>
    </message>
    <message>
        <source>Device ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation>Software Version</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>BoxInfoPage</name>
    <message>
        <source>Cameras</source>
        <translation>Cameras</translation>
    </message>
    <message>
        <source>Recordings</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>Cloud storage</source>
        <translation>Cloud storage</translation>
    </message>
    <message>
        <source>Organizations</source>
        <translation>Organizations</translation>
    </message>
    <message>
        <source>Box settings</source>
        <translation>Box settings</translation>
    </message>
    <message>
        <source>Not connected to Zavro Box</source>
        <translation>Not connected to Zavro Box</translation>
    </message>
    <message>
        <source>To stop the recording, you need to be connected to the Zavro Box WiFi.</source>
        <translation>To stop the recording, you need to be connected to the Zavro Box WiFi.</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>Do you really want to stop the recording?</source>
        <translation>Do you really want to stop the recording?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Exclude recording from upload?</source>
        <translation>Exclude recording from upload?</translation>
    </message>
    <message>
        <source>This recording will be excluded from cloud upload and kept only locally on the recorder.</source>
        <translation>This recording will be excluded from cloud upload and kept only locally on the recorder.</translation>
    </message>
    <message>
        <source>Delete everywhere?</source>
        <translation>Delete everywhere?</translation>
    </message>
    <message>
        <source>Delete from the box?</source>
        <translation>Delete from the box?</translation>
    </message>
    <message>
        <source>The recording is deleted from the Zavro Box and from the cloud. This cannot be undone. Scenes of this session stay, but lose their video.</source>
        <translation>The recording is deleted from the Zavro Box and from the cloud. This cannot be undone. Scenes of this session stay, but lose their video.</translation>
    </message>
    <message>
        <source>The recording is removed from the Zavro Box. The cloud copy stays and remains playable.</source>
        <translation>The recording is removed from the Zavro Box. The cloud copy stays and remains playable.</translation>
    </message>
    <message>
        <source>This recording is not fully backed up to the cloud yet. It will be deleted for good — including the parts already uploaded, since they are not playable without the rest.</source>
        <translation>This recording is not fully backed up to the cloud yet. It will be deleted for good — including the parts already uploaded, since they are not playable without the rest.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Sign out admin?</source>
        <translation>Sign out admin?</translation>
    </message>
    <message>
        <source>You will lose access to box settings, recording control, and entity management. You need the admin password to sign in again.</source>
        <translation>You will lose access to box settings, recording control, and entity management. You need the admin password to sign in again.</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>Wifi settings</source>
        <translation>Wifi settings</translation>
    </message>
</context>
<context>
    <name>BoxInputDetail</name>
    <message>
        <source>Remote control %1</source>
        <translation>Remote control %1</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>Double</translation>
    </message>
    <message>
        <source>Triple</source>
        <translation>Triple</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>Hold</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Bindings for</source>
        <translation>Bindings for</translation>
    </message>
    <message>
        <source>The box does not know any teams yet — pair it with an organization first.</source>
        <translation>The box does not know any teams yet — pair it with an organization first.</translation>
    </message>
    <message>
        <source>The organization bindings act as the default for every team without its own.</source>
        <translation>The organization bindings act as the default for every team without its own.</translation>
    </message>
    <message>
        <source>Change model</source>
        <translation>Change model</translation>
    </message>
</context>
<context>
    <name>BoxInputDeviceCard</name>
    <message>
        <source>Remote control %1</source>
        <translation>Remote control %1</translation>
    </message>
    <message>
        <source>unreachable</source>
        <translation>unreachable</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>connected</translation>
    </message>
    <message>
        <source>Bindings: </source>
        <translation>Bindings: </translation>
    </message>
    <message>
        <source>No bindings</source>
        <translation>No bindings</translation>
    </message>
    <message>
        <source>Not set up</source>
        <translation>Not set up</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Same remote on a different USB port? The box sees it as a new device there.</source>
        <translation>Same remote on a different USB port? The box sees it as a new device there.</translation>
    </message>
    <message>
        <source>Take over bindings from &quot;%1&quot;</source>
        <translation>Take over bindings from &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Set up</source>
        <translation>Set up</translation>
    </message>
</context>
<context>
    <name>BoxInputPanel</name>
    <message>
        <source>Remote control</source>
        <translation>Remote control</translation>
    </message>
    <message>
        <source>The model could not be assigned.</source>
        <translation>The model could not be assigned.</translation>
    </message>
    <message>
        <source>This button never reports a hold — it always sends the same short pulse.</source>
        <translation>This button never reports a hold — it always sends the same short pulse.</translation>
    </message>
    <message>
        <source>The box does not know this action.</source>
        <translation>The box does not know this action.</translation>
    </message>
    <message>
        <source>Binding could not be saved</source>
        <translation>Binding could not be saved</translation>
    </message>
    <message>
        <source>Takeover failed</source>
        <translation>Takeover failed</translation>
    </message>
    <message>
        <source>Unplug the remote control first to remove it.</source>
        <translation>Unplug the remote control first to remove it.</translation>
    </message>
    <message>
        <source>Removing failed</source>
        <translation>Removing failed</translation>
    </message>
    <message>
        <source>Zavro Box unreachable</source>
        <translation>Zavro Box unreachable</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Now press a button on the %1.</source>
        <translation>Now press a button on the %1.</translation>
    </message>
    <message>
        <source>Waiting for a button press…</source>
        <translation>Waiting for a button press…</translation>
    </message>
    <message>
        <source>Active bindings: </source>
        <translation>Active bindings: </translation>
    </message>
    <message>
        <source>recording running</source>
        <translation>recording running</translation>
    </message>
    <message>
        <source>session live</source>
        <translation>session live</translation>
    </message>
    <message>
        <source>last used</source>
        <translation>last used</translation>
    </message>
    <message>
        <source>No remote control attached</source>
        <translation>No remote control attached</translation>
    </message>
    <message>
        <source>Plug a remote into the Zavro Box — it will show up here automatically.</source>
        <translation>Plug a remote into the Zavro Box — it will show up here automatically.</translation>
    </message>
    <message>
        <source>Set up remote control</source>
        <translation>Set up remote control</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Your model is missing? Contact us — we will add it in an update.</source>
        <translation>Your model is missing? Contact us — we will add it in an update.</translation>
    </message>
    <message>
        <source>Organization</source>
        <translation>Organization</translation>
    </message>
    <message>
        <source>Teams</source>
        <translation>Teams</translation>
    </message>
    <message>
        <source>Choose action</source>
        <translation>Choose action</translation>
    </message>
    <message>
        <source>Remove binding</source>
        <translation>Remove binding</translation>
    </message>
    <message>
        <source>This action takes effect immediately and does not ask.</source>
        <translation>This action takes effect immediately and does not ask.</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Remove remote control?</source>
        <translation>Remove remote control?</translation>
    </message>
    <message>
        <source>Bindings, model choice and name of &quot;%1&quot; will be deleted from the box.</source>
        <translation>Bindings, model choice and name of &quot;%1&quot; will be deleted from the box.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>BoxInputParamsSheet</name>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Pre-roll</source>
        <translation>Pre-roll</translation>
    </message>
    <message>
        <source>Post-roll</source>
        <translation>Post-roll</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Visibility</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>Star</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Public</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Team</translation>
    </message>
    <message>
        <source>Trainers only</source>
        <translation>Trainers only</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Private</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>No tags available</source>
        <translation>No tags available</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>BoxMainMenuRail</name>
    <message>
        <source>Recordings</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>Cloud storage</source>
        <translation>Cloud storage</translation>
    </message>
    <message>
        <source>Organizations</source>
        <translation>Organizations</translation>
    </message>
    <message>
        <source>Teams</source>
        <translation>Teams</translation>
    </message>
    <message>
        <source>Remote control</source>
        <translation>Remote control</translation>
    </message>
    <message>
        <source>Box settings</source>
        <translation>Box settings</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>Wifi</translation>
    </message>
    <message>
        <source>Sign out admin</source>
        <translation>Sign out admin</translation>
    </message>
    <message>
        <source>Log in as box admin</source>
        <translation>Log in as box admin</translation>
    </message>
</context>
<context>
    <name>BoxMessageDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>BoxPasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>Current password</source>
        <translation>Current password</translation>
    </message>
    <message>
        <source>New password (min. 4 characters)</source>
        <translation>New password (min. 4 characters)</translation>
    </message>
    <message>
        <source>Repeat new password</source>
        <translation>Repeat new password</translation>
    </message>
    <message>
        <source>New password too short (min. 4 chars).</source>
        <translation>New password too short (min. 4 chars).</translation>
    </message>
    <message>
        <source>Passwords do not match.</source>
        <translation>Passwords do not match.</translation>
    </message>
    <message>
        <source>The new password must not begin or end with a space.</source>
        <translation>The new password must not begin or end with a space.</translation>
    </message>
    <message>
        <source>Not connected.</source>
        <translation>Not connected.</translation>
    </message>
    <message>
        <source>Current password is wrong.</source>
        <translation>Current password is wrong.</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Change</translation>
    </message>
</context>
<context>
    <name>BoxRecordingCard</name>
    <message>
        <source>Stop Recording</source>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>Delete from cloud</source>
        <translation>Delete from cloud</translation>
    </message>
    <message>
        <source>Do not upload</source>
        <translation>Do not upload</translation>
    </message>
    <message>
        <source>Delete from box only</source>
        <translation>Delete from box only</translation>
    </message>
    <message>
        <source>Delete everywhere</source>
        <translation>Delete everywhere</translation>
    </message>
</context>
<context>
    <name>BoxRecordingsMenu</name>
    <message>
        <source>No recordings available</source>
        <translation>No recordings available</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
</context>
<context>
    <name>BoxSettingsPage</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>e.g. Main Pitch</source>
        <translation>e.g. Main Pitch</translation>
    </message>
    <message>
        <source>Admin email</source>
        <translation>Admin email</translation>
    </message>
    <message>
        <source>Used for password resets.</source>
        <translation>Used for password resets.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cloud upload</source>
        <translation>Cloud upload</translation>
    </message>
    <message>
        <source>Upload recordings to the cloud</source>
        <translation>Upload recordings to the cloud</translation>
    </message>
    <message>
        <source>When enabled, new recordings are uploaded to the cloud. Existing recordings are not affected.</source>
        <translation>When enabled, new recordings are uploaded to the cloud. Existing recordings are not affected.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>All active admin tokens will be revoked — you need to log in again.</source>
        <translation>All active admin tokens will be revoked — you need to log in again.</translation>
    </message>
</context>
<context>
    <name>BoxStatusButton</name>
    <message>
        <source>Recorder connected</source>
        <translation>Recorder connected</translation>
    </message>
    <message>
        <source>Recorder connected — sign in as box admin</source>
        <translation>Recorder connected — sign in as box admin</translation>
    </message>
    <message>
        <source>Pro recorder – sign in</source>
        <translation>Pro recorder – sign in</translation>
    </message>
    <message>
        <source>New Zavro box found — set up</source>
        <translation>New Zavro box found — set up</translation>
    </message>
    <message>
        <source>Another club&apos;s Zavro Box — no sync, searching for your box</source>
        <translation>Another club&apos;s Zavro Box — no sync, searching for your box</translation>
    </message>
    <message>
        <source>Zavro Box needs an update — sync paused, searching for another box</source>
        <translation>Zavro Box needs an update — sync paused, searching for another box</translation>
    </message>
    <message>
        <source>No recorder on the network</source>
        <translation>No recorder on the network</translation>
    </message>
    <message>
        <source>Searching for recorder…</source>
        <translation>Searching for recorder…</translation>
    </message>
</context>
<context>
    <name>BoxTeamsPanel</name>
    <message>
        <source>Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>No clubs</source>
        <translation>No clubs</translation>
    </message>
    <message>
        <source>Create your first club to record sessions.</source>
        <translation>Create your first club to record sessions.</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>No sessions.</source>
        <translation>No sessions.</translation>
    </message>
    <message>
        <source>Create new club</source>
        <translation>Create new club</translation>
    </message>
    <message>
        <source>Edit club</source>
        <translation>Edit club</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>e.g. FC Sample</source>
        <translation>e.g. FC Sample</translation>
    </message>
    <message>
        <source>Short name (optional)</source>
        <translation>Short name (optional)</translation>
    </message>
    <message>
        <source>e.g. FCS</source>
        <translation>e.g. FCS</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Delete club?</source>
        <translation>Delete club?</translation>
    </message>
    <message>
        <source>Do you really want to delete &quot;%1&quot;?</source>
        <translation>Do you really want to delete &quot;%1&quot;?</translation>
    </message>
</context>
<context>
    <name>BoxVideoContent</name>
    <message>
        <source>Not connected to Zavro Box</source>
        <translation>Not connected to Zavro Box</translation>
    </message>
    <message>
        <source>No cameras available</source>
        <translation>No cameras available</translation>
    </message>
    <message>
        <source>Select a camera or recording</source>
        <translation>Select a camera or recording</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>LIVE</translation>
    </message>
</context>
<context>
    <name>CollectionCard</name>
    <message>
        <source>Dynamic</source>
        <translation>Dynamic</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Static</translation>
    </message>
</context>
<context>
    <name>CollectionListPage</name>
    <message>
        <source>Collections</source>
        <translation>Collections</translation>
    </message>
    <message>
        <source>New collection</source>
        <translation>New collection</translation>
    </message>
    <message>
        <source>No collections yet</source>
        <translation>No collections yet</translation>
    </message>
    <message>
        <source>Create static or dynamic
scene collections.</source>
        <translation>Create static or dynamic
scene collections.</translation>
    </message>
    <message>
        <source>Create collection</source>
        <translation>Create collection</translation>
    </message>
    <message>
        <source>Dynamic</source>
        <translation>Dynamic</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Static</translation>
    </message>
</context>
<context>
    <name>CollectionNameField</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>ContainerMainContent</name>
    <message>
        <source>No video selected.</source>
        <translation>No video selected.</translation>
    </message>
    <message>
        <source>Video playback is not available on this device.</source>
        <translation>Video playback is not available on this device.</translation>
    </message>
    <message>
        <source>Scene playback could not be prepared</source>
        <translation>Scene playback could not be prepared</translation>
    </message>
</context>
<context>
    <name>ContainerMenuRail</name>
    <message>
        <source>Hide menu</source>
        <translation>Hide menu</translation>
    </message>
    <message>
        <source>Presentation</source>
        <translation>Presentation</translation>
    </message>
    <message>
        <source>Present</source>
        <translation>Present</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Intercom</source>
        <translation>Intercom</translation>
    </message>
    <message>
        <source>Tactics</source>
        <translation>Tactics</translation>
    </message>
</context>
<context>
    <name>CreateCollectionDialog</name>
    <message>
        <source>New collection</source>
        <translation>New collection</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Static</translation>
    </message>
    <message>
        <source>Add scenes manually</source>
        <translation>Add scenes manually</translation>
    </message>
    <message>
        <source>Dynamic</source>
        <translation>Dynamic</translation>
    </message>
    <message>
        <source>Automatically filtered by criteria</source>
        <translation>Automatically filtered by criteria</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Create</translation>
    </message>
</context>
<context>
    <name>CurrentTimeCard</name>
    <message>
        <source>Current Time</source>
        <translation>Current Time</translation>
    </message>
</context>
<context>
    <name>DesktopDiagnosticsSection</name>
    <message>
        <source>Diagnostics</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Logs are saved automatically for up to 7 days, using at most 100 MB. Older logs may be removed earlier when the limit is reached.</source>
        <translation>Logs are saved automatically for up to 7 days, using at most 100 MB. Older logs may be removed earlier when the limit is reached.</translation>
    </message>
    <message>
        <source>Some logs could not be saved or read. You can try exporting the available files or opening the log folder.</source>
        <translation>Some logs could not be saved or read. You can try exporting the available files or opening the log folder.</translation>
    </message>
    <message>
        <source>No saved logs yet.</source>
        <translation>No saved logs yet.</translation>
    </message>
    <message>
        <source>%1 MB · %2 to %3 (UTC)</source>
        <translation>%1 MB · %2 to %3 (UTC)</translation>
    </message>
    <message>
        <source>Save diagnostics…</source>
        <translation>Save diagnostics…</translation>
    </message>
    <message>
        <source>Open log folder</source>
        <translation>Open log folder</translation>
    </message>
    <message>
        <source>Diagnostics saved: %1</source>
        <translation>Diagnostics saved: %1</translation>
    </message>
    <message>
        <source>The action could not be completed. Check the destination and available disk space.</source>
        <translation>The action could not be completed. Check the destination and available disk space.</translation>
    </message>
</context>
<context>
    <name>DiskNearFullDialog</name>
    <message>
        <source>Storage full</source>
        <translation>Storage full</translation>
    </message>
    <message>
        <source>Device storage is almost full. Use &quot;Clear storage&quot; or the system Settings to free space before downloading more videos.</source>
        <translation>Device storage is almost full. Use &quot;Clear storage&quot; or the system Settings to free space before downloading more videos.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>DisruptionBanner</name>
    <message>
        <source>Stop Recording</source>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>DownloadPanel</name>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Delete Downloads?</source>
        <translation>Delete Downloads?</translation>
    </message>
    <message>
        <source>This will delete all downloaded files for this session.</source>
        <translation>This will delete all downloaded files for this session.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>DownloadPanelContent</name>
    <message>
        <source>Enable Downloads</source>
        <translation>Enable Downloads</translation>
    </message>
    <message>
        <source>Downloads on mobile data are disabled</source>
        <translation>Downloads on mobile data are disabled</translation>
    </message>
    <message>
        <source>Open data settings</source>
        <translation>Open data settings</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Delete Files</translation>
    </message>
    <message>
        <source>Share download diagnostics</source>
        <translation>Share download diagnostics</translation>
    </message>
</context>
<context>
    <name>EntityGridCard</name>
    <message>
        <source>Shared with me</source>
        <translation>Shared with me</translation>
    </message>
    <message>
        <source>no videos</source>
        <translation>no videos</translation>
    </message>
    <message>
        <source>1 video</source>
        <translation>1 video</translation>
    </message>
    <message>
        <source>%1 videos</source>
        <translation>%1 videos</translation>
    </message>
    <message>
        <source>My scenes</source>
        <translation>My scenes</translation>
    </message>
</context>
<context>
    <name>EntityManagementCard</name>
    <message>
        <source>Cloud sync</source>
        <translation>Cloud sync</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>EntityManagementPage</name>
    <message>
        <source>Manage teams</source>
        <translation>Manage teams</translation>
    </message>
    <message>
        <source>No teams stored yet. Connect to a box to get started.</source>
        <translation>No teams stored yet. Connect to a box to get started.</translation>
    </message>
    <message>
        <source>Visible (%1)</source>
        <translation>Visible (%1)</translation>
    </message>
    <message>
        <source>Hidden (%1)</source>
        <translation>Hidden (%1)</translation>
    </message>
</context>
<context>
    <name>EntityPage</name>
    <message>
        <source>Search sessions</source>
        <translation>Search sessions</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Matches</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>Collections</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Shared</translation>
    </message>
    <message>
        <source>Open storage</source>
        <translation>Open storage</translation>
    </message>
    <message>
        <source>Auto-download paused — storage full. Tap to clean up.</source>
        <translation>Auto-download paused — storage full. Tap to clean up.</translation>
    </message>
    <message>
        <source>No sessions match the filter</source>
        <translation>No sessions match the filter</translation>
    </message>
    <message>
        <source>No sessions yet</source>
        <translation>No sessions yet</translation>
    </message>
    <message>
        <source>Change or clear the filter to see more sessions.</source>
        <translation>Change or clear the filter to see more sessions.</translation>
    </message>
    <message>
        <source>Recorded sessions of this team appear here.</source>
        <translation>Recorded sessions of this team appear here.</translation>
    </message>
</context>
<context>
    <name>EventEditPanel</name>
    <message>
        <source>Properties</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Events cannot be edited yet.</source>
        <translation>Events cannot be edited yet.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Enter the name (optional)</source>
        <translation>Enter the name (optional)</translation>
    </message>
</context>
<context>
    <name>FailureDialog</name>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>FailureTexts</name>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>No details available</source>
        <translation>No details available</translation>
    </message>
    <message>
        <source>This scene is outside the known video timeline.</source>
        <translation>This scene is outside the known video timeline.</translation>
    </message>
    <message>
        <source>This scene has not been downloaded to this device.</source>
        <translation>This scene has not been downloaded to this device.</translation>
    </message>
    <message>
        <source>The local copy ends at %1; the scene starts at %2.</source>
        <translation>The local copy ends at %1; the scene starts at %2.</translation>
    </message>
    <message>
        <source>The recording is still live. The local archive is being updated.</source>
        <translation>The recording is still live. The local archive is being updated.</translation>
    </message>
    <message>
        <source>The local playlist is present, but required video segments are missing or damaged.</source>
        <translation>The local playlist is present, but required video segments are missing or damaged.</translation>
    </message>
    <message>
        <source>This download was created by an older app version and may be incomplete.</source>
        <translation>This download was created by an older app version and may be incomplete.</translation>
    </message>
    <message>
        <source>The Zavro Box is not reachable. The video cannot be loaded right now.</source>
        <translation>The Zavro Box is not reachable. The video cannot be loaded right now.</translation>
    </message>
    <message>
        <source>The Zavro Box is not reachable. The video is available up to %1.</source>
        <translation>The Zavro Box is not reachable. The video is available up to %1.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Stream isn&apos;t starting yet.</source>
        <translation>Stream isn&apos;t starting yet.</translation>
    </message>
    <message>
        <source>No connection — this video can&apos;t be loaded right now.</source>
        <translation>No connection — this video can&apos;t be loaded right now.</translation>
    </message>
    <message>
        <source>This recording isn&apos;t reachable.</source>
        <translation>This recording isn&apos;t reachable.</translation>
    </message>
    <message>
        <source>Box unreachable.</source>
        <translation>Box unreachable.</translation>
    </message>
    <message>
        <source>Unauthorized</source>
        <translation>Unauthorized</translation>
    </message>
    <message>
        <source>The recording is being prepared – the download will start automatically.</source>
        <translation>The recording is being prepared – the download will start automatically.</translation>
    </message>
    <message>
        <source>Download unavailable: the Zavro Box cannot be reached and there is no cloud copy.</source>
        <translation>Download unavailable: the Zavro Box cannot be reached and there is no cloud copy.</translation>
    </message>
    <message>
        <source>Downloads on mobile data are disabled</source>
        <translation>Downloads on mobile data are disabled</translation>
    </message>
    <message>
        <source>Storage full</source>
        <translation>Storage full</translation>
    </message>
    <message>
        <source>This device cannot safely play 8K video.</source>
        <translation>This device cannot safely play 8K video.</translation>
    </message>
    <message>
        <source>Video could not be opened</source>
        <translation>Video could not be opened</translation>
    </message>
    <message>
        <source>Error on decoding data</source>
        <translation>Error on decoding data</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>Conflict</source>
        <translation>Conflict</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>Network Error</translation>
    </message>
    <message>
        <source>Wrong credentials</source>
        <translation>Wrong credentials</translation>
    </message>
    <message>
        <source>Server error: %1 %2.</source>
        <translation>Server error: %1 %2.</translation>
    </message>
    <message>
        <source>Not Found</source>
        <translation>Not Found</translation>
    </message>
    <message>
        <source>%1 is not available.</source>
        <translation>%1 is not available.</translation>
    </message>
    <message>
        <source>The local database cannot be opened.</source>
        <translation>The local database cannot be opened.</translation>
    </message>
    <message>
        <source>Zavro starts the download by itself as soon as the box or the cloud answers. Check the connection in the meantime.</source>
        <translation>Zavro starts the download by itself as soon as the box or the cloud answers. Check the connection in the meantime.</translation>
    </message>
    <message>
        <source>The Zavro Box did not answer. Check that this device is in the box&apos;s Wi-Fi and try again.</source>
        <translation>The Zavro Box did not answer. Check that this device is in the box&apos;s Wi-Fi and try again.</translation>
    </message>
    <message>
        <source>The Zavro cloud could not be reached. Check the internet connection and try again.</source>
        <translation>The Zavro cloud could not be reached. Check the internet connection and try again.</translation>
    </message>
    <message>
        <source>The Zavro Box did not accept the sign-in. Sign in to the box as admin and try again.</source>
        <translation>The Zavro Box did not accept the sign-in. Sign in to the box as admin and try again.</translation>
    </message>
    <message>
        <source>Your sign-in has expired. Sign in again and try again.</source>
        <translation>Your sign-in has expired. Sign in again and try again.</translation>
    </message>
    <message>
        <source>Only the box&apos;s admin may do this. Sign in to the box as admin.</source>
        <translation>Only the box&apos;s admin may do this. Sign in to the box as admin.</translation>
    </message>
    <message>
        <source>Your role in the team does not allow this. Ask a coach of the team.</source>
        <translation>Your role in the team does not allow this. Ask a coach of the team.</translation>
    </message>
    <message>
        <source>The Zavro Box has a problem right now. Try again in a few minutes.</source>
        <translation>The Zavro Box has a problem right now. Try again in a few minutes.</translation>
    </message>
    <message>
        <source>The Zavro cloud has a problem right now. Try again in a few minutes.</source>
        <translation>The Zavro cloud has a problem right now. Try again in a few minutes.</translation>
    </message>
    <message>
        <source>It was changed in the meantime. Reload and try again.</source>
        <translation>It was changed in the meantime. Reload and try again.</translation>
    </message>
    <message>
        <source>The Zavro Box no longer knows it. Reload the box&apos;s list and try again.</source>
        <translation>The Zavro Box no longer knows it. Reload the box&apos;s list and try again.</translation>
    </message>
    <message>
        <source>It no longer exists in the Zavro cloud. Reload the page.</source>
        <translation>It no longer exists in the Zavro cloud. Reload the page.</translation>
    </message>
    <message>
        <source>Free space on the storage page and try again.</source>
        <translation>Free space on the storage page and try again.</translation>
    </message>
    <message>
        <source>Try again.</source>
        <translation>Try again.</translation>
    </message>
    <message>
        <source>The recording could not be stopped.</source>
        <translation>The recording could not be stopped.</translation>
    </message>
    <message>
        <source>The Zavro Box no longer knows it; it may have ended already. Look at the box&apos;s recordings to see whether it still runs.</source>
        <translation>The Zavro Box no longer knows it; it may have ended already. Look at the box&apos;s recordings to see whether it still runs.</translation>
    </message>
    <message>
        <source>The local database could not be read or written.</source>
        <translation>The local database could not be read or written.</translation>
    </message>
</context>
<context>
    <name>FastRewindRegion</name>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ForgotPasswordSheet</name>
    <message>
        <source>Reset password</source>
        <translation>Reset password</translation>
    </message>
    <message>
        <source>Enter your email address. If we have an account on file, we&apos;ll send you a link to choose a new password.</source>
        <translation>Enter your email address. If we have an account on file, we&apos;ll send you a link to choose a new password.</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Send reset link</source>
        <translation>Send reset link</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Check your inbox</source>
        <translation>Check your inbox</translation>
    </message>
    <message>
        <source>If we have your address on file, an email with a reset link is on its way to you.</source>
        <translation>If we have your address on file, an email with a reset link is on its way to you.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>GuestJoinSheet</name>
    <message>
        <source>Connect live from the pitch</source>
        <translation>Connect live from the pitch</translation>
    </message>
    <message>
        <source>Scan the code from the opposing coach&apos;s app.</source>
        <translation>Scan the code from the opposing coach&apos;s app.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>This code comes from a newer version of Zavro. Please update the app.</source>
        <translation>This code comes from a newer version of Zavro. Please update the app.</translation>
    </message>
    <message>
        <source>The code could not be read.</source>
        <translation>The code could not be read.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Watch live</source>
        <translation>Watch live</translation>
    </message>
    <message>
        <source>Zavro connects you to the WiFi of the opposing Zavro Box. Your internet stays untouched.</source>
        <translation>Zavro connects you to the WiFi of the opposing Zavro Box. Your internet stays untouched.</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>Please connect manually</source>
        <translation>Please connect manually</translation>
    </message>
    <message>
        <source>Open the WiFi settings and join this network. Zavro keeps looking for the box.</source>
        <translation>Open the WiFi settings and join this network. Zavro keeps looking for the box.</translation>
    </message>
    <message>
        <source>WiFi</source>
        <translation>WiFi</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>The code has expired — please scan again.</source>
        <translation>The code has expired — please scan again.</translation>
    </message>
    <message>
        <source>Connected to the WiFi, but the box does not answer.</source>
        <translation>Connected to the WiFi, but the box does not answer.</translation>
    </message>
</context>
<context>
    <name>GuestLiveTiles</name>
    <message>
        <source>Live from the pitch</source>
        <translation>Live from the pitch</translation>
    </message>
    <message>
        <source>Guest</source>
        <translation>Guest</translation>
    </message>
    <message>
        <source>Remove live connection</source>
        <translation>Remove live connection</translation>
    </message>
</context>
<context>
    <name>HandballActionPicker</name>
    <message>
        <source>Record shot · %1 %2</source>
        <translation>Record shot · %1 %2</translation>
    </message>
    <message>
        <source>Goal</source>
        <translation>Goal</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Missed</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Post</translation>
    </message>
    <message>
        <source>Tech. error</source>
        <translation>Tech. error</translation>
    </message>
    <message>
        <source>2-min</source>
        <translation>2-min</translation>
    </message>
</context>
<context>
    <name>HandballClockScorePanel</name>
    <message>
        <source>Switch possession</source>
        <translation>Switch possession</translation>
    </message>
</context>
<context>
    <name>HandballEventLog</name>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Score</translation>
    </message>
</context>
<context>
    <name>HandballPlayerAnalysisSheet</name>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Goals</source>
        <translation>Goals</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>7 metre</source>
        <translation>7 metre</translation>
    </message>
    <message>
        <source>1st wave</source>
        <translation>1st wave</translation>
    </message>
    <message>
        <source>Missed shots</source>
        <translation>Missed shots</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Tech. error</source>
        <translation>Tech. error</translation>
    </message>
    <message>
        <source>Bad passes</source>
        <translation>Bad passes</translation>
    </message>
    <message>
        <source>Match data</source>
        <translation>Match data</translation>
    </message>
    <message>
        <source>Attack efficiency</source>
        <translation>Attack efficiency</translation>
    </message>
    <message>
        <source>Shot efficiency</source>
        <translation>Shot efficiency</translation>
    </message>
    <message>
        <source>Defence efficiency</source>
        <translation>Defence efficiency</translation>
    </message>
    <message>
        <source>Action efficiency</source>
        <translation>Action efficiency</translation>
    </message>
    <message>
        <source>Not enough data</source>
        <translation>Not enough data</translation>
    </message>
    <message>
        <source>Goal</source>
        <translation>Goal</translation>
    </message>
    <message>
        <source>Missed shot</source>
        <translation>Missed shot</translation>
    </message>
    <message>
        <source>Foul</source>
        <translation>Foul</translation>
    </message>
</context>
<context>
    <name>HandballSubstitutionSheet</name>
    <message>
        <source>Substitute · %1 %2 %3</source>
        <translation>Substitute · %1 %2 %3</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Sub in</source>
        <translation>Sub in</translation>
    </message>
</context>
<context>
    <name>HighlightNotices</name>
    <message>
        <source>Watch</source>
        <translation>Watch</translation>
    </message>
    <message>
        <source>🎯 You have been tagged in a new highlight</source>
        <translation>🎯 You have been tagged in a new highlight</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>New Zavro box found</source>
        <translation>New Zavro box found</translation>
    </message>
    <message>
        <source>Set up your Zavro box now to get started.</source>
        <translation>Set up your Zavro box now to get started.</translation>
    </message>
    <message>
        <source>Set up now</source>
        <translation>Set up now</translation>
    </message>
    <message>
        <source>Box found — admin login required</source>
        <translation>Box found — admin login required</translation>
    </message>
    <message>
        <source>This Zavro box doesn&apos;t know this account yet. Unlock with the admin password to manage recordings and cameras.</source>
        <translation>This Zavro box doesn&apos;t know this account yet. Unlock with the admin password to manage recordings and cameras.</translation>
    </message>
    <message>
        <source>Log in as admin</source>
        <translation>Log in as admin</translation>
    </message>
    <message>
        <source>Session expired</source>
        <translation>Session expired</translation>
    </message>
    <message>
        <source>Sign in again</source>
        <translation>Sign in again</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Discard changes</translation>
    </message>
    <message>
        <source>Login required</source>
        <translation>Login required</translation>
    </message>
    <message>
        <source>This Zavro box is in pro mode. Sign in with your account.</source>
        <translation>This Zavro box is in pro mode. Sign in with your account.</translation>
    </message>
    <message>
        <source>Sign in with account</source>
        <translation>Sign in with account</translation>
    </message>
    <message>
        <source>Your approval was requested</source>
        <translation>Your approval was requested</translation>
    </message>
    <message>
        <source>You will see team content and highlights after your coach approves you.</source>
        <translation>You will see team content and highlights after your coach approves you.</translation>
    </message>
    <message>
        <source>My profile</source>
        <translation>My profile</translation>
    </message>
    <message>
        <source>Loading your games</source>
        <translation>Loading your games</translation>
    </message>
    <message>
        <source>We&apos;re loading your clubs, teams, and games. This may take a moment.</source>
        <translation>We&apos;re loading your clubs, teams, and games. This may take a moment.</translation>
    </message>
    <message>
        <source>Choose your teams</source>
        <translation>Choose your teams</translation>
    </message>
    <message>
        <source>You&apos;re connected to your Zavro box. Pick the teams you&apos;d like to see on this device.</source>
        <translation>You&apos;re connected to your Zavro box. Pick the teams you&apos;d like to see on this device.</translation>
    </message>
    <message>
        <source>Choose teams</source>
        <translation>Choose teams</translation>
    </message>
    <message>
        <source>Connecting to your Zavro Box</source>
        <translation>Connecting to your Zavro Box</translation>
    </message>
    <message>
        <source>Your games appear as soon as the box is found. Right after switching it on, this can take a moment.</source>
        <translation>Your games appear as soon as the box is found. Right after switching it on, this can take a moment.</translation>
    </message>
    <message>
        <source>No games yet</source>
        <translation>No games yet</translation>
    </message>
    <message>
        <source>Connect to a Zavro box to see your games.</source>
        <translation>Connect to a Zavro box to see your games.</translation>
    </message>
    <message>
        <source>Connect to a Zavro box or sign in to see your clubs and teams.</source>
        <translation>Connect to a Zavro box or sign in to see your clubs and teams.</translation>
    </message>
    <message>
        <source>Enter invitation code</source>
        <translation>Enter invitation code</translation>
    </message>
</context>
<context>
    <name>ImportedSessionEventStripView</name>
    <message>
        <source>Link deactivated — content already loaded stays available.</source>
        <translation>Link deactivated — content already loaded stays available.</translation>
    </message>
    <message>
        <source>Claimed by a team.</source>
        <translation>Claimed by a team.</translation>
    </message>
    <message>
        <source>This link is permanently unavailable.</source>
        <translation>This link is permanently unavailable.</translation>
    </message>
</context>
<context>
    <name>InvitationNotices</name>
    <message>
        <source>You joined the team.</source>
        <translation>You joined the team.</translation>
    </message>
    <message>
        <source>Invitation expired or revoked.</source>
        <translation>Invitation expired or revoked.</translation>
    </message>
    <message>
        <source>Invitation not found.</source>
        <translation>Invitation not found.</translation>
    </message>
    <message>
        <source>Joining failed.</source>
        <translation>Joining failed.</translation>
    </message>
    <message>
        <source>You were invited to join a team.</source>
        <translation>You were invited to join a team.</translation>
    </message>
    <message>
        <source>%1 invited you to join the team %2.</source>
        <translation>%1 invited you to join the team %2.</translation>
    </message>
    <message>
        <source>You were invited to join the team %1.</source>
        <translation>You were invited to join the team %1.</translation>
    </message>
    <message>
        <source>%1 invited you to join a team.</source>
        <translation>%1 invited you to join a team.</translation>
    </message>
    <message>
        <source>Join the team?</source>
        <translation>Join the team?</translation>
    </message>
</context>
<context>
    <name>InviteCodeSheet</name>
    <message>
        <source>Enter invitation code</source>
        <translation>Enter invitation code</translation>
    </message>
    <message>
        <source>Got an 8-character code from your coach? Enter it here — you can also paste the whole link.</source>
        <translation>Got an 8-character code from your coach? Enter it here — you can also paste the whole link.</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LegalDocumentPage</name>
    <message>
        <source>Could not load this document.</source>
        <translation>Could not load this document.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>LegalDocumentType</name>
    <message>
        <source>Legal notice</source>
        <translation>Legal notice</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Privacy policy</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation>Terms of service</translation>
    </message>
    <message>
        <source>Data processing agreement (DPA)</source>
        <translation>Data processing agreement (DPA)</translation>
    </message>
    <message>
        <source>Subprocessors</source>
        <translation>Subprocessors</translation>
    </message>
    <message>
        <source>Right of withdrawal</source>
        <translation>Right of withdrawal</translation>
    </message>
    <message>
        <source>Cookie notice</source>
        <translation>Cookie notice</translation>
    </message>
</context>
<context>
    <name>LegalDocumentsPage</name>
    <message>
        <source>Legal documents</source>
        <translation>Legal documents</translation>
    </message>
</context>
<context>
    <name>LegalUnknownDocumentPage</name>
    <message>
        <source>Unknown document: %1</source>
        <translation>Unknown document: %1</translation>
    </message>
</context>
<context>
    <name>LiveBanner</name>
    <message>
        <source>LIVE</source>
        <translation>LIVE</translation>
    </message>
</context>
<context>
    <name>LiveDownloadPromptDialog</name>
    <message>
        <source>Download session?</source>
        <translation>Download session?</translation>
    </message>
    <message>
        <source>Do you want to automatically download media from the live session &quot;%1&quot;?</source>
        <translation>Do you want to automatically download media from the live session &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>LiveEdgeButton</name>
    <message>
        <source>Jump to live edge</source>
        <translation>Jump to live edge</translation>
    </message>
</context>
<context>
    <name>LiveTaggingPage</name>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Live Tagging</source>
        <translation>Live Tagging</translation>
    </message>
    <message>
        <source>Tagging modes</source>
        <translation>Tagging modes</translation>
    </message>
    <message>
        <source>Quick Mode</source>
        <translation>Quick Mode</translation>
    </message>
    <message>
        <source>close</source>
        <translation>close</translation>
    </message>
    <message>
        <source>Scene End: %1</source>
        <translation>Scene End: %1</translation>
    </message>
    <message>
        <source>No tags defined</source>
        <translation>No tags defined</translation>
    </message>
    <message>
        <source>You can still mark scenes without a tag — use start/stop or a duration button. Create tags in the tag management.</source>
        <translation>You can still mark scenes without a tag — use start/stop or a duration button. Create tags in the tag management.</translation>
    </message>
    <message>
        <source>Focus hides every tag</source>
        <translation>Focus hides every tag</translation>
    </message>
    <message>
        <source>The selected categories have no tags in this session. You can still create scenes without a tag.</source>
        <translation>The selected categories have no tags in this session. You can still create scenes without a tag.</translation>
    </message>
    <message>
        <source>Show all categories</source>
        <translation>Show all categories</translation>
    </message>
    <message>
        <source>Standard mode</source>
        <translation>Standard mode</translation>
    </message>
    <message>
        <source>Select one or more tags, then use Start/Stop or a duration button to create a scene with those tags.</source>
        <translation>Select one or more tags, then use Start/Stop or a duration button to create a scene with those tags.</translation>
    </message>
    <message>
        <source>Quick mode</source>
        <translation>Quick mode</translation>
    </message>
    <message>
        <source>Pick a duration, then tap a tag to instantly create a scene of that length with just that tag.</source>
        <translation>Pick a duration, then tap a tag to instantly create a scene of that length with just that tag.</translation>
    </message>
    <message>
        <source>The session has ended.</source>
        <translation>The session has ended.</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Events</translation>
    </message>
    <message numerus="yes">
        <source>%n Tags</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tags</numerusform>
        </translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>A scene is running</source>
        <translation>A scene is running</translation>
    </message>
    <message>
        <source>Keep tagging</source>
        <translation>Keep tagging</translation>
    </message>
    <message>
        <source>Stop and save scene</source>
        <translation>Stop and save scene</translation>
    </message>
    <message>
        <source>The scene you started is still running. Stop it and save it before Zavro closes, or keep tagging?</source>
        <translation>The scene you started is still running. Stop it and save it before Zavro closes, or keep tagging?</translation>
    </message>
</context>
<context>
    <name>LocalSessionTile</name>
    <message numerus="yes">
        <source>%n video(s)</source>
        <translation>
            <numerusform>%n video</numerusform>
            <numerusform>%n videos</numerusform>
        </translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>LogInfoPage</name>
    <message>
        <source>No log entries yet</source>
        <translation>No log entries yet</translation>
    </message>
</context>
<context>
    <name>LogoutConfirmDialog</name>
    <message>
        <source>Logout</source>
        <translation>Logout</translation>
    </message>
    <message>
        <source>Are you sure you want to logout?</source>
        <translation>Are you sure you want to logout?</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) have not been synced yet.</source>
        <translation>
            <numerusform>%n change has not been synced yet.</numerusform>
            <numerusform>%n changes have not been synced yet.</numerusform>
        </translation>
    </message>
    <message>
        <source>Signing out deletes them from this device and they will be lost.</source>
        <translation>Signing out deletes them from this device and they will be lost.</translation>
    </message>
    <message>
        <source>Not everything could be synced. Check your connection and try again.</source>
        <translation>Not everything could be synced. Check your connection and try again.</translation>
    </message>
    <message>
        <source>Delete offline videos on this device (%1)</source>
        <translation>Delete offline videos on this device (%1)</translation>
    </message>
    <message>
        <source>These videos were downloaded to this device for playback without an internet connection.</source>
        <translation>These videos were downloaded to this device for playback without an internet connection.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Sync first</source>
        <translation>Sync first</translation>
    </message>
    <message>
        <source>Sign out anyway</source>
        <translation>Sign out anyway</translation>
    </message>
    <message>
        <source>The changes not synced yet could not be counted.</source>
        <translation>The changes not synced yet could not be counted.</translation>
    </message>
</context>
<context>
    <name>MatchSetupPlayerPicker</name>
    <message>
        <source>No players in the roster</source>
        <translation>No players in the roster</translation>
    </message>
    <message>
        <source>Pick player</source>
        <translation>Pick player</translation>
    </message>
</context>
<context>
    <name>MatchSetupScreen</name>
    <message>
        <source>Lineup</source>
        <translation>Lineup</translation>
    </message>
    <message>
        <source>Starting lineup</source>
        <translation>Starting lineup</translation>
    </message>
    <message>
        <source>Bench</source>
        <translation>Bench</translation>
    </message>
    <message>
        <source>Start match</source>
        <translation>Start match</translation>
    </message>
</context>
<context>
    <name>MatchSetupSlotTile</name>
    <message>
        <source>Pick player</source>
        <translation>Pick player</translation>
    </message>
    <message>
        <source>Remove player</source>
        <translation>Remove player</translation>
    </message>
</context>
<context>
    <name>MediaDisplayName</name>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
</context>
<context>
    <name>MediaPanel</name>
    <message>
        <source>Media</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>Don&apos;t upload videos</source>
        <translation>Don&apos;t upload videos</translation>
    </message>
    <message>
        <source>Applies to every video of this session, including running and future ones. Videos already uploaded stay in the cloud.</source>
        <translation>Applies to every video of this session, including running and future ones. Videos already uploaded stay in the cloud.</translation>
    </message>
    <message>
        <source>REC</source>
        <translation>REC</translation>
    </message>
    <message>
        <source>Remote playback is not configured for this video.</source>
        <translation>Remote playback is not configured for this video.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>Previous month</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Next month</translation>
    </message>
</context>
<context>
    <name>MyHighlightsPage</name>
    <message>
        <source>My highlights</source>
        <translation>My highlights</translation>
    </message>
    <message>
        <source>No scenes you are tagged in yet.</source>
        <translation>No scenes you are tagged in yet.</translation>
    </message>
    <message numerus="yes">
        <source>%n highlight(s)</source>
        <translation>
            <numerusform>%n highlight</numerusform>
            <numerusform>%n highlights</numerusform>
        </translation>
    </message>
    <message>
        <source>en_US</source>
        <translation>en_US</translation>
    </message>
    <message>
        <source>MMM d, yyyy HH:mm</source>
        <translation>MMM d, yyyy HH:mm</translation>
    </message>
</context>
<context>
    <name>MyProfilePage</name>
    <message>
        <source>My profile</source>
        <translation>My profile</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>We could not reach the server. Check your connection and try again.</source>
        <translation>We could not reach the server. Check your connection and try again.</translation>
    </message>
    <message>
        <source>We could not complete your join. Try again or contact support.</source>
        <translation>We could not complete your join. Try again or contact support.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>You are not linked to any team yet. Tap an invitation link from your coach.</source>
        <translation>You are not linked to any team yet. Tap an invitation link from your coach.</translation>
    </message>
    <message>
        <source>My teams</source>
        <translation>My teams</translation>
    </message>
</context>
<context>
    <name>MyProfileSlotTile</name>
    <message>
        <source>Rejected</source>
        <translation>Rejected</translation>
    </message>
    <message>
        <source>Waiting for approval</source>
        <translation>Waiting for approval</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Unlink</translation>
    </message>
    <message>
        <source>Your coach rejected this entry. Talk to him if that was a mistake.</source>
        <translation>Your coach rejected this entry. Talk to him if that was a mistake.</translation>
    </message>
    <message>
        <source>Your coach still has to approve you. Your highlights from this team will appear automatically once he does.</source>
        <translation>Your coach still has to approve you. Your highlights from this team will appear automatically once he does.</translation>
    </message>
</context>
<context>
    <name>MyProfileUnlinkSheet</name>
    <message>
        <source>Really unlink?</source>
        <translation>Really unlink?</translation>
    </message>
    <message>
        <source>You will no longer appear as a player in %1 and lose access to your highlights from this team.</source>
        <translation>You will no longer appear as a player in %1 and lose access to your highlights from this team.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Unlink</translation>
    </message>
</context>
<context>
    <name>NewCategoryDialog</name>
    <message>
        <source>New category</source>
        <translation>New category</translation>
    </message>
    <message>
        <source>e.g. Offense, Defense…</source>
        <translation>e.g. Offense, Defense…</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Visibility</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Team</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Private</translation>
    </message>
    <message>
        <source>Visible to everyone in the team</source>
        <translation>Visible to everyone in the team</translation>
    </message>
    <message>
        <source>Only for you, usable in every team</source>
        <translation>Only for you, usable in every team</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Create</translation>
    </message>
</context>
<context>
    <name>NewSessionDialog</name>
    <message>
        <source>New Session</source>
        <translation>New Session</translation>
    </message>
    <message>
        <source>Analysis template</source>
        <translation>Analysis template</translation>
    </message>
    <message>
        <source>An analysis records another team&apos;s match — state who is being analysed and who they are playing.</source>
        <translation>An analysis records another team&apos;s match — state who is being analysed and who they are playing.</translation>
    </message>
    <message>
        <source>Analysed team</source>
        <translation>Analysed team</translation>
    </message>
    <message>
        <source>Opponent</source>
        <translation>Opponent</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Enable Downloads</source>
        <translation>Enable Downloads</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>Game</translation>
    </message>
    <message>
        <source>Training</source>
        <translation>Training</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
</context>
<context>
    <name>NotReleasedVideoPanel</name>
    <message>
        <source>Video not released</source>
        <translation>Video not released</translation>
    </message>
    <message>
        <source>Your coach has not released the video of this match to the team yet.</source>
        <translation>Your coach has not released the video of this match to the team yet.</translation>
    </message>
</context>
<context>
    <name>NotificationPresenters</name>
    <message numerus="yes">
        <source>%n scene(s) created</source>
        <translation>
            <numerusform>Scene created</numerusform>
            <numerusform>%n scenes created</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s) deleted</source>
        <translation>
            <numerusform>Scene deleted</numerusform>
            <numerusform>%n scenes deleted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) created</source>
        <translation>
            <numerusform>Event created</numerusform>
            <numerusform>%n events created</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) deleted</source>
        <translation>
            <numerusform>Event deleted</numerusform>
            <numerusform>%n events deleted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Added %n item(s)</source>
        <translation>
            <numerusform>Added %n item</numerusform>
            <numerusform>Added %n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Removed %n item(s)</source>
        <translation>
            <numerusform>Removed %n item</numerusform>
            <numerusform>Removed %n items</numerusform>
        </translation>
    </message>
    <message>
        <source>Start: %1, Duration: %2s</source>
        <translation>Start: %1, Duration: %2s</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Time: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s)</source>
        <translation>
            <numerusform>%n scene</numerusform>
            <numerusform>%n scenes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s)</source>
        <translation>
            <numerusform>%n event</numerusform>
            <numerusform>%n events</numerusform>
        </translation>
    </message>
    <message>
        <source>Zavro Box Connected</source>
        <translation>Zavro Box Connected</translation>
    </message>
    <message>
        <source>Zavro Box Disconnected</source>
        <translation>Zavro Box Disconnected</translation>
    </message>
    <message>
        <source>Connectivity</source>
        <translation>Connectivity</translation>
    </message>
    <message>
        <source>Connected via WiFi</source>
        <translation>Connected via WiFi</translation>
    </message>
    <message>
        <source>Connected via mobile data</source>
        <translation>Connected via mobile data</translation>
    </message>
    <message>
        <source>No internet connection</source>
        <translation>No internet connection</translation>
    </message>
    <message>
        <source>This WiFi has no internet and no cellular fallback is available — check your WiFi settings to get back online.</source>
        <translation>This WiFi has no internet and no cellular fallback is available — check your WiFi settings to get back online.</translation>
    </message>
    <message>
        <source>At least one category</source>
        <translation>At least one category</translation>
    </message>
    <message>
        <source>One category has to stay active. Use &quot;All categories&quot; to lift the focus entirely.</source>
        <translation>One category has to stay active. Use &quot;All categories&quot; to lift the focus entirely.</translation>
    </message>
</context>
<context>
    <name>OpenSourceLicensesDialog</name>
    <message>
        <source>Open source licenses</source>
        <translation>Open source licenses</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>OperatorControlField</name>
    <message>
        <source>Choose</source>
        <translation>Choose</translation>
    </message>
</context>
<context>
    <name>OperatorControlSheet</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Annul</source>
        <translation>Annul</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
</context>
<context>
    <name>OperatorDateTimeEntry</name>
    <message>
        <source>Pick date &amp; time</source>
        <translation>Pick date &amp; time</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>OpponentPage</name>
    <message>
        <source>Games against %1</source>
        <translation>Games against %1</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>No games found against this opponent</source>
        <translation>No games found against this opponent</translation>
    </message>
    <message>
        <source>No scenes for this opponent</source>
        <translation>No scenes for this opponent</translation>
    </message>
</context>
<context>
    <name>PageUnavailablePage</name>
    <message>
        <source>This page could not be opened.</source>
        <translation>This page could not be opened.</translation>
    </message>
    <message>
        <source>Something it needs is not available right now. Go back home and try again.</source>
        <translation>Something it needs is not available right now. Go back home and try again.</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>Back to home</translation>
    </message>
</context>
<context>
    <name>ParallelVideoSwitcherRow</name>
    <message>
        <source>Switch to %1</source>
        <translation>Switch to %1</translation>
    </message>
</context>
<context>
    <name>ParkedAccountDialog</name>
    <message>
        <source>Changes of another account</source>
        <translation>Changes of another account</translation>
    </message>
    <message>
        <source>Discard changes?</source>
        <translation>Discard changes?</translation>
    </message>
    <message>
        <source>Delete and sign in</source>
        <translation>Delete and sign in</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Keep for %1</source>
        <translation>Keep for %1</translation>
    </message>
    <message>
        <source>Delete for good</source>
        <translation>Delete for good</translation>
    </message>
</context>
<context>
    <name>PresentationPanel</name>
    <message>
        <source>Presentation</source>
        <translation>Presentation</translation>
    </message>
    <message>
        <source>Rescan displays</source>
        <translation>Rescan displays</translation>
    </message>
</context>
<context>
    <name>PublicSceneCountdown</name>
    <message>
        <source>This scene starts in</source>
        <translation>This scene starts in</translation>
    </message>
    <message>
        <source>Stick around — it starts automatically.</source>
        <translation>Stick around — it starts automatically.</translation>
    </message>
    <message>
        <source>Shared by %1</source>
        <translation>Shared by %1</translation>
    </message>
</context>
<context>
    <name>PublicScenePreviewPage</name>
    <message>
        <source>Shared by %1</source>
        <translation>Shared by %1</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>RecorderEntitySetupSheet</name>
    <message>
        <source>Connected to &quot;%1&quot;</source>
        <translation>Connected to &quot;%1&quot;</translation>
    </message>
    <message>
        <source>New team on &quot;%1&quot;</source>
        <translation>New team on &quot;%1&quot;</translation>
    </message>
    <message>
        <source>One team found — do you want to use it?</source>
        <translation>One team found — do you want to use it?</translation>
    </message>
    <message>
        <source>%1 teams found — which ones do you want to use in the app?</source>
        <translation>%1 teams found — which ones do you want to use in the app?</translation>
    </message>
    <message>
        <source>One new team has appeared.</source>
        <translation>One new team has appeared.</translation>
    </message>
    <message>
        <source>%1 new teams have appeared.</source>
        <translation>%1 new teams have appeared.</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Don&apos;t show</source>
        <translation>Don&apos;t show</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>RecorderOrgPairing</name>
    <message>
        <source>This code does not exist.</source>
        <translation>This code does not exist.</translation>
    </message>
    <message>
        <source>This code has expired.</source>
        <translation>This code has expired.</translation>
    </message>
    <message>
        <source>This code was already redeemed.</source>
        <translation>This code was already redeemed.</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a moment and try again.</source>
        <translation>Too many attempts. Please wait a moment and try again.</translation>
    </message>
    <message>
        <source>The box rejected the link. Please re-authenticate as admin and try again.</source>
        <translation>The box rejected the link. Please re-authenticate as admin and try again.</translation>
    </message>
    <message>
        <source>Cannot reach the server. Check your connection.</source>
        <translation>Cannot reach the server. Check your connection.</translation>
    </message>
    <message>
        <source>Unexpected device error. Please contact support.</source>
        <translation>Unexpected device error. Please contact support.</translation>
    </message>
</context>
<context>
    <name>RecorderOrgPairingCard</name>
    <message>
        <source>%1 is now linked to this box.</source>
        <translation>%1 is now linked to this box.</translation>
    </message>
    <message>
        <source>Organization removed.</source>
        <translation>Organization removed.</translation>
    </message>
    <message>
        <source>Could not remove organization.</source>
        <translation>Could not remove organization.</translation>
    </message>
    <message>
        <source>Could not load organizations.</source>
        <translation>Could not load organizations.</translation>
    </message>
    <message>
        <source>Unnamed organization</source>
        <translation>Unnamed organization</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Link organization</source>
        <translation>Link organization</translation>
    </message>
    <message>
        <source>Enter the 6-digit pairing code an admin can give you.</source>
        <translation>Enter the 6-digit pairing code an admin can give you.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Redeem</source>
        <translation>Redeem</translation>
    </message>
    <message>
        <source>Remove organization?</source>
        <translation>Remove organization?</translation>
    </message>
    <message>
        <source>%1 will be unlinked from this box. Members will not be able to record anymore.</source>
        <translation>%1 will be unlinked from this box. Members will not be able to record anymore.</translation>
    </message>
    <message>
        <source>No %1 linked yet.</source>
        <translation>No %1 linked yet.</translation>
    </message>
    <message>
        <source>Link %1</source>
        <translation>Link %1</translation>
    </message>
</context>
<context>
    <name>RecorderPairDialog</name>
    <message>
        <source>Redeem storage code</source>
        <translation>Redeem storage code</translation>
    </message>
    <message>
        <source>Enter the 6-digit pairing code.</source>
        <translation>Enter the 6-digit pairing code.</translation>
    </message>
    <message>
        <source>This code does not exist.</source>
        <translation>This code does not exist.</translation>
    </message>
    <message>
        <source>This code has expired.</source>
        <translation>This code has expired.</translation>
    </message>
    <message>
        <source>This code was already redeemed.</source>
        <translation>This code was already redeemed.</translation>
    </message>
    <message>
        <source>Unexpected device error. Please contact support.</source>
        <translation>Unexpected device error. Please contact support.</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a moment and try again.</source>
        <translation>Too many attempts. Please wait a moment and try again.</translation>
    </message>
    <message>
        <source>Cannot reach the server. Check your connection.</source>
        <translation>Cannot reach the server. Check your connection.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Redeem</source>
        <translation>Redeem</translation>
    </message>
</context>
<context>
    <name>RecorderSetupPage</name>
    <message>
        <source>Set up Zavro box</source>
        <translation>Set up Zavro box</translation>
    </message>
    <message>
        <source>Searching for Zavro box...</source>
        <translation>Searching for Zavro box...</translation>
    </message>
    <message>
        <source>Scanning wifi networks...</source>
        <translation>Scanning wifi networks...</translation>
    </message>
    <message>
        <source>Loading networks...</source>
        <translation>Loading networks...</translation>
    </message>
    <message>
        <source>Configuring router...</source>
        <translation>Configuring router...</translation>
    </message>
    <message>
        <source>Waiting for router internet connection...</source>
        <translation>Waiting for router internet connection...</translation>
    </message>
    <message>
        <source>Setting up Zavro box. This may take a few minutes...</source>
        <translation>Setting up Zavro box. This may take a few minutes...</translation>
    </message>
    <message>
        <source>Zavro box is ready!</source>
        <translation>Zavro box is ready!</translation>
    </message>
    <message>
        <source>Your Zavro box has been set up and is ready to use.</source>
        <translation>Your Zavro box has been set up and is ready to use.</translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>Setup failed</translation>
    </message>
    <message>
        <source>An unknown error occurred.</source>
        <translation>An unknown error occurred.</translation>
    </message>
</context>
<context>
    <name>RecorderStorageCard</name>
    <message>
        <source>Cloud storage</source>
        <translation>Cloud storage</translation>
    </message>
    <message>
        <source>This recorder is not yet connected to cloud storage.</source>
        <translation>This recorder is not yet connected to cloud storage.</translation>
    </message>
    <message>
        <source>Redeem storage code</source>
        <translation>Redeem storage code</translation>
    </message>
    <message>
        <source>Could not load storage information.</source>
        <translation>Could not load storage information.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Grace period until %1</source>
        <translation>Grace period until %1</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>Used</translation>
    </message>
    <message>
        <source>Free: %1</source>
        <translation>Free: %1</translation>
    </message>
    <message>
        <source>Over quota</source>
        <translation>Over quota</translation>
    </message>
    <message>
        <source>Storage sources</source>
        <translation>Storage sources</translation>
    </message>
    <message>
        <source>Redeem another code</source>
        <translation>Redeem another code</translation>
    </message>
</context>
<context>
    <name>RecorderStoragePanel</name>
    <message>
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
</context>
<context>
    <name>RecordingBanner</name>
    <message>
        <source>REC</source>
        <translation>REC</translation>
    </message>
</context>
<context>
    <name>RecordingControls</name>
    <message>
        <source>Start Recording</source>
        <translation>Start Recording</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>Stop the recording of this camera?</source>
        <translation>Stop the recording of this camera?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RecordingSign</name>
    <message>
        <source>rec</source>
        <translation>rec</translation>
    </message>
</context>
<context>
    <name>ReplaySceneButton</name>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
</context>
<context>
    <name>RescueConfirmDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RescueUsageCard</name>
    <message>
        <source>Zavro uses on this device:</source>
        <translation>Zavro uses on this device:</translation>
    </message>
    <message>
        <source>Checking storage…</source>
        <translation>Checking storage…</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Cache</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Logs</translation>
    </message>
</context>
<context>
    <name>RosterClaimLandingPage</name>
    <message>
        <source>Join the squad</source>
        <translation>Join the squad</translation>
    </message>
    <message>
        <source>Join %1</source>
        <translation>Join %1</translation>
    </message>
    <message>
        <source>Sign in or create an account to pick your slot in the squad.</source>
        <translation>Sign in or create an account to pick your slot in the squad.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Your approval was requested</source>
        <translation>Your approval was requested</translation>
    </message>
    <message>
        <source>You are now #%1 in %2</source>
        <translation>You are now #%1 in %2</translation>
    </message>
    <message>
        <source>You are now part of %1</source>
        <translation>You are now part of %1</translation>
    </message>
    <message>
        <source>You will see team content and highlights after your coach approves you.</source>
        <translation>You will see team content and highlights after your coach approves you.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Invalid link</source>
        <translation>Invalid link</translation>
    </message>
    <message>
        <source>Slot no longer available</source>
        <translation>Slot no longer available</translation>
    </message>
    <message>
        <source>Connection error</source>
        <translation>Connection error</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Not signed in</translation>
    </message>
    <message>
        <source>Something went wrong</source>
        <translation>Something went wrong</translation>
    </message>
    <message>
        <source>This invitation link has expired or was revoked. Ask your coach for a new one.</source>
        <translation>This invitation link has expired or was revoked. Ask your coach for a new one.</translation>
    </message>
    <message>
        <source>This slot does not exist anymore.</source>
        <translation>This slot does not exist anymore.</translation>
    </message>
    <message>
        <source>We could not reach the server. Check your connection and try again.</source>
        <translation>We could not reach the server. Check your connection and try again.</translation>
    </message>
    <message>
        <source>Please sign in to pick your slot.</source>
        <translation>Please sign in to pick your slot.</translation>
    </message>
    <message>
        <source>We could not complete your join. Try again or contact support.</source>
        <translation>We could not complete your join. Try again or contact support.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>RosterClaimSelfRegisterBody</name>
    <message>
        <source>This team does not allow players to add themselves. Ask your coach to put you on the squad.</source>
        <translation>This team does not allow players to add themselves. Ask your coach to put you on the squad.</translation>
    </message>
    <message>
        <source>We could not reach the server. Check your connection and try again.</source>
        <translation>We could not reach the server. Check your connection and try again.</translation>
    </message>
    <message>
        <source>Please sign in to pick your slot.</source>
        <translation>Please sign in to pick your slot.</translation>
    </message>
    <message>
        <source>That did not work. Please try again.</source>
        <translation>That did not work. Please try again.</translation>
    </message>
    <message>
        <source>Become part of %1</source>
        <translation>Become part of %1</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Your name</translation>
    </message>
    <message>
        <source>Please enter your name.</source>
        <translation>Please enter your name.</translation>
    </message>
    <message>
        <source>Shirt number (optional)</source>
        <translation>Shirt number (optional)</translation>
    </message>
    <message>
        <source>Already taken: %1</source>
        <translation>Already taken: %1</translation>
    </message>
    <message>
        <source>#%1 is already taken in this team. You can continue anyway — your coach will sort it out.</source>
        <translation>#%1 is already taken in this team. You can continue anyway — your coach will sort it out.</translation>
    </message>
    <message>
        <source>Position (optional)</source>
        <translation>Position (optional)</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Add me</source>
        <translation>Add me</translation>
    </message>
    <message>
        <source>Back to the list</source>
        <translation>Back to the list</translation>
    </message>
</context>
<context>
    <name>RosterClaimSlotPickBody</name>
    <message>
        <source>No squad has been set up for this team yet. Add yourself as the first player.</source>
        <translation>No squad has been set up for this team yet. Add yourself as the first player.</translation>
    </message>
    <message>
        <source>Not on the list yet? No stress — add yourself in a few taps. You will join the team immediately.</source>
        <translation>Not on the list yet? No stress — add yourself in a few taps. You will join the team immediately.</translation>
    </message>
    <message>
        <source>Not on the list yet? No stress — add yourself in a few taps. Your coach will approve you afterwards.</source>
        <translation>Not on the list yet? No stress — add yourself in a few taps. Your coach will approve you afterwards.</translation>
    </message>
    <message>
        <source>Your coach has not added you to the squad yet? Then add yourself here.</source>
        <translation>Your coach has not added you to the squad yet? Then add yourself here.</translation>
    </message>
    <message>
        <source>Join as the first player</source>
        <translation>Join as the first player</translation>
    </message>
    <message>
        <source>Join the team</source>
        <translation>Join the team</translation>
    </message>
    <message>
        <source>I am not on the list — add myself</source>
        <translation>I am not on the list — add myself</translation>
    </message>
    <message>
        <source>Pick your slot in %1</source>
        <translation>Pick your slot in %1</translation>
    </message>
    <message>
        <source>Become part of %1</source>
        <translation>Become part of %1</translation>
    </message>
    <message>
        <source>Done in under a minute</source>
        <translation>Done in under a minute</translation>
    </message>
    <message>
        <source>There are no free slots in %1 right now. Ask your coach.</source>
        <translation>There are no free slots in %1 right now. Ask your coach.</translation>
    </message>
</context>
<context>
    <name>RosterClaimSlotTile</name>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
</context>
<context>
    <name>RouterApWifiResult</name>
    <message>
        <source>The new wifi details are active.</source>
        <translation>The new wifi details are active.</translation>
    </message>
    <message>
        <source>Configuration saved — please restart the box once.</source>
        <translation>Configuration saved — please restart the box once.</translation>
    </message>
    <message>
        <source>Change is being applied</source>
        <translation>Change is being applied</translation>
    </message>
    <message>
        <source>Box wifi</source>
        <translation>Box wifi</translation>
    </message>
    <message>
        <source>Guest wifi</source>
        <translation>Guest wifi</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Password remains unchanged</source>
        <translation>Password remains unchanged</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Hide password</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>Reconnect now in your device&apos;s wifi settings.</source>
        <translation>Reconnect now in your device&apos;s wifi settings.</translation>
    </message>
</context>
<context>
    <name>RouterApWifiSection</name>
    <message>
        <source>The box wifi cannot be determined automatically.</source>
        <translation>The box wifi cannot be determined automatically.</translation>
    </message>
    <message>
        <source>The router is currently unreachable.</source>
        <translation>The router is currently unreachable.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Box wifi</source>
        <translation>Box wifi</translation>
    </message>
    <message>
        <source>Change the wifi name and password devices use to connect directly to the Zavro box.</source>
        <translation>Change the wifi name and password devices use to connect directly to the Zavro box.</translation>
    </message>
    <message>
        <source>The last wifi change is still being applied.</source>
        <translation>The last wifi change is still being applied.</translation>
    </message>
    <message>
        <source>The last wifi change could not be applied: %1</source>
        <translation>The last wifi change could not be applied: %1</translation>
    </message>
    <message>
        <source>Wifi name (SSID)</source>
        <translation>Wifi name (SSID)</translation>
    </message>
    <message>
        <source>Use 1–32 characters: A–Z, a–z, 0–9, _ or -.</source>
        <translation>Use 1–32 characters: A–Z, a–z, 0–9, _ or -.</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>At least 12 characters. Leave empty to keep the current password.</source>
        <translation>At least 12 characters. Leave empty to keep the current password.</translation>
    </message>
    <message>
        <source>The guest wifi will be called “%1”.</source>
        <translation>The guest wifi will be called “%1”.</translation>
    </message>
    <message>
        <source>The guest wifi name will use only the first 26 characters.</source>
        <translation>The guest wifi name will use only the first 26 characters.</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Save wifi settings</source>
        <translation>Save wifi settings</translation>
    </message>
    <message>
        <source>Change box wifi?</source>
        <translation>Change box wifi?</translation>
    </message>
    <message>
        <source>All devices, including this app, will disconnect from the box wifi and must reconnect with the new details. Recording will continue.</source>
        <translation>All devices, including this app, will disconnect from the box wifi and must reconnect with the new details. Recording will continue.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Apply change</source>
        <translation>Apply change</translation>
    </message>
</context>
<context>
    <name>RouterGuestWifiCard</name>
    <message>
        <source>Guest WiFi</source>
        <translation>Guest WiFi</translation>
    </message>
    <message>
        <source>Refresh access code</source>
        <translation>Refresh access code</translation>
    </message>
    <message>
        <source>Today&apos;s access code</source>
        <translation>Today&apos;s access code</translation>
    </message>
    <message>
        <source>Guests reach the box over this (app + videos). The code rotates automatically every day.</source>
        <translation>Guests reach the box over this (app + videos). The code rotates automatically every day.</translation>
    </message>
    <message>
        <source>Refresh guest WiFi code?</source>
        <translation>Refresh guest WiFi code?</translation>
    </message>
    <message>
        <source>The current access code will become invalid. Connected guests will be disconnected and must reconnect with the new code. Your connection to the box may also be interrupted briefly.</source>
        <translation>The current access code will become invalid. Connected guests will be disconnected and must reconnect with the new code. Your connection to the box may also be interrupted briefly.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Refresh code</source>
        <translation>Refresh code</translation>
    </message>
</context>
<context>
    <name>SceneContainerReadyView</name>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Released</source>
        <translation>Released</translation>
    </message>
    <message>
        <source>Show menu</source>
        <translation>Show menu</translation>
    </message>
</context>
<context>
    <name>SceneCreationDialog</name>
    <message>
        <source>New scene</source>
        <translation>New scene</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Enter the name (optional)</source>
        <translation>Enter the name (optional)</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>After the current point</source>
        <translation>After the current point</translation>
    </message>
    <message>
        <source>Before the current point</source>
        <translation>Before the current point</translation>
    </message>
    <message>
        <source>Pick length via slider or visually</source>
        <translation>Pick length via slider or visually</translation>
    </message>
    <message>
        <source>Create scene with range %1</source>
        <translation>Create scene with range %1</translation>
    </message>
    <message>
        <source>Select range visually</source>
        <translation>Select range visually</translation>
    </message>
    <message>
        <source>My tagging focus</source>
        <translation>My tagging focus</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
</context>
<context>
    <name>SceneFilterPanel</name>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Clear filter</source>
        <translation>Clear filter</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Show hidden scenes</source>
        <translation>Show hidden scenes</translation>
    </message>
</context>
<context>
    <name>SceneListPanel</name>
    <message>
        <source>Scenes</source>
        <translation>Scenes</translation>
    </message>
    <message>
        <source>Show hidden scenes</source>
        <translation>Show hidden scenes</translation>
    </message>
    <message>
        <source>No scenes available.</source>
        <translation>No scenes available.</translation>
    </message>
</context>
<context>
    <name>SceneMenuActionCard</name>
    <message>
        <source>Imported — read-only</source>
        <translation>Imported — read-only</translation>
    </message>
</context>
<context>
    <name>SceneMenuPanel</name>
    <message>
        <source>Scenes</source>
        <translation>Scenes</translation>
    </message>
    <message>
        <source>Only favourites</source>
        <translation>Only favourites</translation>
    </message>
    <message>
        <source>Match events</source>
        <translation>Match events</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Show all scenes</source>
        <translation>Show all scenes</translation>
    </message>
    <message>
        <source>No scenes available.</source>
        <translation>No scenes available.</translation>
    </message>
    <message>
        <source>Show hidden scenes</source>
        <translation>Show hidden scenes</translation>
    </message>
    <message>
        <source>Delete?</source>
        <translation>Delete?</translation>
    </message>
    <message>
        <source>“%1” will be deleted.</source>
        <translation>“%1” will be deleted.</translation>
    </message>
    <message>
        <source>Discard scene?</source>
        <translation>Discard scene?</translation>
    </message>
    <message>
        <source>The scene was not transferred because you lack the permission to tag. Discarding deletes it on this device only.</source>
        <translation>The scene was not transferred because you lack the permission to tag. Discarding deletes it on this device only.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>SceneMenuSceneCard</name>
    <message>
        <source>No permission to tag – scene was not transferred</source>
        <translation>No permission to tag – scene was not transferred</translation>
    </message>
    <message>
        <source>Not available while editing</source>
        <translation>Not available while editing</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>More actions</translation>
    </message>
    <message>
        <source>Share scene</source>
        <translation>Share scene</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Discard untransferred scene</source>
        <translation>Discard untransferred scene</translation>
    </message>
    <message>
        <source>Add to collection</source>
        <translation>Add to collection</translation>
    </message>
</context>
<context>
    <name>SeekBarOverlayEntry</name>
    <message numerus="yes">
        <source>+ %n more here</source>
        <translation>
            <numerusform>+ %n more here</numerusform>
            <numerusform>+ %n more here</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SelectedEntityLabel</name>
    <message>
        <source>Select Entity</source>
        <translation>Select Entity</translation>
    </message>
</context>
<context>
    <name>SessionActionCard</name>
    <message>
        <source>Additional Time</source>
        <translation>Additional Time</translation>
    </message>
</context>
<context>
    <name>SessionActions</name>
    <message>
        <source>The session was already deleted and cannot be restored</source>
        <translation>The session was already deleted and cannot be restored</translation>
    </message>
    <message>
        <source>Could not delete session</source>
        <translation>Could not delete session</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Session “%1” deleted</source>
        <translation>Session “%1” deleted</translation>
    </message>
</context>
<context>
    <name>SessionActionsSheet</name>
    <message>
        <source>Share session</source>
        <translation>Share session</translation>
    </message>
    <message>
        <source>Manage downloads</source>
        <translation>Manage downloads</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Stop the recording first</source>
        <translation>Stop the recording first</translation>
    </message>
</context>
<context>
    <name>SessionCard</name>
    <message>
        <source>Matches</source>
        <translation>Matches</translation>
    </message>
    <message>
        <source>Trainings</source>
        <translation>Trainings</translation>
    </message>
    <message>
        <source>Analyses</source>
        <translation>Analyses</translation>
    </message>
</context>
<context>
    <name>SessionContainerView</name>
    <message>
        <source>This session has not been released</source>
        <translation>This session has not been released</translation>
    </message>
    <message>
        <source>You can open team videos after your coach approves you and releases this session.</source>
        <translation>You can open team videos after your coach approves you and releases this session.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>This session has been deleted.</source>
        <translation>This session has been deleted.</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>Back to home</translation>
    </message>
</context>
<context>
    <name>SessionDeleteDialog</name>
    <message>
        <source>Delete session?</source>
        <translation>Delete session?</translation>
    </message>
    <message>
        <source>“%1” and all its videos, scenes and events will be deleted for every team member. Shared links will stop working.</source>
        <translation>“%1” and all its videos, scenes and events will be deleted for every team member. Shared links will stop working.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>SessionDownloadContent</name>
    <message>
        <source>Enable Downloads</source>
        <translation>Enable Downloads</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Delete Files</translation>
    </message>
</context>
<context>
    <name>SessionDownloadDialog</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Delete Downloads?</source>
        <translation>Delete Downloads?</translation>
    </message>
    <message>
        <source>This will delete all downloaded files for this session.</source>
        <translation>This will delete all downloaded files for this session.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>SessionFilterSheet</name>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Sessions without content</source>
        <translation>Sessions without content</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>SessionMediaPlayer</name>
    <message>
        <source>Preparing stream…</source>
        <translation>Preparing stream…</translation>
    </message>
    <message>
        <source>Connection lost — %1s</source>
        <translation>Connection lost — %1s</translation>
    </message>
</context>
<context>
    <name>SessionPlayerFailure</name>
    <message>
        <source>This video is only available for playback via the Zavro Box.</source>
        <translation>This video is only available for playback via the Zavro Box.</translation>
    </message>
    <message>
        <source>Connect to the Box&apos;s WiFi to watch it.</source>
        <translation>Connect to the Box&apos;s WiFi to watch it.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>SessionPlayerMessageView</name>
    <message>
        <source>No video available for this session.</source>
        <translation>No video available for this session.</translation>
    </message>
    <message>
        <source>No video selected.</source>
        <translation>No video selected.</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Reconnecting…</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>This Zavro Box is not linked to any of your organizations. Sign in as box admin to start recordings.</source>
        <translation>This Zavro Box is not linked to any of your organizations. Sign in as box admin to start recordings.</translation>
    </message>
    <message>
        <source>Start Recording</source>
        <translation>Start Recording</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Sign in as box admin</source>
        <translation>Sign in as box admin</translation>
    </message>
</context>
<context>
    <name>SessionRecordingIndicator</name>
    <message>
        <source>Recording in progress</source>
        <translation>Recording in progress</translation>
    </message>
</context>
<context>
    <name>SessionShareContent</name>
    <message>
        <source>No Zavro Box connected. Connect to the box at the pitch to show this code.</source>
        <translation>No Zavro Box connected. Connect to the box at the pitch to show this code.</translation>
    </message>
    <message>
        <source>This box has no guest WiFi yet. Use „Without app“ in the meantime.</source>
        <translation>This box has no guest WiFi yet. Use „Without app“ in the meantime.</translation>
    </message>
    <message>
        <source>This device needs to be online once before it can create opponent codes.</source>
        <translation>This device needs to be online once before it can create opponent codes.</translation>
    </message>
    <message>
        <source>Could not create link</source>
        <translation>Could not create link</translation>
    </message>
    <message>
        <source>Share session</source>
        <translation>Share session</translation>
    </message>
    <message>
        <source>Opponent coach</source>
        <translation>Opponent coach</translation>
    </message>
    <message>
        <source>Viewers</source>
        <translation>Viewers</translation>
    </message>
    <message>
        <source>With Zavro app</source>
        <translation>With Zavro app</translation>
    </message>
    <message>
        <source>Without app</source>
        <translation>Without app</translation>
    </message>
    <message>
        <source>Scan opponent code</source>
        <translation>Scan opponent code</translation>
    </message>
    <message>
        <source>The opposing coach scans from their own session — and sees the match live straight away, with no internet at all.</source>
        <translation>The opposing coach scans from their own session — and sees the match live straight away, with no internet at all.</translation>
    </message>
    <message>
        <source>The opposing team&apos;s coach can claim the match for their team.</source>
        <translation>The opposing team&apos;s coach can claim the match for their team.</translation>
    </message>
    <message>
        <source>Parents and fans can watch the video — no account needed.</source>
        <translation>Parents and fans can watch the video — no account needed.</translation>
    </message>
    <message>
        <source>Creating link…</source>
        <translation>Creating link…</translation>
    </message>
    <message>
        <source>Activation failed</source>
        <translation>Activation failed</translation>
    </message>
    <message>
        <source>Activating …</source>
        <translation>Activating …</translation>
    </message>
    <message>
        <source>Revoked</source>
        <translation>Revoked</translation>
    </message>
    <message>
        <source>Preparing the code…</source>
        <translation>Preparing the code…</translation>
    </message>
    <message>
        <source>Readable only by the Zavro app. Hold the code into the other coach&apos;s app.</source>
        <translation>Readable only by the Zavro app. Hold the code into the other coach&apos;s app.</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Manage shared links</source>
        <translation>Manage shared links</translation>
    </message>
    <message>
        <source>The Zavro cloud did not activate this link, so it does not open. Close this window and share again to get a new link.</source>
        <translation>The Zavro cloud did not activate this link, so it does not open. Close this window and share again to get a new link.</translation>
    </message>
</context>
<context>
    <name>SessionShareManagementSheet</name>
    <message>
        <source>Share with opponent coach</source>
        <translation>Share with opponent coach</translation>
    </message>
    <message>
        <source>Share with viewers</source>
        <translation>Share with viewers</translation>
    </message>
    <message>
        <source>Opened %1×</source>
        <translation>Opened %1×</translation>
    </message>
    <message>
        <source>expires on %1</source>
        <translation>expires on %1</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Unlimited</translation>
    </message>
    <message>
        <source>Revoked</source>
        <translation>Revoked</translation>
    </message>
    <message>
        <source>Paused — %1</source>
        <translation>Paused — %1</translation>
    </message>
    <message>
        <source>Claimed by %1</source>
        <translation>Claimed by %1</translation>
    </message>
    <message>
        <source>Activating …</source>
        <translation>Activating …</translation>
    </message>
    <message>
        <source>Manage shared links</source>
        <translation>Manage shared links</translation>
    </message>
    <message>
        <source>The list could not be loaded. Please try again later.</source>
        <translation>The list could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>No shared links yet.</source>
        <translation>No shared links yet.</translation>
    </message>
    <message>
        <source>Imported events</source>
        <translation>Imported events</translation>
    </message>
    <message>
        <source>Events shared with opponent</source>
        <translation>Events shared with opponent</translation>
    </message>
    <message>
        <source>Activation failed</source>
        <translation>Activation failed</translation>
    </message>
    <message>
        <source>%1 copied, %2 skipped</source>
        <translation>%1 copied, %2 skipped</translation>
    </message>
    <message>
        <source>Revoke link</source>
        <translation>Revoke link</translation>
    </message>
    <message>
        <source>Score verified — matches the source</source>
        <translation>Score verified — matches the source</translation>
    </message>
    <message>
        <source>Score differs from the source</source>
        <translation>Score differs from the source</translation>
    </message>
    <message>
        <source>Transfer in progress</source>
        <translation>Transfer in progress</translation>
    </message>
    <message>
        <source>The link will stop working. Content that has already been loaded stays with the recipient — a revoke is not a recall.</source>
        <translation>The link will stop working. Content that has already been loaded stays with the recipient — a revoke is not a recall.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SessionShareQrCode</name>
    <message>
        <source>Enlarge QR code</source>
        <translation>Enlarge QR code</translation>
    </message>
    <message>
        <source>Close QR code</source>
        <translation>Close QR code</translation>
    </message>
</context>
<context>
    <name>SessionTransferStatus</name>
    <message>
        <source>Uploading</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>Uploading (%1/%2)</source>
        <translation>Uploading (%1/%2)</translation>
    </message>
    <message>
        <source>Upload pending</source>
        <translation>Upload pending</translation>
    </message>
    <message>
        <source>In the cloud</source>
        <translation>In the cloud</translation>
    </message>
    <message>
        <source>Upload failed</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>Upload excluded</source>
        <translation>Upload excluded</translation>
    </message>
    <message>
        <source>%1 of %2 min</source>
        <translation>%1 of %2 min</translation>
    </message>
    <message>
        <source>Source unavailable</source>
        <translation>Source unavailable</translation>
    </message>
    <message>
        <source>Checking local files…</source>
        <translation>Checking local files…</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>Paused — source unavailable</source>
        <translation>Paused — source unavailable</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>Complete up to the current recording state</source>
        <translation>Complete up to the current recording state</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>SessionTransferStatusSheet</name>
    <message>
        <source>Transfer status</source>
        <translation>Transfer status</translation>
    </message>
    <message>
        <source>Upload to the cloud</source>
        <translation>Upload to the cloud</translation>
    </message>
    <message>
        <source>No upload for this session</source>
        <translation>No upload for this session</translation>
    </message>
    <message>
        <source>Download to this device</source>
        <translation>Download to this device</translation>
    </message>
    <message>
        <source>No download for this session</source>
        <translation>No download for this session</translation>
    </message>
</context>
<context>
    <name>SettingsAboutPage</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Recorder version %1</source>
        <translation>Recorder version %1</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Automatic updates</source>
        <translation>Automatic updates</translation>
    </message>
    <message>
        <source>Check for new versions regularly and let you know as soon as one is ready.</source>
        <translation>Check for new versions regularly and let you know as soon as one is ready.</translation>
    </message>
    <message>
        <source>Open source licenses</source>
        <translation>Open source licenses</translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Show Logs</source>
        <translation>Show Logs</translation>
    </message>
    <message>
        <source>Share Database</source>
        <translation>Share Database</translation>
    </message>
    <message>
        <source>The diagnostic log could not be opened, so Zavro keeps no log during this run and there are no diagnostics to save. Restart Zavro to try again; if this stays, check the free space on the disk and that the log folder can be written.</source>
        <translation>The diagnostic log could not be opened, so Zavro keeps no log during this run and there are no diagnostics to save. Restart Zavro to try again; if this stays, check the free space on the disk and that the log folder can be written.</translation>
    </message>
    <message>
        <source>The database copy could not be saved.</source>
        <translation>The database copy could not be saved.</translation>
    </message>
    <message>
        <source>Copy saved: %1</source>
        <translation>Copy saved: %1</translation>
    </message>
    <message>
        <source>Saves a copy without sign-in data to a folder of your choice.</source>
        <translation>Saves a copy without sign-in data to a folder of your choice.</translation>
    </message>
</context>
<context>
    <name>SettingsAppearancePage</name>
    <message>
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>SettingsDataPage</name>
    <message>
        <source>Data usage</source>
        <translation>Data usage</translation>
    </message>
    <message>
        <source>Playback on mobile data</source>
        <translation>Playback on mobile data</translation>
    </message>
    <message>
        <source>Watch videos and livestreams without Wi-Fi. Uses mobile data.</source>
        <translation>Watch videos and livestreams without Wi-Fi. Uses mobile data.</translation>
    </message>
    <message>
        <source>Downloads on mobile data</source>
        <translation>Downloads on mobile data</translation>
    </message>
    <message>
        <source>Download recordings without Wi-Fi. Can use a lot of mobile data.</source>
        <translation>Download recordings without Wi-Fi. Can use a lot of mobile data.</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Auto-download</source>
        <translation>Auto-download</translation>
    </message>
    <message>
        <source>Pull new recordings onto your device. Otherwise they stream from the cloud on demand.</source>
        <translation>Pull new recordings onto your device. Otherwise they stream from the cloud on demand.</translation>
    </message>
</context>
<context>
    <name>SettingsFeaturesPage</name>
    <message>
        <source>Features</source>
        <translation>Features</translation>
    </message>
    <message>
        <source>Session statistics</source>
        <translation>Session statistics</translation>
    </message>
    <message>
        <source>Tactics boards</source>
        <translation>Tactics boards</translation>
    </message>
    <message>
        <source>Presentation</source>
        <translation>Presentation</translation>
    </message>
    <message>
        <source>Intercom</source>
        <translation>Intercom</translation>
    </message>
    <message>
        <source>New video architecture</source>
        <translation>New video architecture</translation>
    </message>
    <message>
        <source>Shows how often each tag was used.</source>
        <translation>Shows how often each tag was used.</translation>
    </message>
    <message>
        <source>Whiteboard with draggable tokens on a pitch.</source>
        <translation>Whiteboard with draggable tokens on a pitch.</translation>
    </message>
    <message>
        <source>Mirrors the video to a second display.</source>
        <translation>Mirrors the video to a second display.</translation>
    </message>
    <message>
        <source>Voice channels over the box Wi-Fi, tied to a session.</source>
        <translation>Voice channels over the box Wi-Fi, tied to a session.</translation>
    </message>
    <message>
        <source>Internal dual operation for robust per-segment playback.</source>
        <translation>Internal dual operation for robust per-segment playback.</translation>
    </message>
    <message>
        <source>In a session</source>
        <translation>In a session</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Team</translation>
    </message>
    <message>
        <source>Personal</source>
        <translation>Personal</translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Switch off what you don&apos;t need — disabled features disappear from the app entirely. This device only.</source>
        <translation>Switch off what you don&apos;t need — disabled features disappear from the app entirely. This device only.</translation>
    </message>
    <message>
        <source>Experimental</source>
        <translation>Experimental</translation>
    </message>
    <message>
        <source>Reset to defaults</source>
        <translation>Reset to defaults</translation>
    </message>
</context>
<context>
    <name>SettingsNotificationsPage</name>
    <message>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>In-app notifications</source>
        <translation>In-app notifications</translation>
    </message>
    <message>
        <source>Show scene and sync events as notifications</source>
        <translation>Show scene and sync events as notifications</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Data usage</source>
        <translation>Data usage</translation>
    </message>
    <message>
        <source>Mobile data and auto-download</source>
        <translation>Mobile data and auto-download</translation>
    </message>
    <message>
        <source>Features</source>
        <translation>Features</translation>
    </message>
    <message>
        <source>Hide features you don&apos;t need</source>
        <translation>Hide features you don&apos;t need</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>Manage teams</source>
        <translation>Manage teams</translation>
    </message>
    <message numerus="yes">
        <source>%n hidden</source>
        <translation>
            <numerusform>%n hidden</numerusform>
            <numerusform>%n hidden</numerusform>
        </translation>
    </message>
    <message>
        <source>Local storage</source>
        <translation>Local storage</translation>
    </message>
    <message>
        <source>Manage downloaded recordings and free up space.</source>
        <translation>Manage downloaded recordings and free up space.</translation>
    </message>
    <message>
        <source>More</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Legal documents</source>
        <translation>Legal documents</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version, diagnostics and more</source>
        <translation>Version, diagnostics and more</translation>
    </message>
</context>
<context>
    <name>SettingsScaffold</name>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>SetupDirectInput</name>
    <message>
        <source>Welcome to Zavro!</source>
        <translation>Welcome to Zavro!</translation>
    </message>
    <message>
        <source>Your Zavro box was found and needs setup. Assign a name, an admin email, and a password.</source>
        <translation>Your Zavro box was found and needs setup. Assign a name, an admin email, and a password.</translation>
    </message>
    <message>
        <source>Zavro box name</source>
        <translation>Zavro box name</translation>
    </message>
    <message>
        <source>e.g. Main Pitch</source>
        <translation>e.g. Main Pitch</translation>
    </message>
    <message>
        <source>Admin email (for password reset)</source>
        <translation>Admin email (for password reset)</translation>
    </message>
    <message>
        <source>Admin password</source>
        <translation>Admin password</translation>
    </message>
    <message>
        <source>Set up</source>
        <translation>Set up</translation>
    </message>
</context>
<context>
    <name>SetupOrgLink</name>
    <message>
        <source>Zavro box set up successfully!</source>
        <translation>Zavro box set up successfully!</translation>
    </message>
    <message>
        <source>Your link code:</source>
        <translation>Your link code:</translation>
    </message>
    <message>
        <source>Enter this code in the Zavro web app to link the box with your organization.</source>
        <translation>Enter this code in the Zavro web app to link the box with your organization.</translation>
    </message>
    <message>
        <source>Confirm link</source>
        <translation>Confirm link</translation>
    </message>
</context>
<context>
    <name>SetupResult</name>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SetupRouterPassword</name>
    <message>
        <source>Router password</source>
        <translation>Router password</translation>
    </message>
    <message>
        <source>Enter the admin password of the GL.iNet travel router. It is kept in this computer&apos;s key store.</source>
        <translation>Enter the admin password of the GL.iNet travel router. It is kept in this computer&apos;s key store.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>SetupSelectOrgs</name>
    <message>
        <source>Connect teams</source>
        <translation>Connect teams</translation>
    </message>
    <message>
        <source>Pick the teams allowed to use this Zavro box. You can change this any time later.</source>
        <translation>Pick the teams allowed to use this Zavro box. You can change this any time later.</translation>
    </message>
    <message>
        <source>Connect box</source>
        <translation>Connect box</translation>
    </message>
    <message>
        <source>Use a code instead</source>
        <translation>Use a code instead</translation>
    </message>
</context>
<context>
    <name>SetupWifiPassword</name>
    <message>
        <source>Enter wifi password</source>
        <translation>Enter wifi password</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Pick another network</source>
        <translation>Pick another network</translation>
    </message>
</context>
<context>
    <name>SetupWifiPicker</name>
    <message>
        <source>Excellent</source>
        <translation>Excellent</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Fair</translation>
    </message>
    <message>
        <source>Weak</source>
        <translation>Weak</translation>
    </message>
    <message>
        <source>Choose wifi network</source>
        <translation>Choose wifi network</translation>
    </message>
</context>
<context>
    <name>ShareLandingPage</name>
    <message>
        <source>Shared with you</source>
        <translation>Shared with you</translation>
    </message>
    <message>
        <source>Opening link…</source>
        <translation>Opening link…</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>Back to home</translation>
    </message>
</context>
<context>
    <name>SharePanel</name>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Release to the team</source>
        <translation>Release to the team</translation>
    </message>
    <message>
        <source>Release team video</source>
        <translation>Release team video</translation>
    </message>
    <message>
        <source>Players can see the scenes in this collection. Anything you add later becomes visible immediately.</source>
        <translation>Players can see the scenes in this collection. Anything you add later becomes visible immediately.</translation>
    </message>
    <message>
        <source>With audio</source>
        <translation>With audio</translation>
    </message>
</context>
<context>
    <name>SpeedButton</name>
    <message>
        <source>Playback speed</source>
        <translation>Playback speed</translation>
    </message>
</context>
<context>
    <name>SplashRescuePage</name>
    <message>
        <source>Device storage full</source>
        <translation>Device storage full</translation>
    </message>
    <message>
        <source>Zavro could not start. Free up some space to get the app running again.</source>
        <translation>Zavro could not start. Free up some space to get the app running again.</translation>
    </message>
    <message>
        <source>Disk ran out of space during initialization.</source>
        <translation>Disk ran out of space during initialization.</translation>
    </message>
    <message>
        <source>Not enough free space available at startup.</source>
        <translation>Not enough free space available at startup.</translation>
    </message>
    <message>
        <source>Quit Zavro and relaunch the app when you&apos;re done.</source>
        <translation>Quit Zavro and relaunch the app when you&apos;re done.</translation>
    </message>
</context>
<context>
    <name>StartRecordingDialog</name>
    <message>
        <source>Recording can&apos;t start because the session has been deleted.</source>
        <translation>Recording can&apos;t start because the session has been deleted.</translation>
    </message>
    <message>
        <source>This camera is currently recording in another session.</source>
        <translation>This camera is currently recording in another session.</translation>
    </message>
    <message>
        <source>You are not allowed to start recordings in this session.</source>
        <translation>You are not allowed to start recordings in this session.</translation>
    </message>
    <message>
        <source>Could not start the recording. Please try again.</source>
        <translation>Could not start the recording. Please try again.</translation>
    </message>
    <message>
        <source>Other recording</source>
        <translation>Other recording</translation>
    </message>
    <message>
        <source>Zavro Box is not connected.</source>
        <translation>Zavro Box is not connected.</translation>
    </message>
    <message>
        <source>Connect to the Box&apos;s WiFi to start recording.</source>
        <translation>Connect to the Box&apos;s WiFi to start recording.</translation>
    </message>
    <message>
        <source>No cameras available for recording.</source>
        <translation>No cameras available for recording.</translation>
    </message>
    <message>
        <source>Available (%1)</source>
        <translation>Available (%1)</translation>
    </message>
    <message>
        <source>All cameras are currently recording.</source>
        <translation>All cameras are currently recording.</translation>
    </message>
    <message>
        <source>Loading camera preview …</source>
        <translation>Loading camera preview …</translation>
    </message>
    <message>
        <source>Start Recording</source>
        <translation>Start Recording</translation>
    </message>
    <message>
        <source>Busy (%1)</source>
        <translation>Busy (%1)</translation>
    </message>
    <message>
        <source>Session: “%1”</source>
        <translation>Session: “%1”</translation>
    </message>
    <message>
        <source>Since %1</source>
        <translation>Since %1</translation>
    </message>
    <message>
        <source>Open session</source>
        <translation>Open session</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Stop recording “%1”?</source>
        <translation>Stop recording “%1”?</translation>
    </message>
    <message>
        <source>The recording has been running since %1. Stopping finalises the segments and queues them for upload.</source>
        <translation>The recording has been running since %1. Stopping finalises the segments and queues them for upload.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>Failed to stop the recording.</source>
        <translation>Failed to stop the recording.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>StartupFailurePage</name>
    <message>
        <source>Zavro could not start</source>
        <translation>Zavro could not start</translation>
    </message>
    <message>
        <source>The local database is damaged or unreadable</source>
        <translation>The local database is damaged or unreadable</translation>
    </message>
    <message>
        <source>Zavro cannot write to its data folder</source>
        <translation>Zavro cannot write to its data folder</translation>
    </message>
    <message>
        <source>Zavro keeps your sessions, tags and settings in a database on this computer. That file cannot be read, so Zavro cannot start. You can move the damaged database aside and start with a fresh one: what is stored in the cloud is synced again, and the damaged file stays in the profile folder for support.</source>
        <translation>Zavro keeps your sessions, tags and settings in a database on this computer. That file cannot be read, so Zavro cannot start. You can move the damaged database aside and start with a fresh one: what is stored in the cloud is synced again, and the damaged file stays in the profile folder for support.</translation>
    </message>
    <message>
        <source>Zavro saves its data in the profile folder, but nothing can be written there. Check that the folder exists, that your user may write to it and that the disk is not read-only, then start Zavro again.</source>
        <translation>Zavro saves its data in the profile folder, but nothing can be written there. Check that the folder exists, that your user may write to it and that the disk is not read-only, then start Zavro again.</translation>
    </message>
    <message>
        <source>An unexpected error stopped the start. Copy the details and send them to support; the log in the profile folder names the reason.</source>
        <translation>An unexpected error stopped the start. Copy the details and send them to support; the log in the profile folder names the reason.</translation>
    </message>
    <message>
        <source>The damaged database was moved to %1. Start Zavro again to begin with a fresh database.</source>
        <translation>The damaged database was moved to %1. Start Zavro again to begin with a fresh database.</translation>
    </message>
    <message>
        <source>The database could not be moved aside: %1</source>
        <translation>The database could not be moved aside: %1</translation>
    </message>
    <message>
        <source>The details are on the clipboard.</source>
        <translation>The details are on the clipboard.</translation>
    </message>
    <message>
        <source>Profile folder</source>
        <translation>Profile folder</translation>
    </message>
    <message>
        <source>Copy details</source>
        <translation>Copy details</translation>
    </message>
    <message>
        <source>Move the damaged database aside and start fresh</source>
        <translation>Move the damaged database aside and start fresh</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>The local database comes from a newer version of Zavro</source>
        <translation>The local database comes from a newer version of Zavro</translation>
    </message>
    <message>
        <source>A newer version of Zavro has used this profile, and this version cannot read its database. Install the newer version to carry on; the database stays as it is.</source>
        <translation>A newer version of Zavro has used this profile, and this version cannot read its database. Install the newer version to carry on; the database stays as it is.</translation>
    </message>
    <message>
        <source>Zavro already runs on this profile but does not answer</source>
        <translation>Zavro already runs on this profile but does not answer</translation>
    </message>
    <message>
        <source>The profile&apos;s lock file is not a file</source>
        <translation>The profile&apos;s lock file is not a file</translation>
    </message>
    <message>
        <source>Another Zavro holds this profile and did not come forward when asked. Quit it, or end its process if it hangs, then start Zavro again. If no other Zavro runs, delete the file zavro.lock in the profile folder and start again.</source>
        <translation>Another Zavro holds this profile and did not come forward when asked. Quit it, or end its process if it hangs, then start Zavro again. If no other Zavro runs, delete the file zavro.lock in the profile folder and start again.</translation>
    </message>
    <message>
        <source>Zavro marks the profile it runs on with the file zavro.lock in the profile folder. A link or a folder stands in its place, and Zavro does not follow it. Delete zavro.lock in the profile folder below, then start Zavro again.</source>
        <translation>Zavro marks the profile it runs on with the file zavro.lock in the profile folder. A link or a folder stands in its place, and Zavro does not follow it. Delete zavro.lock in the profile folder below, then start Zavro again.</translation>
    </message>
</context>
<context>
    <name>StatsPanel</name>
    <message>
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
</context>
<context>
    <name>StorageBudgetNotices</name>
    <message>
        <source>Zavro storage is running low: %1 left. Clean up before the next match.</source>
        <translation>Zavro storage is running low: %1 left. Clean up before the next match.</translation>
    </message>
    <message>
        <source>Only %1 of Zavro storage remains. The next match download may stop.</source>
        <translation>Only %1 of Zavro storage remains. The next match download may stop.</translation>
    </message>
    <message>
        <source>Zavro&apos;s storage limit is reached — auto-downloads are paused.</source>
        <translation>Zavro&apos;s storage limit is reached — auto-downloads are paused.</translation>
    </message>
    <message>
        <source>Open storage</source>
        <translation>Open storage</translation>
    </message>
</context>
<context>
    <name>StorageBudgetSection</name>
    <message>
        <source>Storage</source>
        <translation>Storage</translation>
    </message>
    <message>
        <source>Checking storage…</source>
        <translation>Checking storage…</translation>
    </message>
    <message>
        <source>%1 of %2 used</source>
        <translation>%1 of %2 used</translation>
    </message>
    <message>
        <source>%1 used</source>
        <translation>%1 used</translation>
    </message>
    <message>
        <source>You&apos;re over the limit — clean up sessions or raise the cap.</source>
        <translation>You&apos;re over the limit — clean up sessions or raise the cap.</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Cache</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Logs</translation>
    </message>
    <message>
        <source>Free on device: %1</source>
        <translation>Free on device: %1</translation>
    </message>
    <message>
        <source>Free on device: unknown</source>
        <translation>Free on device: unknown</translation>
    </message>
    <message>
        <source>Storage limit</source>
        <translation>Storage limit</translation>
    </message>
    <message>
        <source>At least 2 GB</source>
        <translation>At least 2 GB</translation>
    </message>
    <message>
        <source>When limit is reached</source>
        <translation>When limit is reached</translation>
    </message>
    <message>
        <source>Ask me</source>
        <translation>Ask me</translation>
    </message>
    <message>
        <source>Auto-delete oldest sessions</source>
        <translation>Auto-delete oldest sessions</translation>
    </message>
</context>
<context>
    <name>StorageBudgetSheet</name>
    <message>
        <source>Storage full</source>
        <translation>Storage full</translation>
    </message>
    <message>
        <source>Cloud copies remain intact.</source>
        <translation>Cloud copies remain intact.</translation>
    </message>
    <message>
        <source>No locally removable sessions available. Raise the limit in Settings.</source>
        <translation>No locally removable sessions available. Raise the limit in Settings.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete selection &amp; download</source>
        <translation>Delete selection &amp; download</translation>
    </message>
</context>
<context>
    <name>StorageConfirmDialog</name>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>StoragePage</name>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Local storage</source>
        <translation>Local storage</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>No recordings stored locally</source>
        <translation>No recordings stored locally</translation>
    </message>
    <message numerus="yes">
        <source>%n recording(s)</source>
        <translation>
            <numerusform>%n recording</numerusform>
            <numerusform>%n recordings</numerusform>
        </translation>
    </message>
    <message>
        <source>No attributed recordings — but %1 of orphaned data in the cache. Tap &quot;Delete all&quot; to reclaim space.</source>
        <translation>No attributed recordings — but %1 of orphaned data in the cache. Tap &quot;Delete all&quot; to reclaim space.</translation>
    </message>
    <message>
        <source>No local recordings.
Mark a session for download or enable auto-download.</source>
        <translation>No local recordings.
Mark a session for download or enable auto-download.</translation>
    </message>
    <message>
        <source>%1 of orphaned data without session attribution. Cleared by &quot;Delete all&quot;.</source>
        <translation>%1 of orphaned data without session attribution. Cleared by &quot;Delete all&quot;.</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>Delete recording?</source>
        <translation>Delete recording?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; and %2 of local data will be deleted. If the recording is still on the recorder or in the cloud it can be re-downloaded later.</source>
        <translation>&quot;%1&quot; and %2 of local data will be deleted. If the recording is still on the recorder or in the cloud it can be re-downloaded later.</translation>
    </message>
    <message>
        <source>Delete all local recordings?</source>
        <translation>Delete all local recordings?</translation>
    </message>
    <message>
        <source>Delete permanently</source>
        <translation>Delete permanently</translation>
    </message>
    <message numerus="yes">
        <source>%n recording(s) totaling %1 will be deleted. Recordings still available elsewhere can be re-downloaded — recordings only on an unreachable recorder will no longer play.</source>
        <translation>
            <numerusform>%n recording totaling %1 will be deleted. Recordings still available elsewhere can be re-downloaded — recordings only on an unreachable recorder will no longer play.</numerusform>
            <numerusform>%n recordings totaling %1 will be deleted. Recordings still available elsewhere can be re-downloaded — recordings only on an unreachable recorder will no longer play.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SyncNotices</name>
    <message>
        <source>Zavro Box is not syncing</source>
        <translation>Zavro Box is not syncing</translation>
    </message>
    <message>
        <source>The Zavro Box refuses to sync with this device. Your changes stay on the device and are transferred once the box accepts them or you are online.</source>
        <translation>The Zavro Box refuses to sync with this device. Your changes stay on the device and are transferred once the box accepts them or you are online.</translation>
    </message>
    <message>
        <source>Sync with the server is paused</source>
        <translation>Sync with the server is paused</translation>
    </message>
    <message>
        <source>Zavro could not load all data from the server and will try again automatically. Your changes stay saved on this device and are transferred later.</source>
        <translation>Zavro could not load all data from the server and will try again automatically. Your changes stay saved on this device and are transferred later.</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) are saved on this device. The device clock was ahead, so they will be transferred a little later. Nothing is lost.</source>
        <translation>
            <numerusform>%n change is saved on this device. The device clock was ahead, so they will be transferred a little later. Nothing is lost.</numerusform>
            <numerusform>%n changes are saved on this device. The device clock was ahead, so they will be transferred a little later. Nothing is lost.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) are saved on this device. The device clock was ahead, so they will be transferred in about %1 min. Nothing is lost.</source>
        <translation>
            <numerusform>%n change is saved on this device. The device clock was ahead, so they will be transferred in about %1 min. Nothing is lost.</numerusform>
            <numerusform>%n changes are saved on this device. The device clock was ahead, so they will be transferred in about %1 min. Nothing is lost.</numerusform>
        </translation>
    </message>
    <message>
        <source>Changes are waiting for clock alignment</source>
        <translation>Changes are waiting for clock alignment</translation>
    </message>
    <message>
        <source>No permission to tag</source>
        <translation>No permission to tag</translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s) were not transferred and are only stored on this device. You can discard them in the scene menu.</source>
        <translation>
            <numerusform>%n scene was not transferred and is only stored on this device. You can discard them in the scene menu.</numerusform>
            <numerusform>%n scenes were not transferred and are only stored on this device. You can discard them in the scene menu.</numerusform>
        </translation>
    </message>
    <message>
        <source>No permission – changes not transferred</source>
        <translation>No permission – changes not transferred</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) were not transferred and are only stored on this device. They are lost when you sign out.</source>
        <translation>
            <numerusform>%n change was not transferred and is only stored on this device. They are lost when you sign out.</numerusform>
            <numerusform>%n changes were not transferred and are only stored on this device. They are lost when you sign out.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TacticsBackgroundSheet</name>
    <message>
        <source>Background</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>No background</source>
        <translation>No background</translation>
    </message>
</context>
<context>
    <name>TacticsBoardCanvas</name>
    <message>
        <source>Tactics boards could not be loaded.</source>
        <translation>Tactics boards could not be loaded.</translation>
    </message>
    <message>
        <source>New board</source>
        <translation>New board</translation>
    </message>
    <message>
        <source>Board</source>
        <translation>Board</translation>
    </message>
    <message>
        <source>Board menu</source>
        <translation>Board menu</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Away</source>
        <translation>Away</translation>
    </message>
    <message>
        <source>Ball</source>
        <translation>Ball</translation>
    </message>
    <message>
        <source>Reset view</source>
        <translation>Reset view</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>No boards yet</source>
        <translation>No boards yet</translation>
    </message>
    <message>
        <source>Select a board</source>
        <translation>Select a board</translation>
    </message>
    <message>
        <source>No boards are set up for this team yet. The club configures them at %1.</source>
        <translation>No boards are set up for this team yet. The club configures them at %1.</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>Rename board</source>
        <translation>Rename board</translation>
    </message>
    <message>
        <source>Unlink scene</source>
        <translation>Unlink scene</translation>
    </message>
    <message>
        <source>Delete board</source>
        <translation>Delete board</translation>
    </message>
</context>
<context>
    <name>TacticsFigureEditSheet</name>
    <message>
        <source>Label</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Remove figure</source>
        <translation>Remove figure</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>TacticsRenameDialog</name>
    <message>
        <source>Rename board</source>
        <translation>Rename board</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>TagDefinitionEditSheet</name>
    <message>
        <source>Edit tag</source>
        <translation>Edit tag</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>No category</source>
        <translation>No category</translation>
    </message>
    <message>
        <source>Count in statistics</source>
        <translation>Count in statistics</translation>
    </message>
    <message>
        <source>The tag appears in the session statistics menu with its usage count.</source>
        <translation>The tag appears in the session statistics menu with its usage count.</translation>
    </message>
    <message>
        <source>Show in scene list</source>
        <translation>Show in scene list</translation>
    </message>
    <message>
        <source>Off: the scene is still created — it only appears in the list when you filter for this tag. Whether it counts towards stats is up to the switch above.</source>
        <translation>Off: the scene is still created — it only appears in the list when you filter for this tag. Whether it counts towards stats is up to the switch above.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Delete tag</source>
        <translation>Delete tag</translation>
    </message>
    <message>
        <source>The tag &quot;%1&quot; will be deleted. Existing scene markers will be kept.</source>
        <translation>The tag &quot;%1&quot; will be deleted. Existing scene markers will be kept.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TagManagementPage</name>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>No tags yet</source>
        <translation>No tags yet</translation>
    </message>
    <message>
        <source>Create a category to</source>
        <translation>Create a category to</translation>
    </message>
    <message>
        <source>structure your tags.</source>
        <translation>structure your tags.</translation>
    </message>
    <message>
        <source>Uncategorized</source>
        <translation>Uncategorized</translation>
    </message>
    <message>
        <source>New category</source>
        <translation>New category</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Private</translation>
    </message>
    <message>
        <source>Change color</source>
        <translation>Change color</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Tag name…</source>
        <translation>Tag name…</translation>
    </message>
    <message>
        <source>Choose color</source>
        <translation>Choose color</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Delete category</source>
        <translation>Delete category</translation>
    </message>
    <message>
        <source>The category &quot;%1&quot; will be deleted. All associated tags will be kept but lose their category.</source>
        <translation>The category &quot;%1&quot; will be deleted. All associated tags will be kept but lose their category.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>TagSelectionBoard</name>
    <message>
        <source>Hidden from scene list</source>
        <translation>Hidden from scene list</translation>
    </message>
</context>
<context>
    <name>TaggingFocusChangeButton</name>
    <message>
        <source>Change focus</source>
        <translation>Change focus</translation>
    </message>
</context>
<context>
    <name>TaggingFocusChipRow</name>
    <message>
        <source>+%1 hidden</source>
        <translation>+%1 hidden</translation>
    </message>
    <message>
        <source>All categories</source>
        <translation>All categories</translation>
    </message>
</context>
<context>
    <name>TaggingFocusSheet</name>
    <message>
        <source>My tagging focus</source>
        <translation>My tagging focus</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Pick the categories you want to tag. The others are only hidden – tags already assigned stay untouched.</source>
        <translation>Pick the categories you want to tag. The others are only hidden – tags already assigned stay untouched.</translation>
    </message>
</context>
<context>
    <name>TaggingScreenHost</name>
    <message>
        <source>Live tagging</source>
        <translation>Live tagging</translation>
    </message>
    <message>
        <source>Live tagging is not available in this version.</source>
        <translation>Live tagging is not available in this version.</translation>
    </message>
</context>
<context>
    <name>UplinkForgetDialog</name>
    <message>
        <source>Are you sure?</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>Do you really want to delete &apos;%1&apos;?</source>
        <translation>Do you really want to delete &apos;%1&apos;?</translation>
    </message>
    <message>
        <source>The Zavro box is currently connected to this network — it may lose its internet connection.</source>
        <translation>The Zavro box is currently connected to this network — it may lose its internet connection.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>UplinkNetworkTile</name>
    <message>
        <source>Signal: %1</source>
        <translation>Signal: %1</translation>
    </message>
    <message>
        <source>Excellent</source>
        <translation>Excellent</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Fair</translation>
    </message>
    <message>
        <source>Weak</source>
        <translation>Weak</translation>
    </message>
    <message>
        <source>Remove network</source>
        <translation>Remove network</translation>
    </message>
</context>
<context>
    <name>UplinkPasswordPrompt</name>
    <message>
        <source>Connect to &quot;%1&quot;</source>
        <translation>Connect to &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Pick another network</source>
        <translation>Pick another network</translation>
    </message>
</context>
<context>
    <name>UplinkWifiSection</name>
    <message>
        <source>Connection to the Zavro box failed: no_recorder_session</source>
        <translation>Connection to the Zavro box failed: no_recorder_session</translation>
    </message>
    <message>
        <source>Connection failed: %1</source>
        <translation>Connection failed: %1</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Internet connection</source>
        <translation>Internet connection</translation>
    </message>
    <message>
        <source>Choose the wifi network the Zavro box should connect to.</source>
        <translation>Choose the wifi network the Zavro box should connect to.</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>Wifi</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Known networks</source>
        <translation>Known networks</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Other networks</source>
        <translation>Other networks</translation>
    </message>
    <message>
        <source>Searching for networks …</source>
        <translation>Searching for networks …</translation>
    </message>
    <message>
        <source>Network scan failed</source>
        <translation>Network scan failed</translation>
    </message>
    <message>
        <source>No other networks found</source>
        <translation>No other networks found</translation>
    </message>
</context>
<context>
    <name>UserMenu</name>
    <message>
        <source>My profile</source>
        <translation>My profile</translation>
    </message>
    <message>
        <source>Sign in with account</source>
        <translation>Sign in with account</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>Collections</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Logout</translation>
    </message>
</context>
<context>
    <name>VoiceChannelsPanel</name>
    <message>
        <source>Intercom</source>
        <translation>Intercom</translation>
    </message>
    <message>
        <source>Zavro Box WiFi only · headphones recommended</source>
        <translation>Zavro Box WiFi only · headphones recommended</translation>
    </message>
    <message>
        <source>Loading channels…</source>
        <translation>Loading channels…</translation>
    </message>
    <message>
        <source>Could not load channels</source>
        <translation>Could not load channels</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>empty</translation>
    </message>
    <message>
        <source>1 in channel</source>
        <translation>1 in channel</translation>
    </message>
    <message numerus="yes">
        <source>%n in channel</source>
        <translation>
            <numerusform>%n in channel</numerusform>
            <numerusform>%n in channel</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is speaking…</source>
        <translation>%1 is speaking…</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Create channel</source>
        <translation>Create channel</translation>
    </message>
    <message>
        <source>New channel</source>
        <translation>New channel</translation>
    </message>
    <message>
        <source>Channel name</source>
        <translation>Channel name</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>VoicePanel</name>
    <message>
        <source>Intercom</source>
        <translation>Intercom</translation>
    </message>
    <message>
        <source>You are in a voice channel of this session. Hold the intercom button to talk.</source>
        <translation>You are in a voice channel of this session. Hold the intercom button to talk.</translation>
    </message>
    <message>
        <source>The voice channels of this session are not available on this device yet.</source>
        <translation>The voice channels of this session are not available on this device yet.</translation>
    </message>
</context>
<context>
    <name>WhatsNewDialog</name>
    <message>
        <source>New in Zavro %1</source>
        <translation>New in Zavro %1</translation>
    </message>
    <message>
        <source>Let’s go</source>
        <translation>Let’s go</translation>
    </message>
</context>
<context>
    <name>WireOutdatedGate</name>
    <message>
        <source>App update required</source>
        <translation>App update required</translation>
    </message>
    <message>
        <source>This version of Zavro can no longer talk to the server. Please update the app so your data keeps syncing.</source>
        <translation>This version of Zavro can no longer talk to the server. Please update the app so your data keeps syncing.</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
</context>
<context>
    <name>WorkspaceRoute</name>
    <message>
        <source>Unknown container: %1</source>
        <translation>Unknown container: %1</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>The link does not name a session, collection or scene list that Zavro can open. It may be incomplete, or the content was removed. Open it again from the team page.</source>
        <translation>The link does not name a session, collection or scene list that Zavro can open. It may be incomplete, or the content was removed. Open it again from the team page.</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>Back to home</translation>
    </message>
</context>
<context>
    <name>ZavroSeekBar</name>
    <message>
        <source>Let the seek bar hide</source>
        <translation>Let the seek bar hide</translation>
    </message>
    <message>
        <source>Keep the seek bar shown</source>
        <translation>Keep the seek bar shown</translation>
    </message>
    <message>
        <source>Hide scene markers</source>
        <translation>Hide scene markers</translation>
    </message>
    <message>
        <source>Show scene markers</source>
        <translation>Show scene markers</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
</context>
<context>
    <name>zavro::AcceptOpponentShareCubit</name>
    <message>
        <source>Not enough storage in this team.</source>
        <translation>Not enough storage in this team.</translation>
    </message>
    <message>
        <source>Different sport — link without taking over the events.</source>
        <translation>Different sport — link without taking over the events.</translation>
    </message>
    <message>
        <source>This game is already linked.</source>
        <translation>This game is already linked.</translation>
    </message>
    <message>
        <source>Couldn&apos;t link the game. Please try again.</source>
        <translation>Couldn&apos;t link the game. Please try again.</translation>
    </message>
    <message>
        <source>Estimated storage</source>
        <translation>Estimated storage</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
</context>
<context>
    <name>zavro::AccountSheetCubit</name>
    <message>
        <source>The changes stay stored for %1. Sign in with that account to upload them.</source>
        <translation>The changes stay stored for %1. Sign in with that account to upload them.</translation>
    </message>
</context>
<context>
    <name>zavro::BoxAutoUpdateCubit</name>
    <message>
        <source>Could not save update setting.</source>
        <translation>Could not save update setting.</translation>
    </message>
    <message>
        <source>Could not start the update.</source>
        <translation>Could not start the update.</translation>
    </message>
</context>
<context>
    <name>zavro::BoxPageController</name>
    <message>
        <source>Could not exclude recording.</source>
        <translation>Could not exclude recording.</translation>
    </message>
    <message>
        <source>Recording deleted from the box. It stays available in the cloud.</source>
        <translation>Recording deleted from the box. It stays available in the cloud.</translation>
    </message>
    <message>
        <source>Recording deleted.</source>
        <translation>Recording deleted.</translation>
    </message>
    <message>
        <source>This recording is still running. Stop it first.</source>
        <translation>This recording is still running. Stop it first.</translation>
    </message>
    <message>
        <source>Could not delete the recording.</source>
        <translation>Could not delete the recording.</translation>
    </message>
</context>
<context>
    <name>zavro::BoxSettingsCubit</name>
    <message>
        <source>Saved</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>Could not save upload setting.</source>
        <translation>Could not save upload setting.</translation>
    </message>
    <message>
        <source>Password changed — please log in again.</source>
        <translation>Password changed — please log in again.</translation>
    </message>
</context>
<context>
    <name>zavro::CollectionListCubit</name>
    <message>
        <source>Error loading</source>
        <translation>Error loading</translation>
    </message>
    <message>
        <source>Added to collection</source>
        <translation>Added to collection</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Collection not found</source>
        <translation>Collection not found</translation>
    </message>
</context>
<context>
    <name>zavro::ContainerMenuController</name>
    <message>
        <source>Download diagnostics copied to the clipboard</source>
        <translation>Download diagnostics copied to the clipboard</translation>
    </message>
</context>
<context>
    <name>zavro::ContainerReleaseController</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Video release withdrawn</source>
        <translation>Video release withdrawn</translation>
    </message>
    <message>
        <source>Released: the players can now watch the whole match.</source>
        <translation>Released: the players can now watch the whole match.</translation>
    </message>
    <message>
        <source>Audio disabled for players</source>
        <translation>Audio disabled for players</translation>
    </message>
    <message>
        <source>Audio enabled for players</source>
        <translation>Audio enabled for players</translation>
    </message>
    <message>
        <source>Dynamic collections cannot be released.</source>
        <translation>Dynamic collections cannot be released.</translation>
    </message>
    <message>
        <source>Release withdrawn</source>
        <translation>Release withdrawn</translation>
    </message>
    <message>
        <source>Players can see the scenes in this collection. Anything you add later becomes visible immediately.</source>
        <translation>Players can see the scenes in this collection. Anything you add later becomes visible immediately.</translation>
    </message>
</context>
<context>
    <name>zavro::ContainerSceneList</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Inbox</translation>
    </message>
    <message>
        <source>My scenes</source>
        <translation>My scenes</translation>
    </message>
    <message>
        <source>Shared session</source>
        <translation>Shared session</translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s)</source>
        <translation>
            <numerusform>%n scene</numerusform>
            <numerusform>%n scenes</numerusform>
        </translation>
    </message>
    <message>
        <source>From %1</source>
        <translation>From %1</translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation>Scenes</translation>
    </message>
</context>
<context>
    <name>zavro::ContainerStatsCubit</name>
    <message>
        <source>No category</source>
        <translation>No category</translation>
    </message>
    <message>
        <source>Statistics could not be loaded.</source>
        <translation>Statistics could not be loaded.</translation>
    </message>
    <message>
        <source>No tag has been used in this session yet.</source>
        <translation>No tag has been used in this session yet.</translation>
    </message>
    <message>
        <source>No tags enabled for statistics. You can turn them on in tag management.</source>
        <translation>No tags enabled for statistics. You can turn them on in tag management.</translation>
    </message>
    <message numerus="yes">
        <source>%n more tag(s) not marked as countable.</source>
        <translation>
            <numerusform>One more tag is not marked as countable.</numerusform>
            <numerusform>%n more tags are not marked as countable.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zavro::DebugUnlockDetector</name>
    <message numerus="yes">
        <source>%n more taps until diagnostic mode</source>
        <translation>
            <numerusform>%n more taps until diagnostic mode</numerusform>
            <numerusform>%n more taps until diagnostic mode</numerusform>
        </translation>
    </message>
    <message>
        <source>Diagnostic mode enabled</source>
        <translation>Diagnostic mode enabled</translation>
    </message>
    <message>
        <source>Diagnostic mode disabled</source>
        <translation>Diagnostic mode disabled</translation>
    </message>
</context>
<context>
    <name>zavro::DownloadProgressParts</name>
    <message>
        <source>%1/%2 min</source>
        <translation>%1/%2 min</translation>
    </message>
</context>
<context>
    <name>zavro::ForgotPasswordCubit</name>
    <message>
        <source>Please enter your email address.</source>
        <translation>Please enter your email address.</translation>
    </message>
    <message>
        <source>That doesn&apos;t look like a valid email address.</source>
        <translation>That doesn&apos;t look like a valid email address.</translation>
    </message>
    <message>
        <source>You&apos;ve requested several reset emails recently. Wait a few minutes and try again.</source>
        <translation>You&apos;ve requested several reset emails recently. Wait a few minutes and try again.</translation>
    </message>
    <message>
        <source>The account service is unavailable right now. Please try again in a moment.</source>
        <translation>The account service is unavailable right now. Please try again in a moment.</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>Something went wrong. Please try again.</translation>
    </message>
</context>
<context>
    <name>zavro::HandballCockpitModel</name>
    <message>
        <source>Shot</source>
        <translation>Shot</translation>
    </message>
    <message>
        <source>Tech. error</source>
        <translation>Tech. error</translation>
    </message>
    <message>
        <source>2-min</source>
        <translation>2-min</translation>
    </message>
    <message>
        <source>Throw-off</source>
        <translation>Throw-off</translation>
    </message>
    <message>
        <source>Half-time</source>
        <translation>Half-time</translation>
    </message>
    <message>
        <source>Game end</source>
        <translation>Game end</translation>
    </message>
</context>
<context>
    <name>zavro::InviteCodeForm</name>
    <message>
        <source>The code is 8 characters long (letters and digits).</source>
        <translation>The code is 8 characters long (letters and digits).</translation>
    </message>
    <message>
        <source>We could not reach the server. Check your connection and try again.</source>
        <translation>We could not reach the server. Check your connection and try again.</translation>
    </message>
    <message>
        <source>This invitation link has expired or was revoked. Ask your coach for a new one.</source>
        <translation>This invitation link has expired or was revoked. Ask your coach for a new one.</translation>
    </message>
</context>
<context>
    <name>zavro::LegalDocumentCubit</name>
    <message>
        <source>As of: %1</source>
        <translation>As of: %1</translation>
    </message>
</context>
<context>
    <name>zavro::LiveTaggingPageController</name>
    <message>
        <source>Tagging no longer allowed</source>
        <translation>Tagging no longer allowed</translation>
    </message>
    <message>
        <source>You can no longer tag in this team. Live tagging was closed, scenes you already captured are kept.</source>
        <translation>You can no longer tag in this team. Live tagging was closed, scenes you already captured are kept.</translation>
    </message>
</context>
<context>
    <name>zavro::MatchSetupLauncher</name>
    <message>
        <source>Bench</source>
        <translation>Bench</translation>
    </message>
</context>
<context>
    <name>zavro::MediaMenuController</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Videos of this session will be uploaded again.</source>
        <translation>Videos of this session will be uploaded again.</translation>
    </message>
    <message>
        <source>Videos of this session will not be uploaded.</source>
        <translation>Videos of this session will not be uploaded.</translation>
    </message>
</context>
<context>
    <name>zavro::OperatorControlBarModel</name>
    <message>
        <source>%1 recorded</source>
        <translation>%1 recorded</translation>
    </message>
</context>
<context>
    <name>zavro::OperatorControlSheetModel</name>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Team</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>zavro::ParallelVideoSwitcherController</name>
    <message>
        <source>Moment unavailable</source>
        <translation>Moment unavailable</translation>
    </message>
    <message>
        <source>Playback on mobile data disabled</source>
        <translation>Playback on mobile data disabled</translation>
    </message>
</context>
<context>
    <name>zavro::PresentationMenuController</name>
    <message>
        <source>Not available</source>
        <translation>Not available</translation>
    </message>
    <message>
        <source>External display detected</source>
        <translation>External display detected</translation>
    </message>
    <message>
        <source>Presentation running</source>
        <translation>Presentation running</translation>
    </message>
    <message>
        <source>External display ready</source>
        <translation>External display ready</translation>
    </message>
    <message>
        <source>No external display</source>
        <translation>No external display</translation>
    </message>
    <message>
        <source>Presentation is not available on this device.</source>
        <translation>Presentation is not available on this device.</translation>
    </message>
    <message>
        <source>Connect a second display.</source>
        <translation>Connect a second display.</translation>
    </message>
    <message>
        <source>%1 · %2 × %3</source>
        <translation>%1 · %2 × %3</translation>
    </message>
    <message>
        <source>This display is mirroring another display. Configure it as an extended display in the system display settings to start the presentation.</source>
        <translation>This display is mirroring another display. Configure it as an extended display in the system display settings to start the presentation.</translation>
    </message>
    <message>
        <source>Stop presentation</source>
        <translation>Stop presentation</translation>
    </message>
    <message>
        <source>Present</source>
        <translation>Present</translation>
    </message>
    <message>
        <source>Presentation could not be started.</source>
        <translation>Presentation could not be started.</translation>
    </message>
</context>
<context>
    <name>zavro::RecorderSetupBloc</name>
    <message>
        <source>The password must not begin or end with a space.</source>
        <translation>The password must not begin or end with a space.</translation>
    </message>
</context>
<context>
    <name>zavro::RecorderStorageCubit</name>
    <message>
        <source>Success! Your recorder is now connected.</source>
        <translation>Success! Your recorder is now connected.</translation>
    </message>
</context>
<context>
    <name>zavro::RecordingDisruptionBanners</name>
    <message>
        <source>Wrong camera credentials</source>
        <translation>Wrong camera credentials</translation>
    </message>
    <message>
        <source>Camera unreachable</source>
        <translation>Camera unreachable</translation>
    </message>
    <message>
        <source>Unstable connection</source>
        <translation>Unstable connection</translation>
    </message>
    <message>
        <source>Camera stream frozen</source>
        <translation>Camera stream frozen</translation>
    </message>
    <message>
        <source>Storage full</source>
        <translation>Storage full</translation>
    </message>
    <message>
        <source>Internal error</source>
        <translation>Internal error</translation>
    </message>
    <message>
        <source>Lost connection to camera</source>
        <translation>Lost connection to camera</translation>
    </message>
    <message>
        <source>Recording aborted — %1</source>
        <translation>Recording aborted — %1</translation>
    </message>
    <message>
        <source>Lost connection to camera — retrying now</source>
        <translation>Lost connection to camera — retrying now</translation>
    </message>
    <message>
        <source>Lost connection to camera — retrying in %1s (%2/%3)</source>
        <translation>Lost connection to camera — retrying in %1s (%2/%3)</translation>
    </message>
    <message>
        <source>Recording can&apos;t start because the session has been deleted.</source>
        <translation>Recording can&apos;t start because the session has been deleted.</translation>
    </message>
    <message>
        <source>This camera is currently recording in another session.</source>
        <translation>This camera is currently recording in another session.</translation>
    </message>
    <message>
        <source>Could not start the recording. Please try again.</source>
        <translation>Could not start the recording. Please try again.</translation>
    </message>
    <message>
        <source>Failed to stop the recording.</source>
        <translation>Failed to stop the recording.</translation>
    </message>
</context>
<context>
    <name>zavro::RouterApWifiCubit</name>
    <message>
        <source>The wifi details could not be changed: %1</source>
        <translation>The wifi details could not be changed: %1</translation>
    </message>
</context>
<context>
    <name>zavro::RouterGuestWifiCubit</name>
    <message>
        <source>The guest WiFi code could not be refreshed.</source>
        <translation>The guest WiFi code could not be refreshed.</translation>
    </message>
    <message>
        <source>The guest WiFi code was refreshed.</source>
        <translation>The guest WiFi code was refreshed.</translation>
    </message>
    <message>
        <source>The refresh is taking longer than expected. The current code remains visible until the new one is active on the router.</source>
        <translation>The refresh is taking longer than expected. The current code remains visible until the new one is active on the router.</translation>
    </message>
</context>
<context>
    <name>zavro::SceneContainerPageController</name>
    <message>
        <source>Unsaved changes</source>
        <translation>Unsaved changes</translation>
    </message>
</context>
<context>
    <name>zavro::SceneMenuController</name>
    <message>
        <source>%1 of %2 scenes</source>
        <translation>%1 of %2 scenes</translation>
    </message>
    <message>
        <source>All %1 scenes only carry hidden tags.
Show them via the filter or the switch below.</source>
        <translation>All %1 scenes only carry hidden tags.
Show them via the filter or the switch below.</translation>
    </message>
    <message>
        <source>All %1 scenes hidden by filters.
Remove filters to show them.</source>
        <translation>All %1 scenes hidden by filters.
Remove filters to show them.</translation>
    </message>
    <message>
        <source>Focus active</source>
        <translation>Focus active</translation>
    </message>
    <message numerus="yes">
        <source>Focus active — %n scene(s) hidden</source>
        <translation>
            <numerusform>Focus active — 1 scene hidden</numerusform>
            <numerusform>Focus active — %n scenes hidden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zavro::ScenePreviewCubit</name>
    <message>
        <source>This scene is no longer available.</source>
        <translation>This scene is no longer available.</translation>
    </message>
    <message>
        <source>Lost connection. Please try again shortly.</source>
        <translation>Lost connection. Please try again shortly.</translation>
    </message>
    <message>
        <source>Could not load the scene.</source>
        <translation>Could not load the scene.</translation>
    </message>
</context>
<context>
    <name>zavro::SessionActionLabels</name>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Away</source>
        <translation>Away</translation>
    </message>
    <message>
        <source>Kick-off</source>
        <translation>Kick-off</translation>
    </message>
    <message>
        <source>Goal</source>
        <translation>Goal</translation>
    </message>
    <message>
        <source>Goal disallowed</source>
        <translation>Goal disallowed</translation>
    </message>
    <message>
        <source>Half-time</source>
        <translation>Half-time</translation>
    </message>
    <message>
        <source>Full time</source>
        <translation>Full time</translation>
    </message>
    <message>
        <source>Substitution</source>
        <translation>Substitution</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>Penalty scored</source>
        <translation>Penalty scored</translation>
    </message>
    <message>
        <source>Penalty missed</source>
        <translation>Penalty missed</translation>
    </message>
    <message>
        <source>Period start</source>
        <translation>Period start</translation>
    </message>
    <message>
        <source>Period end</source>
        <translation>Period end</translation>
    </message>
    <message>
        <source>Shot</source>
        <translation>Shot</translation>
    </message>
    <message>
        <source>Tech. error</source>
        <translation>Tech. error</translation>
    </message>
    <message>
        <source>2-min</source>
        <translation>2-min</translation>
    </message>
    <message>
        <source>Throw-off</source>
        <translation>Throw-off</translation>
    </message>
    <message>
        <source>Game end</source>
        <translation>Game end</translation>
    </message>
</context>
<context>
    <name>zavro::SessionContainerGate</name>
    <message>
        <source>This session has been deleted.</source>
        <translation>This session has been deleted.</translation>
    </message>
</context>
<context>
    <name>zavro::SessionDownloadDialogModel</name>
    <message>
        <source>An unknown error occurred</source>
        <translation>An unknown error occurred</translation>
    </message>
    <message>
        <source>Server and recorder not connected</source>
        <translation>Server and recorder not connected</translation>
    </message>
    <message>
        <source>Server not connected</source>
        <translation>Server not connected</translation>
    </message>
    <message>
        <source>Recorder not connected</source>
        <translation>Recorder not connected</translation>
    </message>
    <message>
        <source>Deleting...</source>
        <translation>Deleting...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>Checking local files…</source>
        <translation>Checking local files…</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>Paused — source unavailable</source>
        <translation>Paused — source unavailable</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>Complete up to the current recording state</source>
        <translation>Complete up to the current recording state</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>zavro::SessionEventModificationBloc</name>
    <message>
        <source>The scene could not be saved.</source>
        <translation>The scene could not be saved.</translation>
    </message>
    <message>
        <source>The change to the scene could not be saved.</source>
        <translation>The change to the scene could not be saved.</translation>
    </message>
    <message>
        <source>The event could not be deleted.</source>
        <translation>The event could not be deleted.</translation>
    </message>
</context>
<context>
    <name>zavro::SessionShareContentModel</name>
    <message>
        <source>Link copied</source>
        <translation>Link copied</translation>
    </message>
    <message>
        <source>Could not open sharing.</source>
        <translation>Could not open sharing.</translation>
    </message>
</context>
<context>
    <name>zavro::ShareCubit</name>
    <message>
        <source>Link copied</source>
        <translation>Link copied</translation>
    </message>
    <message>
        <source>Could not create link</source>
        <translation>Could not create link</translation>
    </message>
    <message>
        <source>The Zavro cloud did not activate it. Share again to get a new link.</source>
        <translation>The Zavro cloud did not activate it. Share again to get a new link.</translation>
    </message>
</context>
<context>
    <name>zavro::ShareLandingController</name>
    <message>
        <source>You don&apos;t have access to this scene. Ask the sender for an invitation.</source>
        <translation>You don&apos;t have access to this scene. Ask the sender for an invitation.</translation>
    </message>
    <message>
        <source>This link needs a newer version of the app. Please update Zavro.</source>
        <translation>This link needs a newer version of the app. Please update Zavro.</translation>
    </message>
    <message>
        <source>This link is incomplete or malformed.</source>
        <translation>This link is incomplete or malformed.</translation>
    </message>
    <message>
        <source>This session has already been claimed by a team.</source>
        <translation>This session has already been claimed by a team.</translation>
    </message>
    <message>
        <source>This link has expired or was revoked.</source>
        <translation>This link has expired or was revoked.</translation>
    </message>
</context>
<context>
    <name>zavro::SplashRescueCubit</name>
    <message>
        <source>Delete all videos</source>
        <translation>Delete all videos</translation>
    </message>
    <message>
        <source>Removes all downloaded videos. Cloud copies remain intact.</source>
        <translation>Removes all downloaded videos. Cloud copies remain intact.</translation>
    </message>
    <message>
        <source>Clear cache</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <source>Deletes the app&apos;s logs, error reports not yet sent and temporary player data.</source>
        <translation>Deletes the app&apos;s logs, error reports not yet sent and temporary player data.</translation>
    </message>
    <message>
        <source>Reset app completely</source>
        <translation>Reset app completely</translation>
    </message>
    <message>
        <source>You will lose all sessions and settings. Cloud data remains intact.</source>
        <translation>You will lose all sessions and settings. Cloud data remains intact.</translation>
    </message>
    <message>
        <source>Cleanup failed. Please try again.</source>
        <translation>Cleanup failed. Please try again.</translation>
    </message>
    <message>
        <source>%1 freed</source>
        <translation>%1 freed</translation>
    </message>
    <message>
        <source>Delete videos</source>
        <translation>Delete videos</translation>
    </message>
    <message>
        <source>Reset app</source>
        <translation>Reset app</translation>
    </message>
    <message>
        <source>Counting changes not yet synced…</source>
        <translation>Counting changes not yet synced…</translation>
    </message>
    <message>
        <source>All changes have been confirmed by the server.</source>
        <translation>All changes have been confirmed by the server.</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) have not been confirmed by the server yet and will be lost.</source>
        <translation>
            <numerusform>%n change has not been confirmed by the server yet and will be lost.</numerusform>
            <numerusform>%n changes have not been confirmed by the server yet and will be lost.</numerusform>
        </translation>
    </message>
    <message>
        <source>The number of changes the server has not confirmed yet could not be determined. Changes not yet synced will be lost.</source>
        <translation>The number of changes the server has not confirmed yet could not be determined. Changes not yet synced will be lost.</translation>
    </message>
</context>
<context>
    <name>zavro::StorageFullSheetModel</name>
    <message>
        <source>Zavro&apos;s limit is reached (%1 / %2). You still need %3. Which sessions should be deleted locally?</source>
        <translation>Zavro&apos;s limit is reached (%1 / %2). You still need %3. Which sessions should be deleted locally?</translation>
    </message>
    <message>
        <source>%1 selected — %2</source>
        <translation>%1 selected — %2</translation>
    </message>
</context>
<context>
    <name>zavro::SyncProgressIndicator</name>
    <message>
        <source>Downloading data from the server: %1 items</source>
        <translation>Downloading data from the server: %1 items</translation>
    </message>
    <message>
        <source>Saving %1 items on this device</source>
        <translation>Saving %1 items on this device</translation>
    </message>
    <message>
        <source>Applying recent changes: %1 of %2</source>
        <translation>Applying recent changes: %1 of %2</translation>
    </message>
    <message>
        <source>Loading teams …</source>
        <translation>Loading teams …</translation>
    </message>
</context>
<context>
    <name>zavro::TagManagementCubit</name>
    <message>
        <source>This category was not created: you can only read the tags here.</source>
        <translation>This category was not created: you can only read the tags here.</translation>
    </message>
</context>
<context>
    <name>zavro::UplinkWifiCubit</name>
    <message>
        <source>Connected to &quot;%1&quot;.</source>
        <translation>Connected to &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Couldn&apos;t remove: %1</source>
        <translation>Couldn&apos;t remove: %1</translation>
    </message>
    <message>
        <source>Removed &quot;%1&quot;</source>
        <translation>Removed &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Couldn&apos;t switch wifi: %1</source>
        <translation>Couldn&apos;t switch wifi: %1</translation>
    </message>
    <message>
        <source>Wifi is on, but the box hasn&apos;t connected yet. Pull down to refresh.</source>
        <translation>Wifi is on, but the box hasn&apos;t connected yet. Pull down to refresh.</translation>
    </message>
</context>
<context>
    <name>zavro::VoicePanelModel</name>
    <message>
        <source>Coach</source>
        <translation>Coach</translation>
    </message>
    <message>
        <source>Intercom active</source>
        <translation>Intercom active</translation>
    </message>
    <message>
        <source>Channel &quot;%1&quot; is open</source>
        <translation>Channel &quot;%1&quot; is open</translation>
    </message>
    <message>
        <source>Intercom</source>
        <translation>Intercom</translation>
    </message>
    <message>
        <source>Intercom is not available on this computer: the audio components %1 are missing.</source>
        <translation>Intercom is not available on this computer: the audio components %1 are missing.</translation>
    </message>
</context>
<context>
    <name>zavro::WhatsNewDialogModel</name>
    <message>
        <source>The link could not be opened.</source>
        <translation>The link could not be opened.</translation>
    </message>
    <message>
        <source>This link is not a web address and is not opened.</source>
        <translation>This link is not a web address and is not opened.</translation>
    </message>
</context>
<context>
    <name>zavro::WorkspacePageBuilder</name>
    <message>
        <source>The tactics board could not be saved.</source>
        <translation>The tactics board could not be saved.</translation>
    </message>
    <message>
        <source>The recording is still live. The local archive is being updated.</source>
        <translation>The recording is still live. The local archive is being updated.</translation>
    </message>
</context>
<context>
    <name>zavro::WorkspaceSessionHost</name>
    <message>
        <source>Imported events can&apos;t be deleted.</source>
        <translation>Imported events can&apos;t be deleted.</translation>
    </message>
</context>
<context>
    <name>zavro::ZavroVideoPlayerControlModel</name>
    <message>
        <source>x&#x2009;%1</source>
        <translation>x&#x2009;%1</translation>
    </message>
</context>
</TS>
