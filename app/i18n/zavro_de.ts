<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AcceptOpponentShareForm</name>
    <message>
        <source>Link game</source>
        <translation>Spiel verknüpfen</translation>
    </message>
    <message>
        <source>Your team</source>
        <translation>Deine Mannschaft</translation>
    </message>
    <message>
        <source>Target game</source>
        <translation>Ziel-Spiel</translation>
    </message>
    <message>
        <source>Suggested</source>
        <translation>Empfohlen</translation>
    </message>
    <message>
        <source>Create a new game</source>
        <translation>Neues Spiel anlegen</translation>
    </message>
    <message>
        <source>Take over events (after the match)</source>
        <translation>Ereignisse übernehmen (nach Spielende)</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Verknüpfen</translation>
    </message>
</context>
<context>
    <name>AcceptOpponentShareSheet</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>AccountSheet</name>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Sign up</source>
        <translation>Registrieren</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Password must be at least 8 characters</source>
        <translation>Passwort muss mindestens 8 Zeichen lang sein</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>Passwort anzeigen</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Passwort verbergen</translation>
    </message>
    <message>
        <source>I accept the %1 and %2.</source>
        <translation>Ich akzeptiere die %1 und %2.</translation>
    </message>
    <message>
        <source>Terms</source>
        <translation>AGB</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <source>Please accept terms and privacy policy</source>
        <translation>Bitte AGB und Datenschutz akzeptieren</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Passwort vergessen?</translation>
    </message>
    <message>
        <source>Name must be at least 2 characters</source>
        <translation>Name muss mindestens 2 Zeichen lang sein</translation>
    </message>
    <message>
        <source>Email required</source>
        <translation>E-Mail erforderlich</translation>
    </message>
    <message>
        <source>Email is invalid</source>
        <translation>E-Mail ungültig</translation>
    </message>
    <message>
        <source>Password needs at least 1 letter and 1 digit</source>
        <translation>Passwort braucht mindestens 1 Buchstaben und 1 Ziffer</translation>
    </message>
    <message>
        <source>Sign-up failed.</source>
        <translation>Registrierung fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Too many attempts. Please try again in a few minutes.</source>
        <translation>Zu viele Versuche. Bitte in ein paar Minuten erneut probieren.</translation>
    </message>
    <message>
        <source>This email is already registered. Switch to &quot;Sign in&quot;.</source>
        <translation>Diese E-Mail ist bereits vergeben. Wechsle zu „Anmelden“.</translation>
    </message>
    <message>
        <source>Account service unavailable. Please try again.</source>
        <translation>Account-Service nicht erreichbar. Bitte erneut versuchen.</translation>
    </message>
    <message>
        <source>Email or password is wrong</source>
        <translation>E-Mail oder Passwort falsch</translation>
    </message>
    <message>
        <source>Sign-in failed.</source>
        <translation>Anmeldung fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>ActiveVoicePanel</name>
    <message>
        <source>Connecting…</source>
        <translation>Verbinden…</translation>
    </message>
    <message>
        <source>CONNECTED</source>
        <translation>VERBUNDEN</translation>
    </message>
    <message>
        <source>Disconnected — reconnecting…</source>
        <translation>Verbindung getrennt — neu verbinden…</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Verlassen</translation>
    </message>
    <message>
        <source>%1 participants</source>
        <translation>%1 Teilnehmer</translation>
    </message>
    <message>
        <source>You</source>
        <translation>Du</translation>
    </message>
    <message>
        <source>speaking now</source>
        <translation>sprichst gerade</translation>
    </message>
    <message>
        <source>Listen only</source>
        <translation>Nur zuhören</translation>
    </message>
    <message>
        <source>%1 is speaking…</source>
        <translation>%1 spricht…</translation>
    </message>
    <message>
        <source>Microphone blocked — you can only listen</source>
        <translation>Mikrofon nicht erlaubt — du kannst nur zuhören</translation>
    </message>
    <message>
        <source>Open settings</source>
        <translation>Einstellungen öffnen</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Erlauben</translation>
    </message>
    <message>
        <source>Hands-free on — tap to stop</source>
        <translation>Dauersprechen aktiv — tippen zum Beenden</translation>
    </message>
    <message>
        <source>**Release** to mute · **swipe ↑** to lock</source>
        <translation>**Loslassen** = stumm · **↑ wischen** = Dauersprechen</translation>
    </message>
    <message>
        <source>Lower video</source>
        <translation>Video leiser</translation>
    </message>
</context>
<context>
    <name>AddToCollectionSheet</name>
    <message>
        <source>Add to collection</source>
        <translation>Zu Sammlung hinzufügen</translation>
    </message>
    <message>
        <source>New collection …</source>
        <translation>Neue Sammlung …</translation>
    </message>
    <message>
        <source>New collection</source>
        <translation>Neue Sammlung</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Create collection</source>
        <translation>Sammlung erstellen</translation>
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
        <translation>0.</translation>
    </message>
    <message>
        <source>1st</source>
        <comment>ordinal of a period</comment>
        <translation>1.</translation>
    </message>
    <message>
        <source>2nd</source>
        <comment>ordinal of a period</comment>
        <translation>2.</translation>
    </message>
    <message>
        <source>3rd</source>
        <comment>ordinal of a period</comment>
        <translation>3.</translation>
    </message>
    <message>
        <source>%1th</source>
        <comment>ordinal of a period</comment>
        <translation>%1.</translation>
    </message>
    <message>
        <source>Start of %1 Half</source>
        <translation>Beginn %1 Halbzeit</translation>
    </message>
    <message>
        <source>End of %1 Half</source>
        <translation>Ende %1 Halbzeit</translation>
    </message>
    <message>
        <source>This device keeps changes of %1 that were not uploaded yet.</source>
        <translation>Auf diesem Gerät liegen Änderungen von %1, die noch nicht hochgeladen wurden.</translation>
    </message>
    <message numerus="yes">
        <source>This device keeps %n change(s) of %1 that were not uploaded yet.</source>
        <translation>
            <numerusform>Auf diesem Gerät liegt %n Änderung von %1, die noch nicht hochgeladen wurde.</numerusform>
            <numerusform>Auf diesem Gerät liegen %n Änderungen von %1, die noch nicht hochgeladen wurden.</numerusform>
        </translation>
    </message>
    <message>
        <source>Sign in again to upload them.</source>
        <translation>Melde dich erneut an, damit sie hochgeladen werden.</translation>
    </message>
    <message>
        <source>They stay stored and are uploaded once %1 signs in again. To sign in with another account, they have to be deleted.</source>
        <translation>Sie bleiben gespeichert und werden hochgeladen, sobald sich %1 wieder anmeldet. Um dich mit einem anderen Konto anzumelden, müssen sie gelöscht werden.</translation>
    </message>
    <message>
        <source>The changes of %1 that were not uploaded will be deleted from this device for good. They cannot be restored.</source>
        <translation>Die nicht hochgeladenen Änderungen von %1 werden endgültig von diesem Gerät gelöscht. Sie lassen sich nicht wiederherstellen.</translation>
    </message>
    <message numerus="yes">
        <source>The %n change(s) of %1 that were not uploaded will be deleted from this device for good. They cannot be restored.</source>
        <translation>
            <numerusform>Die nicht hochgeladene Änderung von %1 wird endgültig von diesem Gerät gelöscht. Sie lässt sich nicht wiederherstellen.</numerusform>
            <numerusform>Die %n nicht hochgeladenen Änderungen von %1 werden endgültig von diesem Gerät gelöscht. Sie lassen sich nicht wiederherstellen.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 aus %2</translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s)</source>
        <translation>
            <numerusform>%n Szene</numerusform>
            <numerusform>%n Szenen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n game(s)</source>
        <comment>after from</comment>
        <translation>
            <numerusform>%n Spiel</numerusform>
            <numerusform>%n Spielen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AppMessageDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Beitreten</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>AppMessageDialogs</name>
    <message>
        <source>Are you sure?</source>
        <translation>Bist du sicher?</translation>
    </message>
    <message>
        <source>Do you really want to delete &apos;%1&apos;?</source>
        <translation>Möchtest du wirklich &apos;%1&apos; löschen?</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Aufnahme stoppen</translation>
    </message>
    <message>
        <source>Do you really want to stop the recording?</source>
        <translation>Möchtest du die Aufnahme wirklich stoppen?</translation>
    </message>
    <message>
        <source>Error on Launching URL</source>
        <translation>Fehler beim Öffnen einer URL</translation>
    </message>
    <message>
        <source>Could not launch URL %1.</source>
        <translation>Die URL %1 konnte nicht geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>AppNoticeCard</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>AppNoticeTexts</name>
    <message>
        <source>Session expired — please sign in again.</source>
        <translation>Sitzung abgelaufen — bitte erneut anmelden.</translation>
    </message>
    <message>
        <source>Session expired — changes that were not uploaded yet stay on this device. Sign in again to upload them.</source>
        <translation>Sitzung abgelaufen — nicht hochgeladene Änderungen bleiben auf diesem Gerät. Melde dich erneut an, um sie hochzuladen.</translation>
    </message>
    <message numerus="yes">
        <source>Session expired — %n change(s) that were not uploaded yet stay on this device. Sign in again to upload them.</source>
        <translation>
            <numerusform>Sitzung abgelaufen — %n nicht hochgeladene Änderung bleibt auf diesem Gerät. Melde dich erneut an, um sie hochzuladen.</numerusform>
            <numerusform>Sitzung abgelaufen — %n nicht hochgeladene Änderungen bleiben auf diesem Gerät. Melde dich erneut an, um sie hochzuladen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>Version %1 is ready to install.</source>
        <translation>Version %1 steht zur Installation bereit.</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Sign-in will not be kept</source>
        <translation>Anmeldung wird nicht gespeichert</translation>
    </message>
    <message>
        <source>This device has no keyring for sign-in data. You will need to sign in again each time Zavro starts.</source>
        <translation>Dieses Gerät hat keinen Schlüsselbund für Anmeldedaten. Du musst dich bei jedem Start von Zavro erneut anmelden.</translation>
    </message>
</context>
<context>
    <name>AppUpdateBanner</name>
    <message>
        <source>Update available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>Version %1 is ready to install.</source>
        <translation>Version %1 steht zur Installation bereit.</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
</context>
<context>
    <name>AppUpdateCheckDialog</name>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>Check failed</source>
        <translation>Suche fehlgeschlagen</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Alles aktuell</translation>
    </message>
    <message>
        <source>Checking for updates …</source>
        <translation>Suche nach Updates …</translation>
    </message>
    <message>
        <source>Version %1 is ready to install.</source>
        <translation>Version %1 steht zur Installation bereit.</translation>
    </message>
    <message>
        <source>We couldn&apos;t reach the update server. Check your internet connection and try again.</source>
        <translation>Wir konnten den Update-Server nicht erreichen. Prüfe deine Internetverbindung und versuch es noch einmal.</translation>
    </message>
    <message>
        <source>You&apos;re running Zavro %1 — the latest version.</source>
        <translation>Du nutzt Zavro %1 — das ist die neueste Version.</translation>
    </message>
    <message>
        <source>Zavro downloads the update itself, verifies its signature and restarts afterwards.</source>
        <translation>Zavro lädt das Update selbst, prüft die Signatur und startet danach neu.</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
</context>
<context>
    <name>AthletePickerSheet</name>
    <message>
        <source>No squad available for this team.</source>
        <translation>Für diese Mannschaft ist kein Kader verfügbar.</translation>
    </message>
    <message>
        <source>No player</source>
        <translation>Kein Spieler</translation>
    </message>
</context>
<context>
    <name>BoxAdminAuthController</name>
    <message>
        <source>Wrong password.</source>
        <translation>Falsches Passwort.</translation>
    </message>
    <message>
        <source>No email address stored on the recorder.</source>
        <translation>Keine E-Mail-Adresse auf dem Recorder hinterlegt.</translation>
    </message>
    <message>
        <source>Resetting password...</source>
        <translation>Passwort wird zurückgesetzt...</translation>
    </message>
    <message>
        <source>Please wait one minute before trying again.</source>
        <translation>Bitte warte eine Minute vor dem nächsten Reset-Versuch.</translation>
    </message>
    <message>
        <source>Reset failed. Is an email address stored?</source>
        <translation>Reset fehlgeschlagen. Ist eine E-Mail-Adresse hinterlegt?</translation>
    </message>
    <message>
        <source>Email could not be sent. Check your internet connection.</source>
        <translation>E-Mail konnte nicht versendet werden. Prüfe die Internetverbindung.</translation>
    </message>
    <message>
        <source>New password was sent to %1.</source>
        <translation>Neues Passwort wurde an %1 gesendet.</translation>
    </message>
    <message>
        <source>The box named a relay address this app does not trust. The email was not sent.</source>
        <translation>Die Box hat eine Relay-Adresse genannt, der die App nicht vertraut. Die E-Mail wurde nicht versendet.</translation>
    </message>
</context>
<context>
    <name>BoxAdminAuthDialog</name>
    <message>
        <source>Sign in to Zavro box</source>
        <translation>Zavro-Box anmelden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>This Zavro Box belongs to none of your organizations. The app does not sync your data with it and connects to your box as soon as it is reachable. Only sign in if you manage this box.</source>
        <translation>Diese Zavro Box gehört zu keiner deiner Organisationen. Die App synchronisiert eure Daten nicht mit ihr und verbindet sich mit eurer Box, sobald sie erreichbar ist. Melde dich nur an, wenn du diese Box verwaltest.</translation>
    </message>
    <message>
        <source>Enter admin password</source>
        <translation>Admin-Passwort eingeben</translation>
    </message>
    <message>
        <source>Enter your password to connect.</source>
        <translation>Gib dein Passwort ein, um dich zu verbinden.</translation>
    </message>
    <message>
        <source>Admin password</source>
        <translation>Admin-Passwort</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Einloggen</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Passwort vergessen?</translation>
    </message>
    <message>
        <source>Reset password?</source>
        <translation>Passwort zurücksetzen?</translation>
    </message>
    <message>
        <source>A new password will be generated and sent to %1. The current password remains valid until the new one is used to log in.</source>
        <translation>Ein neues Passwort wird generiert und an %1 gesendet. Das aktuelle Passwort bleibt gültig, bis das neue zum Login verwendet wird.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
</context>
<context>
    <name>BoxAppBar</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Zavro Box</source>
        <translation>Zavro Box</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Device Info</source>
        <translation>Geräte-Info</translation>
    </message>
</context>
<context>
    <name>BoxAutoUpdateSection</name>
    <message>
        <source>Software updates</source>
        <translation>Software-Updates</translation>
    </message>
    <message>
        <source>Automatic updates</source>
        <translation>Automatische Updates</translation>
    </message>
    <message>
        <source>When enabled, the Zavro Box installs new versions by itself. When disabled, it keeps checking and reports available updates here.</source>
        <translation>Wenn aktiviert, installiert die Zavro Box neue Versionen selbst. Wenn deaktiviert, prüft sie weiter und meldet verfügbare Updates hier.</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>Version %1 is available for this Zavro Box. The box restarts during installation.</source>
        <translation>Version %1 ist für diese Zavro Box verfügbar. Die Box startet während der Installation neu.</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Installing the update. The Zavro Box restarts during installation.</source>
        <translation>Update wird installiert. Die Zavro Box startet dabei neu.</translation>
    </message>
</context>
<context>
    <name>BoxCamerasMenu</name>
    <message>
        <source>This camera has been discovered but is not yet connected.</source>
        <translation>Diese Kamera wurde erkannt, ist aber noch nicht verbunden.</translation>
    </message>
    <message>
        <source>Authentication with this camera failed. Check its credentials.</source>
        <translation>Die Authentifizierung mit dieser Kamera ist fehlgeschlagen. Überprüfe die Zugangsdaten.</translation>
    </message>
    <message>
        <source>This camera is not reachable on the network.</source>
        <translation>Diese Kamera ist im Netzwerk nicht erreichbar.</translation>
    </message>
    <message>
        <source>No video stream was found for this camera.</source>
        <translation>Es wurde kein Videostream für diese Kamera gefunden.</translation>
    </message>
    <message>
        <source>The connection to this camera was refused.</source>
        <translation>Die Verbindung zu dieser Kamera wurde abgelehnt.</translation>
    </message>
    <message>
        <source>This camera is currently offline.</source>
        <translation>Diese Kamera ist derzeit offline.</translation>
    </message>
    <message>
        <source>An unknown error occurred with this camera.</source>
        <translation>Ein unbekannter Fehler ist bei dieser Kamera aufgetreten.</translation>
    </message>
    <message>
        <source>No cameras available</source>
        <translation>Keine Kameras verfügbar</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Other organization</source>
        <translation>Andere Organisation</translation>
    </message>
    <message>
        <source>Camera not shared</source>
        <translation>Kamera nicht freigegeben</translation>
    </message>
    <message>
        <source>This camera belongs to a different organization. Ask its owner for a share code — or have them release the camera in their admin portal.</source>
        <translation>Diese Kamera gehört einer anderen Organisation. Bitte einen Freigabe-Code beim Besitzer anfordern — oder der Besitzer gibt die Kamera in seinem Admin-Portal frei.</translation>
    </message>
    <message>
        <source>Camera not available</source>
        <translation>Kamera nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>BoxCompatibilityBanner</name>
    <message>
        <source>This app version is too old for your Zavro Box. Please update the app.</source>
        <translation>Diese App-Version ist zu alt für deine Zavro Box. Bitte aktualisiere die App.</translation>
    </message>
    <message>
        <source>Your Zavro Box is outdated and needs to update before the app can fully control it.</source>
        <translation>Deine Zavro Box ist veraltet und muss aktualisiert werden, damit die App sie voll steuern kann.</translation>
    </message>
    <message>
        <source>Update the app</source>
        <translation>App aktualisieren</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Update started — your Zavro Box is updating…</source>
        <translation>Update gestartet — deine Zavro Box aktualisiert sich…</translation>
    </message>
</context>
<context>
    <name>BoxConfirmDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>BoxDeviceInfoDialog</name>
    <message>
        <source>Device Info</source>
        <translation>Geräte-Info</translation>
    </message>
    <message>
        <source>Device ID</source>
        <translation>Geräte-ID</translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation>Software-Version</translation>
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
        <translation>Kameras</translation>
    </message>
    <message>
        <source>Recordings</source>
        <translation>Aufnahmen</translation>
    </message>
    <message>
        <source>Cloud storage</source>
        <translation>Cloud-Speicher</translation>
    </message>
    <message>
        <source>Organizations</source>
        <translation>Organisationen</translation>
    </message>
    <message>
        <source>Box settings</source>
        <translation>Box-Einstellungen</translation>
    </message>
    <message>
        <source>Not connected to Zavro Box</source>
        <translation>Nicht mit Zavro Box verbunden</translation>
    </message>
    <message>
        <source>To stop the recording, you need to be connected to the Zavro Box WiFi.</source>
        <translation>Um die Aufnahme zu stoppen, musst du mit dem WLAN der Zavro Box verbunden sein.</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Aufnahme stoppen</translation>
    </message>
    <message>
        <source>Do you really want to stop the recording?</source>
        <translation>Möchtest du die Aufnahme wirklich stoppen?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Exclude recording from upload?</source>
        <translation>Aufnahme nicht hochladen?</translation>
    </message>
    <message>
        <source>This recording will be excluded from cloud upload and kept only locally on the recorder.</source>
        <translation>Diese Aufnahme wird vom Cloud-Upload ausgeschlossen und bleibt nur lokal auf dem Recorder.</translation>
    </message>
    <message>
        <source>Delete everywhere?</source>
        <translation>Überall löschen?</translation>
    </message>
    <message>
        <source>Delete from the box?</source>
        <translation>Von der Box löschen?</translation>
    </message>
    <message>
        <source>The recording is deleted from the Zavro Box and from the cloud. This cannot be undone. Scenes of this session stay, but lose their video.</source>
        <translation>Die Aufnahme wird von der Zavro Box und aus der Cloud gelöscht. Das lässt sich nicht rückgängig machen. Szenen dieser Session bleiben bestehen, verlieren aber ihr Video.</translation>
    </message>
    <message>
        <source>The recording is removed from the Zavro Box. The cloud copy stays and remains playable.</source>
        <translation>Die Aufnahme wird von der Zavro Box entfernt. In der Cloud bleibt sie erhalten und weiter abspielbar.</translation>
    </message>
    <message>
        <source>This recording is not fully backed up to the cloud yet. It will be deleted for good — including the parts already uploaded, since they are not playable without the rest.</source>
        <translation>Die Aufnahme ist noch nicht vollständig in der Cloud gesichert. Sie wird unwiderruflich gelöscht — auch bereits hochgeladene Teile, weil sie ohne den Rest nicht abspielbar sind.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Sign out admin?</source>
        <translation>Admin abmelden?</translation>
    </message>
    <message>
        <source>You will lose access to box settings, recording control, and entity management. You need the admin password to sign in again.</source>
        <translation>Du verlierst den Zugriff auf Box-Einstellungen, Aufnahmesteuerung und Entity-Verwaltung. Zum erneuten Anmelden brauchst du das Admin-Passwort.</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Wifi settings</source>
        <translation>WLAN-Einstellungen</translation>
    </message>
</context>
<context>
    <name>BoxInputDetail</name>
    <message>
        <source>Remote control %1</source>
        <translation>Fernbedienung %1</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Einfach</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>Doppelt</translation>
    </message>
    <message>
        <source>Triple</source>
        <translation>Dreifach</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>Halten</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Bindings for</source>
        <translation>Belegung für</translation>
    </message>
    <message>
        <source>The box does not know any teams yet — pair it with an organization first.</source>
        <translation>Die Box kennt noch keine Mannschaften — verbinde sie zuerst mit einer Organisation.</translation>
    </message>
    <message>
        <source>The organization bindings act as the default for every team without its own.</source>
        <translation>Die Organisations-Belegung gilt als Standard für alle Mannschaften ohne eigene Belegung.</translation>
    </message>
    <message>
        <source>Change model</source>
        <translation>Modell ändern</translation>
    </message>
</context>
<context>
    <name>BoxInputDeviceCard</name>
    <message>
        <source>Remote control %1</source>
        <translation>Fernbedienung %1</translation>
    </message>
    <message>
        <source>unreachable</source>
        <translation>nicht erreichbar</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>verbunden</translation>
    </message>
    <message>
        <source>Bindings: </source>
        <translation>Belegungen: </translation>
    </message>
    <message>
        <source>No bindings</source>
        <translation>Keine Belegung</translation>
    </message>
    <message>
        <source>Not set up</source>
        <translation>Nicht eingerichtet</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Same remote on a different USB port? The box sees it as a new device there.</source>
        <translation>Gleiche Fernbedienung an einem anderen USB-Port? Die Box erkennt sie dort als neues Gerät.</translation>
    </message>
    <message>
        <source>Take over bindings from &quot;%1&quot;</source>
        <translation>Belegung von „%1&quot; übernehmen</translation>
    </message>
    <message>
        <source>Set up</source>
        <translation>Einrichten</translation>
    </message>
</context>
<context>
    <name>BoxInputPanel</name>
    <message>
        <source>Remote control</source>
        <translation>Fernbedienung</translation>
    </message>
    <message>
        <source>The model could not be assigned.</source>
        <translation>Das Modell konnte nicht zugeordnet werden.</translation>
    </message>
    <message>
        <source>This button never reports a hold — it always sends the same short pulse.</source>
        <translation>Diese Taste meldet kein Halten — sie sendet immer denselben kurzen Impuls.</translation>
    </message>
    <message>
        <source>The box does not know this action.</source>
        <translation>Die Box kennt diese Aktion nicht.</translation>
    </message>
    <message>
        <source>Binding could not be saved</source>
        <translation>Belegung konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Takeover failed</source>
        <translation>Übernahme fehlgeschlagen</translation>
    </message>
    <message>
        <source>Unplug the remote control first to remove it.</source>
        <translation>Zum Entfernen die Fernbedienung zuerst ausstecken.</translation>
    </message>
    <message>
        <source>Removing failed</source>
        <translation>Entfernen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Zavro Box unreachable</source>
        <translation>Zavro Box nicht erreichbar</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Now press a button on the %1.</source>
        <translation>Drück jetzt eine Taste auf der %1.</translation>
    </message>
    <message>
        <source>Waiting for a button press…</source>
        <translation>Warte auf Tastendruck…</translation>
    </message>
    <message>
        <source>Active bindings: </source>
        <translation>Aktive Belegung: </translation>
    </message>
    <message>
        <source>recording running</source>
        <translation>Aufnahme läuft</translation>
    </message>
    <message>
        <source>session live</source>
        <translation>Session live</translation>
    </message>
    <message>
        <source>last used</source>
        <translation>zuletzt genutzt</translation>
    </message>
    <message>
        <source>No remote control attached</source>
        <translation>Keine Fernbedienung angeschlossen</translation>
    </message>
    <message>
        <source>Plug a remote into the Zavro Box — it will show up here automatically.</source>
        <translation>Steck eine Fernbedienung an die Zavro Box — sie erscheint hier automatisch.</translation>
    </message>
    <message>
        <source>Set up remote control</source>
        <translation>Fernbedienung einrichten</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Your model is missing? Contact us — we will add it in an update.</source>
        <translation>Dein Modell ist nicht dabei? Melde dich bei uns — wir ergänzen es per Update.</translation>
    </message>
    <message>
        <source>Organization</source>
        <translation>Organisation</translation>
    </message>
    <message>
        <source>Teams</source>
        <translation>Mannschaften</translation>
    </message>
    <message>
        <source>Choose action</source>
        <translation>Aktion wählen</translation>
    </message>
    <message>
        <source>Remove binding</source>
        <translation>Belegung entfernen</translation>
    </message>
    <message>
        <source>This action takes effect immediately and does not ask.</source>
        <translation>Diese Aktion greift sofort und fragt nicht nach.</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Remove remote control?</source>
        <translation>Fernbedienung entfernen?</translation>
    </message>
    <message>
        <source>Bindings, model choice and name of &quot;%1&quot; will be deleted from the box.</source>
        <translation>Belegungen, Modellwahl und Name von „%1&quot; werden von der Box gelöscht.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>BoxInputParamsSheet</name>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Pre-roll</source>
        <translation>Vorlauf</translation>
    </message>
    <message>
        <source>Post-roll</source>
        <translation>Nachlauf</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Sichtbarkeit</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>Stern</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Öffentlich</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Mannschaft</translation>
    </message>
    <message>
        <source>Trainers only</source>
        <translation>Nur Trainer</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>No tags available</source>
        <translation>Keine Tags vorhanden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>BoxMainMenuRail</name>
    <message>
        <source>Recordings</source>
        <translation>Aufnahmen</translation>
    </message>
    <message>
        <source>Cloud storage</source>
        <translation>Cloud-Speicher</translation>
    </message>
    <message>
        <source>Organizations</source>
        <translation>Organisationen</translation>
    </message>
    <message>
        <source>Teams</source>
        <translation>Teams</translation>
    </message>
    <message>
        <source>Remote control</source>
        <translation>Fernbedienung</translation>
    </message>
    <message>
        <source>Box settings</source>
        <translation>Box-Einstellungen</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>Sign out admin</source>
        <translation>Admin abmelden</translation>
    </message>
    <message>
        <source>Log in as box admin</source>
        <translation>Als Box-Admin anmelden</translation>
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
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Current password</source>
        <translation>Aktuelles Passwort</translation>
    </message>
    <message>
        <source>New password (min. 4 characters)</source>
        <translation>Neues Passwort (mind. 4 Zeichen)</translation>
    </message>
    <message>
        <source>Repeat new password</source>
        <translation>Neues Passwort wiederholen</translation>
    </message>
    <message>
        <source>New password too short (min. 4 chars).</source>
        <translation>Neues Passwort zu kurz (min. 4 Zeichen).</translation>
    </message>
    <message>
        <source>Passwords do not match.</source>
        <translation>Die Passwörter stimmen nicht überein.</translation>
    </message>
    <message>
        <source>The new password must not begin or end with a space.</source>
        <translation>Das neue Passwort darf nicht mit einem Leerzeichen beginnen oder enden.</translation>
    </message>
    <message>
        <source>Not connected.</source>
        <translation>Nicht verbunden.</translation>
    </message>
    <message>
        <source>Current password is wrong.</source>
        <translation>Aktuelles Passwort falsch.</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Fehler: %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
</context>
<context>
    <name>BoxRecordingCard</name>
    <message>
        <source>Stop Recording</source>
        <translation>Aufnahme stoppen</translation>
    </message>
    <message>
        <source>Delete from cloud</source>
        <translation>Aus Cloud löschen</translation>
    </message>
    <message>
        <source>Do not upload</source>
        <translation>Nicht hochladen</translation>
    </message>
    <message>
        <source>Delete from box only</source>
        <translation>Nur von der Box löschen</translation>
    </message>
    <message>
        <source>Delete everywhere</source>
        <translation>Überall löschen</translation>
    </message>
</context>
<context>
    <name>BoxRecordingsMenu</name>
    <message>
        <source>No recordings available</source>
        <translation>Keine Aufnahmen verfügbar</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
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
        <translation>z.B. Hauptplatz</translation>
    </message>
    <message>
        <source>Admin email</source>
        <translation>Admin-E-Mail</translation>
    </message>
    <message>
        <source>Used for password resets.</source>
        <translation>Wird für Passwort-Reset genutzt.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cloud upload</source>
        <translation>Cloud-Upload</translation>
    </message>
    <message>
        <source>Upload recordings to the cloud</source>
        <translation>Aufnahmen in die Cloud hochladen</translation>
    </message>
    <message>
        <source>When enabled, new recordings are uploaded to the cloud. Existing recordings are not affected.</source>
        <translation>Wenn aktiviert, werden neue Aufnahmen in die Cloud hochgeladen. Bestehende Aufnahmen bleiben unberührt.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>All active admin tokens will be revoked — you need to log in again.</source>
        <translation>Alle aktiven Admin-Tokens werden dabei widerrufen — du musst dich neu anmelden.</translation>
    </message>
</context>
<context>
    <name>BoxStatusButton</name>
    <message>
        <source>Recorder connected</source>
        <translation>Recorder verbunden</translation>
    </message>
    <message>
        <source>Recorder connected — sign in as box admin</source>
        <translation>Recorder verbunden — als Box-Admin anmelden</translation>
    </message>
    <message>
        <source>Pro recorder – sign in</source>
        <translation>Pro-Recorder – Login</translation>
    </message>
    <message>
        <source>New Zavro box found — set up</source>
        <translation>Neue Zavro-Box gefunden — einrichten</translation>
    </message>
    <message>
        <source>Another club&apos;s Zavro Box — no sync, searching for your box</source>
        <translation>Fremde Zavro Box — kein Sync, suche eure Box</translation>
    </message>
    <message>
        <source>Zavro Box needs an update — sync paused, searching for another box</source>
        <translation>Zavro Box braucht ein Update — Sync pausiert, suche andere Box</translation>
    </message>
    <message>
        <source>No recorder on the network</source>
        <translation>Kein Recorder im Netzwerk</translation>
    </message>
    <message>
        <source>Searching for recorder…</source>
        <translation>Suche nach Recorder…</translation>
    </message>
</context>
<context>
    <name>BoxTeamsPanel</name>
    <message>
        <source>Create</source>
        <translation>Anlegen</translation>
    </message>
    <message>
        <source>No clubs</source>
        <translation>Keine Vereine</translation>
    </message>
    <message>
        <source>Create your first club to record sessions.</source>
        <translation>Lege deinen ersten Verein an, um Sessions aufnehmen zu können.</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>No sessions.</source>
        <translation>Keine Sessions.</translation>
    </message>
    <message>
        <source>Create new club</source>
        <translation>Neuen Verein anlegen</translation>
    </message>
    <message>
        <source>Edit club</source>
        <translation>Verein bearbeiten</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>e.g. FC Sample</source>
        <translation>z.B. FC Musterstadt</translation>
    </message>
    <message>
        <source>Short name (optional)</source>
        <translation>Kurzname (optional)</translation>
    </message>
    <message>
        <source>e.g. FCS</source>
        <translation>z.B. FCM</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Delete club?</source>
        <translation>Verein löschen?</translation>
    </message>
    <message>
        <source>Do you really want to delete &quot;%1&quot;?</source>
        <translation>Möchtest du „%1&quot; wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>BoxVideoContent</name>
    <message>
        <source>Not connected to Zavro Box</source>
        <translation>Nicht mit Zavro Box verbunden</translation>
    </message>
    <message>
        <source>No cameras available</source>
        <translation>Keine Kameras verfügbar</translation>
    </message>
    <message>
        <source>Select a camera or recording</source>
        <translation>Kamera oder Aufnahme auswählen</translation>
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
        <translation>Dynamisch</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Statisch</translation>
    </message>
</context>
<context>
    <name>CollectionListPage</name>
    <message>
        <source>Collections</source>
        <translation>Sammlungen</translation>
    </message>
    <message>
        <source>New collection</source>
        <translation>Neue Sammlung</translation>
    </message>
    <message>
        <source>No collections yet</source>
        <translation>Noch keine Sammlungen</translation>
    </message>
    <message>
        <source>Create static or dynamic
scene collections.</source>
        <translation>Erstelle statische oder dynamische
Szenen-Sammlungen.</translation>
    </message>
    <message>
        <source>Create collection</source>
        <translation>Sammlung erstellen</translation>
    </message>
    <message>
        <source>Dynamic</source>
        <translation>Dynamisch</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Statisch</translation>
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
        <translation>Kein Video ausgewählt.</translation>
    </message>
    <message>
        <source>Video playback is not available on this device.</source>
        <translation>Die Videowiedergabe ist auf diesem Gerät nicht verfügbar.</translation>
    </message>
    <message>
        <source>Scene playback could not be prepared</source>
        <translation>Die Szene konnte nicht zur Wiedergabe vorbereitet werden</translation>
    </message>
</context>
<context>
    <name>ContainerMenuRail</name>
    <message>
        <source>Hide menu</source>
        <translation>Menü ausblenden</translation>
    </message>
    <message>
        <source>Presentation</source>
        <translation>Präsentation</translation>
    </message>
    <message>
        <source>Present</source>
        <translation>Präsentieren</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Intercom</source>
        <translation>Funk</translation>
    </message>
    <message>
        <source>Tactics</source>
        <translation>Taktik</translation>
    </message>
</context>
<context>
    <name>CreateCollectionDialog</name>
    <message>
        <source>New collection</source>
        <translation>Neue Sammlung</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Statisch</translation>
    </message>
    <message>
        <source>Add scenes manually</source>
        <translation>Szenen manuell hinzufügen</translation>
    </message>
    <message>
        <source>Dynamic</source>
        <translation>Dynamisch</translation>
    </message>
    <message>
        <source>Automatically filtered by criteria</source>
        <translation>Automatisch nach Kriterien gefiltert</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Erstellen</translation>
    </message>
</context>
<context>
    <name>CurrentTimeCard</name>
    <message>
        <source>Current Time</source>
        <translation>Aktueller Zeitpunkt</translation>
    </message>
</context>
<context>
    <name>DesktopDiagnosticsSection</name>
    <message>
        <source>Diagnostics</source>
        <translation>Diagnose</translation>
    </message>
    <message>
        <source>Logs are saved automatically for up to 7 days, using at most 100 MB. Older logs may be removed earlier when the limit is reached.</source>
        <translation>Logs werden automatisch bis zu 7 Tage gespeichert und belegen höchstens 100 MB. Bei Erreichen der Grenze werden ältere Logs früher gelöscht.</translation>
    </message>
    <message>
        <source>Some logs could not be saved or read. You can try exporting the available files or opening the log folder.</source>
        <translation>Einige Logs konnten nicht gespeichert oder gelesen werden. Du kannst den Export vorhandener Dateien versuchen oder den Log-Ordner öffnen.</translation>
    </message>
    <message>
        <source>No saved logs yet.</source>
        <translation>Noch keine gespeicherten Logs.</translation>
    </message>
    <message>
        <source>%1 MB · %2 to %3 (UTC)</source>
        <translation>%1 MB · %2 bis %3 (UTC)</translation>
    </message>
    <message>
        <source>Save diagnostics…</source>
        <translation>Diagnose speichern…</translation>
    </message>
    <message>
        <source>Open log folder</source>
        <translation>Log-Ordner öffnen</translation>
    </message>
    <message>
        <source>Diagnostics saved: %1</source>
        <translation>Diagnose gespeichert: %1</translation>
    </message>
    <message>
        <source>The action could not be completed. Check the destination and available disk space.</source>
        <translation>Die Aktion konnte nicht abgeschlossen werden. Prüfe den Zielordner und den freien Speicherplatz.</translation>
    </message>
</context>
<context>
    <name>DiskNearFullDialog</name>
    <message>
        <source>Storage full</source>
        <translation>Speicher voll</translation>
    </message>
    <message>
        <source>Device storage is almost full. Use &quot;Clear storage&quot; or the system Settings to free space before downloading more videos.</source>
        <translation>Der Gerätespeicher ist fast voll. Räume mit der „Speicher leeren&quot;-Option oder über die System-Einstellungen auf, bevor du weitere Videos lädst.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>DisruptionBanner</name>
    <message>
        <source>Stop Recording</source>
        <translation>Aufnahme stoppen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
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
        <translation>Downloads löschen?</translation>
    </message>
    <message>
        <source>This will delete all downloaded files for this session.</source>
        <translation>Dadurch werden alle heruntergeladenen Dateien für diese Session gelöscht.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>DownloadPanelContent</name>
    <message>
        <source>Enable Downloads</source>
        <translation>Downloads aktivieren</translation>
    </message>
    <message>
        <source>Downloads on mobile data are disabled</source>
        <translation>Downloads über mobile Daten sind deaktiviert</translation>
    </message>
    <message>
        <source>Open data settings</source>
        <translation>Datennutzung öffnen</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Dateien löschen</translation>
    </message>
    <message>
        <source>Share download diagnostics</source>
        <translation>Download-Diagnose teilen</translation>
    </message>
</context>
<context>
    <name>EntityGridCard</name>
    <message>
        <source>Shared with me</source>
        <translation>Geteilt mit mir</translation>
    </message>
    <message>
        <source>no videos</source>
        <translation>keine Videos</translation>
    </message>
    <message>
        <source>1 video</source>
        <translation>1 Video</translation>
    </message>
    <message>
        <source>%1 videos</source>
        <translation>%1 Videos</translation>
    </message>
    <message>
        <source>My scenes</source>
        <translation>Meine Szenen</translation>
    </message>
</context>
<context>
    <name>EntityManagementCard</name>
    <message>
        <source>Cloud sync</source>
        <translation>Cloud-Sync</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
</context>
<context>
    <name>EntityManagementPage</name>
    <message>
        <source>Manage teams</source>
        <translation>Mannschaften verwalten</translation>
    </message>
    <message>
        <source>No teams stored yet. Connect to a box to get started.</source>
        <translation>Du hast noch keine Mannschaften gespeichert. Verbinde dich mit einer Box, um loszulegen.</translation>
    </message>
    <message>
        <source>Visible (%1)</source>
        <translation>Sichtbar (%1)</translation>
    </message>
    <message>
        <source>Hidden (%1)</source>
        <translation>Ausgeblendet (%1)</translation>
    </message>
</context>
<context>
    <name>EntityPage</name>
    <message>
        <source>Search sessions</source>
        <translation>Sessions durchsuchen</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Spiele</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>Sammlungen</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Geteilt</translation>
    </message>
    <message>
        <source>Open storage</source>
        <translation>Speicher öffnen</translation>
    </message>
    <message>
        <source>Auto-download paused — storage full. Tap to clean up.</source>
        <translation>Auto-Download pausiert — Speicher voll. Tippe zum Aufräumen.</translation>
    </message>
    <message>
        <source>No sessions match the filter</source>
        <translation>Keine Sessions für diesen Filter</translation>
    </message>
    <message>
        <source>No sessions yet</source>
        <translation>Noch keine Sessions</translation>
    </message>
    <message>
        <source>Change or clear the filter to see more sessions.</source>
        <translation>Ändere oder lösche den Filter, um mehr Sessions zu sehen.</translation>
    </message>
    <message>
        <source>Recorded sessions of this team appear here.</source>
        <translation>Aufgenommene Sessions dieser Mannschaft erscheinen hier.</translation>
    </message>
</context>
<context>
    <name>EventEditPanel</name>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Events cannot be edited yet.</source>
        <translation>Ereignisse können aktuell nicht bearbeitet werden.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Enter the name (optional)</source>
        <translation>Name eingeben (optional)</translation>
    </message>
</context>
<context>
    <name>FailureDialog</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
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
        <translation>Keine Details verfügbar</translation>
    </message>
    <message>
        <source>This scene is outside the known video timeline.</source>
        <translation>Diese Szene liegt außerhalb der bekannten Videozeit.</translation>
    </message>
    <message>
        <source>This scene has not been downloaded to this device.</source>
        <translation>Diese Szene wurde nicht auf dieses Gerät heruntergeladen.</translation>
    </message>
    <message>
        <source>The local copy ends at %1; the scene starts at %2.</source>
        <translation>Die lokale Kopie reicht bis %1; die Szene beginnt bei %2.</translation>
    </message>
    <message>
        <source>The recording is still live. The local archive is being updated.</source>
        <translation>Die Aufnahme läuft noch. Das lokale Archiv wird aktualisiert.</translation>
    </message>
    <message>
        <source>The local playlist is present, but required video segments are missing or damaged.</source>
        <translation>Die lokale Playlist ist vorhanden, aber benötigte Videosegmente fehlen oder sind beschädigt.</translation>
    </message>
    <message>
        <source>This download was created by an older app version and may be incomplete.</source>
        <translation>Dieser Download stammt aus einer älteren App-Version und ist möglicherweise unvollständig.</translation>
    </message>
    <message>
        <source>The Zavro Box is not reachable. The video cannot be loaded right now.</source>
        <translation>Die Zavro Box ist nicht erreichbar. Das Video kann gerade nicht geladen werden.</translation>
    </message>
    <message>
        <source>The Zavro Box is not reachable. The video is available up to %1.</source>
        <translation>Die Zavro Box ist nicht erreichbar. Das Video ist bis %1 verfügbar.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Stream isn&apos;t starting yet.</source>
        <translation>Stream startet noch nicht.</translation>
    </message>
    <message>
        <source>No connection — this video can&apos;t be loaded right now.</source>
        <translation>Keine Verbindung — das Video kann gerade nicht geladen werden.</translation>
    </message>
    <message>
        <source>This recording isn&apos;t reachable.</source>
        <translation>Diese Aufnahme ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>Box unreachable.</source>
        <translation>Zavro Box nicht erreichbar.</translation>
    </message>
    <message>
        <source>Unauthorized</source>
        <translation>Nicht autorisiert</translation>
    </message>
    <message>
        <source>The recording is being prepared – the download will start automatically.</source>
        <translation>Die Aufnahme wird vorbereitet – der Download startet automatisch.</translation>
    </message>
    <message>
        <source>Download unavailable: the Zavro Box cannot be reached and there is no cloud copy.</source>
        <translation>Kein Download möglich: Die Zavro Box ist nicht erreichbar und es liegt keine Cloud-Kopie vor.</translation>
    </message>
    <message>
        <source>Downloads on mobile data are disabled</source>
        <translation>Downloads über mobile Daten sind deaktiviert</translation>
    </message>
    <message>
        <source>Storage full</source>
        <translation>Speicher voll</translation>
    </message>
    <message>
        <source>This device cannot safely play 8K video.</source>
        <translation>Dieses Gerät kann 8K-Videos nicht sicher wiedergeben.</translation>
    </message>
    <message>
        <source>Video could not be opened</source>
        <translation>Video konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Error on decoding data</source>
        <translation>Fehler beim Dekodieren der Daten</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Conflict</source>
        <translation>Konflikt</translation>
    </message>
    <message>
        <source>Network Error</source>
        <translation>Netzwerkfehler</translation>
    </message>
    <message>
        <source>Wrong credentials</source>
        <translation>Falsche Anmeldeinformationen</translation>
    </message>
    <message>
        <source>Server error: %1 %2.</source>
        <translation>Server Fehler: %1 %2.</translation>
    </message>
    <message>
        <source>Not Found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>%1 is not available.</source>
        <translation>%1 ist nicht verfügbar</translation>
    </message>
    <message>
        <source>The local database cannot be opened.</source>
        <translation>Die lokale Datenbank kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Zavro starts the download by itself as soon as the box or the cloud answers. Check the connection in the meantime.</source>
        <translation>Zavro startet den Download von selbst, sobald die Box oder die Cloud antwortet. Prüfe bis dahin die Verbindung.</translation>
    </message>
    <message>
        <source>The Zavro Box did not answer. Check that this device is in the box&apos;s Wi-Fi and try again.</source>
        <translation>Die Zavro Box hat nicht geantwortet. Prüfe, ob dieses Gerät im WLAN der Box ist, und versuche es erneut.</translation>
    </message>
    <message>
        <source>The Zavro cloud could not be reached. Check the internet connection and try again.</source>
        <translation>Die Zavro Cloud ist nicht erreichbar. Prüfe die Internetverbindung und versuche es erneut.</translation>
    </message>
    <message>
        <source>The Zavro Box did not accept the sign-in. Sign in to the box as admin and try again.</source>
        <translation>Die Zavro Box hat die Anmeldung nicht angenommen. Melde dich als Box-Admin an und versuche es erneut.</translation>
    </message>
    <message>
        <source>Your sign-in has expired. Sign in again and try again.</source>
        <translation>Deine Anmeldung ist abgelaufen. Melde dich erneut an und versuche es noch einmal.</translation>
    </message>
    <message>
        <source>Only the box&apos;s admin may do this. Sign in to the box as admin.</source>
        <translation>Das darf nur der Admin der Box. Melde dich als Box-Admin an.</translation>
    </message>
    <message>
        <source>Your role in the team does not allow this. Ask a coach of the team.</source>
        <translation>Deine Rolle im Team erlaubt das nicht. Frag einen Trainer des Teams.</translation>
    </message>
    <message>
        <source>The Zavro Box has a problem right now. Try again in a few minutes.</source>
        <translation>Die Zavro Box hat gerade ein Problem. Versuche es in ein paar Minuten erneut.</translation>
    </message>
    <message>
        <source>The Zavro cloud has a problem right now. Try again in a few minutes.</source>
        <translation>Die Zavro Cloud hat gerade ein Problem. Versuche es in ein paar Minuten erneut.</translation>
    </message>
    <message>
        <source>It was changed in the meantime. Reload and try again.</source>
        <translation>Es wurde inzwischen geändert. Lade neu und versuche es erneut.</translation>
    </message>
    <message>
        <source>The Zavro Box no longer knows it. Reload the box&apos;s list and try again.</source>
        <translation>Die Zavro Box kennt es nicht mehr. Lade die Liste der Box neu und versuche es erneut.</translation>
    </message>
    <message>
        <source>It no longer exists in the Zavro cloud. Reload the page.</source>
        <translation>In der Zavro Cloud gibt es das nicht mehr. Lade die Seite neu.</translation>
    </message>
    <message>
        <source>Free space on the storage page and try again.</source>
        <translation>Gib auf der Speicherseite Platz frei und versuche es erneut.</translation>
    </message>
    <message>
        <source>Try again.</source>
        <translation>Versuche es erneut.</translation>
    </message>
    <message>
        <source>The recording could not be stopped.</source>
        <translation>Die Aufnahme konnte nicht gestoppt werden.</translation>
    </message>
    <message>
        <source>The Zavro Box no longer knows it; it may have ended already. Look at the box&apos;s recordings to see whether it still runs.</source>
        <translation>Die Zavro Box kennt sie nicht mehr; vielleicht ist sie schon beendet. Sieh in den Aufnahmen der Box nach, ob sie noch läuft.</translation>
    </message>
    <message>
        <source>The local database could not be read or written.</source>
        <translation>Die lokale Datenbank konnte nicht gelesen oder geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>FastRewindRegion</name>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n Sekunde</numerusform>
            <numerusform>%n Sekunden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ForgotPasswordSheet</name>
    <message>
        <source>Reset password</source>
        <translation>Passwort zurücksetzen</translation>
    </message>
    <message>
        <source>Enter your email address. If we have an account on file, we&apos;ll send you a link to choose a new password.</source>
        <translation>Gib deine E-Mail-Adresse ein. Falls bei uns ein Account dazu existiert, schicken wir dir gleich einen Link zum Setzen eines neuen Passworts.</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Send reset link</source>
        <translation>Reset-Link senden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Check your inbox</source>
        <translation>Schau in dein Postfach</translation>
    </message>
    <message>
        <source>If we have your address on file, an email with a reset link is on its way to you.</source>
        <translation>Falls die Adresse bei uns hinterlegt ist, ist gerade eine E-Mail mit einem Reset-Link unterwegs zu dir.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>GuestJoinSheet</name>
    <message>
        <source>Connect live from the pitch</source>
        <translation>Live vom Platz verbinden</translation>
    </message>
    <message>
        <source>Scan the code from the opposing coach&apos;s app.</source>
        <translation>Scanne den Code aus der App des gegnerischen Trainers.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>This code comes from a newer version of Zavro. Please update the app.</source>
        <translation>Dieser Code stammt aus einer neueren Zavro-Version. Bitte aktualisiere die App.</translation>
    </message>
    <message>
        <source>The code could not be read.</source>
        <translation>Der Code konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Watch live</source>
        <translation>Live ansehen</translation>
    </message>
    <message>
        <source>Zavro connects you to the WiFi of the opposing Zavro Box. Your internet stays untouched.</source>
        <translation>Zavro verbindet dich mit dem WLAN der gegnerischen Zavro Box. Dein Internet bleibt davon unberührt.</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Verbinde…</translation>
    </message>
    <message>
        <source>Please connect manually</source>
        <translation>Bitte manuell verbinden</translation>
    </message>
    <message>
        <source>Open the WiFi settings and join this network. Zavro keeps looking for the box.</source>
        <translation>Öffne die WLAN-Einstellungen und verbinde dich mit diesem Netz. Zavro sucht weiter nach der Box.</translation>
    </message>
    <message>
        <source>WiFi</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>The code has expired — please scan again.</source>
        <translation>Der Code ist abgelaufen — bitte neu scannen.</translation>
    </message>
    <message>
        <source>Connected to the WiFi, but the box does not answer.</source>
        <translation>Mit dem WLAN verbunden, aber die Box antwortet nicht.</translation>
    </message>
</context>
<context>
    <name>GuestLiveTiles</name>
    <message>
        <source>Live from the pitch</source>
        <translation>Live vom Platz</translation>
    </message>
    <message>
        <source>Guest</source>
        <translation>Gast</translation>
    </message>
    <message>
        <source>Remove live connection</source>
        <translation>Live-Verbindung entfernen</translation>
    </message>
</context>
<context>
    <name>HandballActionPicker</name>
    <message>
        <source>Record shot · %1 %2</source>
        <translation>Wurf erfassen · %1 %2</translation>
    </message>
    <message>
        <source>Goal</source>
        <translation>Tor</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gehalten</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Daneben</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Pfosten</translation>
    </message>
    <message>
        <source>Tech. error</source>
        <translation>Techn. Fehler</translation>
    </message>
    <message>
        <source>2-min</source>
        <translation>2-Min</translation>
    </message>
</context>
<context>
    <name>HandballClockScorePanel</name>
    <message>
        <source>Switch possession</source>
        <translation>Ballbesitz wechseln</translation>
    </message>
</context>
<context>
    <name>HandballEventLog</name>
    <message>
        <source>Time</source>
        <translation>Spielzeit</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Spielstand</translation>
    </message>
</context>
<context>
    <name>HandballPlayerAnalysisSheet</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Goals</source>
        <translation>Tore</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>7 metre</source>
        <translation>7 Meter</translation>
    </message>
    <message>
        <source>1st wave</source>
        <translation>1. Welle</translation>
    </message>
    <message>
        <source>Missed shots</source>
        <translation>Fehlwürfe</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Tech. error</source>
        <translation>Techn. Fehler</translation>
    </message>
    <message>
        <source>Bad passes</source>
        <translation>Fehlpässe</translation>
    </message>
    <message>
        <source>Match data</source>
        <translation>Spieldaten</translation>
    </message>
    <message>
        <source>Attack efficiency</source>
        <translation>Angriffseffektivität</translation>
    </message>
    <message>
        <source>Shot efficiency</source>
        <translation>Wurfeffektivität</translation>
    </message>
    <message>
        <source>Defence efficiency</source>
        <translation>Abwehreffektivität</translation>
    </message>
    <message>
        <source>Action efficiency</source>
        <translation>Handlungseffektivität</translation>
    </message>
    <message>
        <source>Not enough data</source>
        <translation>Nicht genug Werte vorhanden</translation>
    </message>
    <message>
        <source>Goal</source>
        <translation>Tor</translation>
    </message>
    <message>
        <source>Missed shot</source>
        <translation>Fehlwurf</translation>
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
        <translation>Auswechseln · %1 %2 %3</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Sub in</source>
        <translation>Einwechseln</translation>
    </message>
</context>
<context>
    <name>HighlightNotices</name>
    <message>
        <source>Watch</source>
        <translation>Anschauen</translation>
    </message>
    <message>
        <source>🎯 You have been tagged in a new highlight</source>
        <translation>🎯 Du wurdest in einem neuen Highlight getaggt</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>New Zavro box found</source>
        <translation>Neue Zavro-Box gefunden</translation>
    </message>
    <message>
        <source>Set up your Zavro box now to get started.</source>
        <translation>Richte deine Zavro-Box jetzt ein, um loszulegen.</translation>
    </message>
    <message>
        <source>Set up now</source>
        <translation>Jetzt einrichten</translation>
    </message>
    <message>
        <source>Box found — admin login required</source>
        <translation>Box gefunden — Admin-Login benötigt</translation>
    </message>
    <message>
        <source>This Zavro box doesn&apos;t know this account yet. Unlock with the admin password to manage recordings and cameras.</source>
        <translation>Diese Zavro-Box kennt diesen Account noch nicht. Mit Admin-Passwort freischalten, um Aufnahmen und Kameras zu verwalten.</translation>
    </message>
    <message>
        <source>Log in as admin</source>
        <translation>Als Admin anmelden</translation>
    </message>
    <message>
        <source>Session expired</source>
        <translation>Sitzung abgelaufen</translation>
    </message>
    <message>
        <source>Sign in again</source>
        <translation>Erneut anmelden</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>Login required</source>
        <translation>Anmeldung erforderlich</translation>
    </message>
    <message>
        <source>This Zavro box is in pro mode. Sign in with your account.</source>
        <translation>Diese Zavro-Box ist im Pro-Modus. Melde dich mit deinem Account an.</translation>
    </message>
    <message>
        <source>Sign in with account</source>
        <translation>Mit Account anmelden</translation>
    </message>
    <message>
        <source>Your approval was requested</source>
        <translation>Deine Freigabe wurde angefragt</translation>
    </message>
    <message>
        <source>You will see team content and highlights after your coach approves you.</source>
        <translation>Du siehst Mannschaftsinhalte und Highlights, sobald dein Trainer dich freigegeben hat.</translation>
    </message>
    <message>
        <source>My profile</source>
        <translation>Mein Profil</translation>
    </message>
    <message>
        <source>Loading your games</source>
        <translation>Deine Spiele werden geladen</translation>
    </message>
    <message>
        <source>We&apos;re loading your clubs, teams, and games. This may take a moment.</source>
        <translation>Wir laden deine Vereine, Teams und Spiele. Das kann einen Moment dauern.</translation>
    </message>
    <message>
        <source>Choose your teams</source>
        <translation>Mannschaften wählen</translation>
    </message>
    <message>
        <source>You&apos;re connected to your Zavro box. Pick the teams you&apos;d like to see on this device.</source>
        <translation>Du bist mit deiner Zavro-Box verbunden. Wähle die Mannschaften, die du auf diesem Gerät sehen möchtest.</translation>
    </message>
    <message>
        <source>Choose teams</source>
        <translation>Mannschaften wählen</translation>
    </message>
    <message>
        <source>Connecting to your Zavro Box</source>
        <translation>Verbinde mit deiner Zavro Box</translation>
    </message>
    <message>
        <source>Your games appear as soon as the box is found. Right after switching it on, this can take a moment.</source>
        <translation>Deine Spiele erscheinen, sobald die Box gefunden ist. Direkt nach dem Einschalten kann das einen Moment dauern.</translation>
    </message>
    <message>
        <source>No games yet</source>
        <translation>Noch keine Spiele</translation>
    </message>
    <message>
        <source>Connect to a Zavro box to see your games.</source>
        <translation>Verbinde dich mit einer Zavro-Box, um deine Spiele zu sehen.</translation>
    </message>
    <message>
        <source>Connect to a Zavro box or sign in to see your clubs and teams.</source>
        <translation>Verbinde dich mit einer Zavro-Box oder melde dich an, um deine Vereine und Teams zu sehen.</translation>
    </message>
    <message>
        <source>Enter invitation code</source>
        <translation>Einladungscode eingeben</translation>
    </message>
</context>
<context>
    <name>ImportedSessionEventStripView</name>
    <message>
        <source>Link deactivated — content already loaded stays available.</source>
        <translation>Link deaktiviert — bereits geladene Inhalte bleiben verfügbar.</translation>
    </message>
    <message>
        <source>Claimed by a team.</source>
        <translation>Von einem Team übernommen.</translation>
    </message>
    <message>
        <source>This link is permanently unavailable.</source>
        <translation>Dieser Link ist dauerhaft nicht mehr erreichbar.</translation>
    </message>
</context>
<context>
    <name>InvitationNotices</name>
    <message>
        <source>You joined the team.</source>
        <translation>Du bist der Mannschaft beigetreten.</translation>
    </message>
    <message>
        <source>Invitation expired or revoked.</source>
        <translation>Einladung abgelaufen oder widerrufen.</translation>
    </message>
    <message>
        <source>Invitation not found.</source>
        <translation>Einladung nicht gefunden.</translation>
    </message>
    <message>
        <source>Joining failed.</source>
        <translation>Beitritt fehlgeschlagen.</translation>
    </message>
    <message>
        <source>You were invited to join a team.</source>
        <translation>Du wurdest in eine Mannschaft eingeladen.</translation>
    </message>
    <message>
        <source>%1 invited you to join the team %2.</source>
        <translation>%1 hat dich eingeladen, der Mannschaft %2 beizutreten.</translation>
    </message>
    <message>
        <source>You were invited to join the team %1.</source>
        <translation>Du wurdest eingeladen, der Mannschaft %1 beizutreten.</translation>
    </message>
    <message>
        <source>%1 invited you to join a team.</source>
        <translation>%1 hat dich in eine Mannschaft eingeladen.</translation>
    </message>
    <message>
        <source>Join the team?</source>
        <translation>Mannschaft beitreten?</translation>
    </message>
</context>
<context>
    <name>InviteCodeSheet</name>
    <message>
        <source>Enter invitation code</source>
        <translation>Einladungscode eingeben</translation>
    </message>
    <message>
        <source>Got an 8-character code from your coach? Enter it here — you can also paste the whole link.</source>
        <translation>Du hast einen 8-stelligen Code von deinem Trainer bekommen? Gib ihn hier ein — du kannst auch den ganzen Link einfügen.</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>LegalDocumentPage</name>
    <message>
        <source>Could not load this document.</source>
        <translation>Dokument konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
</context>
<context>
    <name>LegalDocumentType</name>
    <message>
        <source>Legal notice</source>
        <translation>Impressum</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation>AGB</translation>
    </message>
    <message>
        <source>Data processing agreement (DPA)</source>
        <translation>Auftragsverarbeitungsvertrag (AVV)</translation>
    </message>
    <message>
        <source>Subprocessors</source>
        <translation>Subprozessoren</translation>
    </message>
    <message>
        <source>Right of withdrawal</source>
        <translation>Widerrufsbelehrung</translation>
    </message>
    <message>
        <source>Cookie notice</source>
        <translation>Cookie-Hinweise</translation>
    </message>
</context>
<context>
    <name>LegalDocumentsPage</name>
    <message>
        <source>Legal documents</source>
        <translation>Rechtliche Dokumente</translation>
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
        <translation>Session herunterladen?</translation>
    </message>
    <message>
        <source>Do you want to automatically download media from the live session &quot;%1&quot;?</source>
        <translation>Möchtest du Medien von der Live-Session &quot;%1&quot; automatisch herunterladen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
</context>
<context>
    <name>LiveEdgeButton</name>
    <message>
        <source>Jump to live edge</source>
        <translation>Zur Live-Kante springen</translation>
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
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Live Tagging</source>
        <translation>Live Tagging</translation>
    </message>
    <message>
        <source>Tagging modes</source>
        <translation>Tagging-Modi</translation>
    </message>
    <message>
        <source>Quick Mode</source>
        <translation>Schnellmodus</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Scene End: %1</source>
        <translation>Szenenende: %1</translation>
    </message>
    <message>
        <source>No tags defined</source>
        <translation>Keine Tags definiert</translation>
    </message>
    <message>
        <source>You can still mark scenes without a tag — use start/stop or a duration button. Create tags in the tag management.</source>
        <translation>Du kannst trotzdem Szenen ohne Tag markieren – nutze Start/Stopp oder einen Dauer-Button. Tags legst du in der Tag-Verwaltung an.</translation>
    </message>
    <message>
        <source>Focus hides every tag</source>
        <translation>Fokus blendet alle Tags aus</translation>
    </message>
    <message>
        <source>The selected categories have no tags in this session. You can still create scenes without a tag.</source>
        <translation>Die gewählten Kategorien haben in dieser Session keine Tags. Szenen ohne Tag kannst du trotzdem anlegen.</translation>
    </message>
    <message>
        <source>Show all categories</source>
        <translation>Alle Kategorien anzeigen</translation>
    </message>
    <message>
        <source>Standard mode</source>
        <translation>Standardmodus</translation>
    </message>
    <message>
        <source>Select one or more tags, then use Start/Stop or a duration button to create a scene with those tags.</source>
        <translation>Wähle ein oder mehrere Tags aus und erstelle mit Start/Stopp oder einem Dauer-Button eine Szene mit diesen Tags.</translation>
    </message>
    <message>
        <source>Quick mode</source>
        <translation>Schnellmodus</translation>
    </message>
    <message>
        <source>Pick a duration, then tap a tag to instantly create a scene of that length with just that tag.</source>
        <translation>Wähle eine Dauer und tippe dann auf ein Tag, um sofort eine Szene dieser Länge mit genau diesem Tag zu erstellen.</translation>
    </message>
    <message>
        <source>The session has ended.</source>
        <translation>Die Session ist beendet.</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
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
        <translation>Schließen</translation>
    </message>
    <message>
        <source>A scene is running</source>
        <translation>Eine Szene läuft</translation>
    </message>
    <message>
        <source>Keep tagging</source>
        <translation>Weiter taggen</translation>
    </message>
    <message>
        <source>Stop and save scene</source>
        <translation>Beenden und speichern</translation>
    </message>
    <message>
        <source>The scene you started is still running. Stop it and save it before Zavro closes, or keep tagging?</source>
        <translation>Die Szene, die du gestartet hast, läuft noch. Vor dem Schließen von Zavro beenden und speichern, oder weiter taggen?</translation>
    </message>
</context>
<context>
    <name>LocalSessionTile</name>
    <message numerus="yes">
        <source>%n video(s)</source>
        <translation>
            <numerusform>%n Video</numerusform>
            <numerusform>%n Videos</numerusform>
        </translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>LogInfoPage</name>
    <message>
        <source>No log entries yet</source>
        <translation>Noch keine Log-Einträge</translation>
    </message>
</context>
<context>
    <name>LogoutConfirmDialog</name>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Are you sure you want to logout?</source>
        <translation>Möchtest du dich wirklich abmelden?</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) have not been synced yet.</source>
        <translation>
            <numerusform>%n Änderung ist noch nicht synchronisiert.</numerusform>
            <numerusform>%n Änderungen sind noch nicht synchronisiert.</numerusform>
        </translation>
    </message>
    <message>
        <source>Signing out deletes them from this device and they will be lost.</source>
        <translation>Beim Abmelden werden sie von diesem Gerät gelöscht und gehen verloren.</translation>
    </message>
    <message>
        <source>Not everything could be synced. Check your connection and try again.</source>
        <translation>Noch nicht alles synchronisiert. Prüfe deine Verbindung und versuche es erneut.</translation>
    </message>
    <message>
        <source>Delete offline videos on this device (%1)</source>
        <translation>Offline-Videos vom Gerät löschen (%1)</translation>
    </message>
    <message>
        <source>These videos were downloaded to this device for playback without an internet connection.</source>
        <translation>Diese Videos wurden für die Wiedergabe ohne Internet auf dieses Gerät heruntergeladen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Sync first</source>
        <translation>Erst synchronisieren</translation>
    </message>
    <message>
        <source>Sign out anyway</source>
        <translation>Trotzdem abmelden</translation>
    </message>
    <message>
        <source>The changes not synced yet could not be counted.</source>
        <translation>Die noch nicht synchronisierten Änderungen konnten nicht gezählt werden.</translation>
    </message>
</context>
<context>
    <name>MatchSetupPlayerPicker</name>
    <message>
        <source>No players in the roster</source>
        <translation>Keine Spieler im Kader</translation>
    </message>
    <message>
        <source>Pick player</source>
        <translation>Spieler wählen</translation>
    </message>
</context>
<context>
    <name>MatchSetupScreen</name>
    <message>
        <source>Lineup</source>
        <translation>Aufstellung</translation>
    </message>
    <message>
        <source>Starting lineup</source>
        <translation>Startaufstellung</translation>
    </message>
    <message>
        <source>Bench</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>Start match</source>
        <translation>Spiel starten</translation>
    </message>
</context>
<context>
    <name>MatchSetupSlotTile</name>
    <message>
        <source>Pick player</source>
        <translation>Spieler wählen</translation>
    </message>
    <message>
        <source>Remove player</source>
        <translation>Spieler entfernen</translation>
    </message>
</context>
<context>
    <name>MediaDisplayName</name>
    <message>
        <source>Recording</source>
        <translation>Aufnahme</translation>
    </message>
</context>
<context>
    <name>MediaPanel</name>
    <message>
        <source>Media</source>
        <translation>Medien</translation>
    </message>
    <message>
        <source>Don&apos;t upload videos</source>
        <translation>Videos nicht hochladen</translation>
    </message>
    <message>
        <source>Applies to every video of this session, including running and future ones. Videos already uploaded stay in the cloud.</source>
        <translation>Gilt für alle Videos dieser Session, auch laufende und künftige. Bereits hochgeladene Videos bleiben in der Cloud.</translation>
    </message>
    <message>
        <source>REC</source>
        <translation>REC</translation>
    </message>
    <message>
        <source>Remote playback is not configured for this video.</source>
        <translation>Die Fernwiedergabe ist für dieses Video nicht konfiguriert.</translation>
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
        <translation>Vorheriger Monat</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Nächster Monat</translation>
    </message>
</context>
<context>
    <name>MyHighlightsPage</name>
    <message>
        <source>My highlights</source>
        <translation>Meine Highlights</translation>
    </message>
    <message>
        <source>No scenes you are tagged in yet.</source>
        <translation>Noch keine Szenen, in denen du getaggt bist.</translation>
    </message>
    <message numerus="yes">
        <source>%n highlight(s)</source>
        <translation>
            <numerusform>%n Highlight</numerusform>
            <numerusform>%n Highlights</numerusform>
        </translation>
    </message>
    <message>
        <source>en_US</source>
        <translation>de_DE</translation>
    </message>
    <message>
        <source>MMM d, yyyy HH:mm</source>
        <translation>d. MMM yyyy, HH:mm</translation>
    </message>
</context>
<context>
    <name>MyProfilePage</name>
    <message>
        <source>My profile</source>
        <translation>Mein Profil</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>We could not reach the server. Check your connection and try again.</source>
        <translation>Wir konnten den Server nicht erreichen. Prüfe deine Internetverbindung und versuche es erneut.</translation>
    </message>
    <message>
        <source>We could not complete your join. Try again or contact support.</source>
        <translation>Wir konnten deinen Beitritt nicht abschließen. Versuche es erneut oder kontaktiere den Support.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>You are not linked to any team yet. Tap an invitation link from your coach.</source>
        <translation>Du bist aktuell in keiner Mannschaft als Spieler verknüpft. Tippe auf einen Einladungslink deines Trainers.</translation>
    </message>
    <message>
        <source>My teams</source>
        <translation>Meine Mannschaften</translation>
    </message>
</context>
<context>
    <name>MyProfileSlotTile</name>
    <message>
        <source>Rejected</source>
        <translation>Abgelehnt</translation>
    </message>
    <message>
        <source>Waiting for approval</source>
        <translation>Wartet auf Freigabe</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Verknüpfung aufheben</translation>
    </message>
    <message>
        <source>Your coach rejected this entry. Talk to him if that was a mistake.</source>
        <translation>Dein Trainer hat diesen Eintrag abgelehnt. Sprich ihn an, wenn das ein Versehen war.</translation>
    </message>
    <message>
        <source>Your coach still has to approve you. Your highlights from this team will appear automatically once he does.</source>
        <translation>Dein Trainer muss dich noch freigeben. Deine Highlights aus dieser Mannschaft erscheinen automatisch, sobald das passiert ist.</translation>
    </message>
</context>
<context>
    <name>MyProfileUnlinkSheet</name>
    <message>
        <source>Really unlink?</source>
        <translation>Verknüpfung wirklich aufheben?</translation>
    </message>
    <message>
        <source>You will no longer appear as a player in %1 and lose access to your highlights from this team.</source>
        <translation>Du bist dann nicht mehr als Spieler in %1 eingetragen und siehst deine Highlights aus dieser Mannschaft nicht mehr.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Aufheben</translation>
    </message>
</context>
<context>
    <name>NewCategoryDialog</name>
    <message>
        <source>New category</source>
        <translation>Neue Kategorie</translation>
    </message>
    <message>
        <source>e.g. Offense, Defense…</source>
        <translation>z.B. Offensive, Defensive…</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Sichtbarkeit</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Mannschaft</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Visible to everyone in the team</source>
        <translation>Für alle in der Mannschaft sichtbar</translation>
    </message>
    <message>
        <source>Only for you, usable in every team</source>
        <translation>Nur für dich, in allen Mannschaften nutzbar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Erstellen</translation>
    </message>
</context>
<context>
    <name>NewSessionDialog</name>
    <message>
        <source>New Session</source>
        <translation>Neue Session</translation>
    </message>
    <message>
        <source>Analysis template</source>
        <translation>Analyse-Vorlage</translation>
    </message>
    <message>
        <source>An analysis records another team&apos;s match — state who is being analysed and who they are playing.</source>
        <translation>Eine Analyse zeichnet ein fremdes Spiel auf — gib an, wer analysiert wird und gegen wen er spielt.</translation>
    </message>
    <message>
        <source>Analysed team</source>
        <translation>Analysierte Mannschaft</translation>
    </message>
    <message>
        <source>Opponent</source>
        <translation>Gegner</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Enable Downloads</source>
        <translation>Downloads aktivieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>Spiel</translation>
    </message>
    <message>
        <source>Training</source>
        <translation>Training</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analyse</translation>
    </message>
</context>
<context>
    <name>NotReleasedVideoPanel</name>
    <message>
        <source>Video not released</source>
        <translation>Video nicht freigegeben</translation>
    </message>
    <message>
        <source>Your coach has not released the video of this match to the team yet.</source>
        <translation>Dein Trainer hat das Video zu diesem Spiel noch nicht für die Mannschaft freigegeben.</translation>
    </message>
</context>
<context>
    <name>NotificationPresenters</name>
    <message numerus="yes">
        <source>%n scene(s) created</source>
        <translation>
            <numerusform>Szene erstellt</numerusform>
            <numerusform>%n Szenen erstellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s) deleted</source>
        <translation>
            <numerusform>Szene gelöscht</numerusform>
            <numerusform>%n Szenen gelöscht</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) created</source>
        <translation>
            <numerusform>Ereignis erstellt</numerusform>
            <numerusform>%n Ereignisse erstellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) deleted</source>
        <translation>
            <numerusform>Ereignis gelöscht</numerusform>
            <numerusform>%n Ereignisse gelöscht</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Added %n item(s)</source>
        <translation>
            <numerusform>%n Element hinzugefügt</numerusform>
            <numerusform>%n Elemente hinzugefügt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Removed %n item(s)</source>
        <translation>
            <numerusform>%n Element entfernt</numerusform>
            <numerusform>%n Elemente entfernt</numerusform>
        </translation>
    </message>
    <message>
        <source>Start: %1, Duration: %2s</source>
        <translation>Start: %1, Dauer: %2s</translation>
    </message>
    <message>
        <source>Time: %1</source>
        <translation>Zeit: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s)</source>
        <translation>
            <numerusform>%n Szene</numerusform>
            <numerusform>%n Szenen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s)</source>
        <translation>
            <numerusform>%n Ereignis</numerusform>
            <numerusform>%n Ereignisse</numerusform>
        </translation>
    </message>
    <message>
        <source>Zavro Box Connected</source>
        <translation>Zavro Box verbunden</translation>
    </message>
    <message>
        <source>Zavro Box Disconnected</source>
        <translation>Zavro Box getrennt</translation>
    </message>
    <message>
        <source>Connectivity</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Connected via WiFi</source>
        <translation>Verbunden über WLAN</translation>
    </message>
    <message>
        <source>Connected via mobile data</source>
        <translation>Verbunden über mobile Daten</translation>
    </message>
    <message>
        <source>No internet connection</source>
        <translation>Keine Internetverbindung</translation>
    </message>
    <message>
        <source>This WiFi has no internet and no cellular fallback is available — check your WiFi settings to get back online.</source>
        <translation>Dieses WLAN hat kein Internet und Mobilfunk ist nicht verfügbar — bitte WLAN-Einstellungen prüfen, um online zu bleiben.</translation>
    </message>
    <message>
        <source>At least one category</source>
        <translation>Mindestens eine Kategorie</translation>
    </message>
    <message>
        <source>One category has to stay active. Use &quot;All categories&quot; to lift the focus entirely.</source>
        <translation>Eine Kategorie muss aktiv bleiben. Über „Alle Kategorien“ hebst du den Fokus ganz auf.</translation>
    </message>
</context>
<context>
    <name>OpenSourceLicensesDialog</name>
    <message>
        <source>Open source licenses</source>
        <translation>Open-Source-Bibliotheken</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>OperatorControlField</name>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>OperatorControlSheet</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Annul</source>
        <translation>Annullieren</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>OperatorDateTimeEntry</name>
    <message>
        <source>Pick date &amp; time</source>
        <translation>Datum &amp; Uhrzeit wählen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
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
        <translation>Spiele gegen %1</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Fehler: %1</translation>
    </message>
    <message>
        <source>No games found against this opponent</source>
        <translation>Keine Spiele gegen diesen Gegner gefunden</translation>
    </message>
    <message>
        <source>No scenes for this opponent</source>
        <translation>Keine Szenen für diesen Gegner</translation>
    </message>
</context>
<context>
    <name>PageUnavailablePage</name>
    <message>
        <source>This page could not be opened.</source>
        <translation>Diese Seite konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Something it needs is not available right now. Go back home and try again.</source>
        <translation>Etwas, das sie braucht, ist gerade nicht verfügbar. Geh zurück zur Startseite und versuch es noch einmal.</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>Zur Startseite</translation>
    </message>
</context>
<context>
    <name>ParallelVideoSwitcherRow</name>
    <message>
        <source>Switch to %1</source>
        <translation>Zu %1 wechseln</translation>
    </message>
</context>
<context>
    <name>ParkedAccountDialog</name>
    <message>
        <source>Changes of another account</source>
        <translation>Änderungen eines anderen Kontos</translation>
    </message>
    <message>
        <source>Discard changes?</source>
        <translation>Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>Delete and sign in</source>
        <translation>Löschen und anmelden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Keep for %1</source>
        <translation>Für %1 behalten</translation>
    </message>
    <message>
        <source>Delete for good</source>
        <translation>Endgültig löschen</translation>
    </message>
</context>
<context>
    <name>PresentationPanel</name>
    <message>
        <source>Presentation</source>
        <translation>Präsentation</translation>
    </message>
    <message>
        <source>Rescan displays</source>
        <translation>Displays neu suchen</translation>
    </message>
</context>
<context>
    <name>PublicSceneCountdown</name>
    <message>
        <source>This scene starts in</source>
        <translation>Diese Szene beginnt in</translation>
    </message>
    <message>
        <source>Stick around — it starts automatically.</source>
        <translation>Bleib dran — sie startet automatisch.</translation>
    </message>
    <message>
        <source>Shared by %1</source>
        <translation>Geteilt von %1</translation>
    </message>
</context>
<context>
    <name>PublicScenePreviewPage</name>
    <message>
        <source>Shared by %1</source>
        <translation>Geteilt von %1</translation>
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
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>RecorderEntitySetupSheet</name>
    <message>
        <source>Connected to &quot;%1&quot;</source>
        <translation>Mit „%1&quot; verbunden</translation>
    </message>
    <message>
        <source>New team on &quot;%1&quot;</source>
        <translation>Neue Mannschaft auf „%1&quot;</translation>
    </message>
    <message>
        <source>One team found — do you want to use it?</source>
        <translation>Eine Mannschaft gefunden — willst du sie nutzen?</translation>
    </message>
    <message>
        <source>%1 teams found — which ones do you want to use in the app?</source>
        <translation>%1 Mannschaften gefunden — welche willst du in der App nutzen?</translation>
    </message>
    <message>
        <source>One new team has appeared.</source>
        <translation>Eine neue Mannschaft ist hinzugekommen.</translation>
    </message>
    <message>
        <source>%1 new teams have appeared.</source>
        <translation>%1 neue Mannschaften sind hinzugekommen.</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Don&apos;t show</source>
        <translation>Nicht anzeigen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
</context>
<context>
    <name>RecorderOrgPairing</name>
    <message>
        <source>This code does not exist.</source>
        <translation>Dieser Code existiert nicht.</translation>
    </message>
    <message>
        <source>This code has expired.</source>
        <translation>Dieser Code ist abgelaufen.</translation>
    </message>
    <message>
        <source>This code was already redeemed.</source>
        <translation>Dieser Code wurde bereits eingelöst.</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a moment and try again.</source>
        <translation>Zu viele Versuche. Bitte warte einen Moment und versuche es dann erneut.</translation>
    </message>
    <message>
        <source>The box rejected the link. Please re-authenticate as admin and try again.</source>
        <translation>Die Box hat die Verknüpfung abgelehnt. Bitte erneut als Admin anmelden und es nochmal versuchen.</translation>
    </message>
    <message>
        <source>Cannot reach the server. Check your connection.</source>
        <translation>Server nicht erreichbar. Prüfe deine Verbindung.</translation>
    </message>
    <message>
        <source>Unexpected device error. Please contact support.</source>
        <translation>Unerwarteter Gerätefehler. Bitte melde das dem Support.</translation>
    </message>
</context>
<context>
    <name>RecorderOrgPairingCard</name>
    <message>
        <source>%1 is now linked to this box.</source>
        <translation>%1 ist jetzt mit dieser Box verknüpft.</translation>
    </message>
    <message>
        <source>Organization removed.</source>
        <translation>Organisation entfernt.</translation>
    </message>
    <message>
        <source>Could not remove organization.</source>
        <translation>Organisation konnte nicht entfernt werden.</translation>
    </message>
    <message>
        <source>Could not load organizations.</source>
        <translation>Organisationen konnten nicht geladen werden.</translation>
    </message>
    <message>
        <source>Unnamed organization</source>
        <translation>Unbenannte Organisation</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Link organization</source>
        <translation>Organisation verknüpfen</translation>
    </message>
    <message>
        <source>Enter the 6-digit pairing code an admin can give you.</source>
        <translation>Gib den 6-stelligen Pairing-Code ein, den ein Admin dir nennen kann.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Redeem</source>
        <translation>Einlösen</translation>
    </message>
    <message>
        <source>Remove organization?</source>
        <translation>Organisation entfernen?</translation>
    </message>
    <message>
        <source>%1 will be unlinked from this box. Members will not be able to record anymore.</source>
        <translation>%1 wird von dieser Box entfernt. Mitglieder können dann nicht mehr aufnehmen.</translation>
    </message>
    <message>
        <source>No %1 linked yet.</source>
        <translation>Noch kein/e %1 verknüpft.</translation>
    </message>
    <message>
        <source>Link %1</source>
        <translation>%1 verknüpfen</translation>
    </message>
</context>
<context>
    <name>RecorderPairDialog</name>
    <message>
        <source>Redeem storage code</source>
        <translation>Speichercode einlösen</translation>
    </message>
    <message>
        <source>Enter the 6-digit pairing code.</source>
        <translation>Gib den 6-stelligen Pairing-Code ein.</translation>
    </message>
    <message>
        <source>This code does not exist.</source>
        <translation>Dieser Code existiert nicht.</translation>
    </message>
    <message>
        <source>This code has expired.</source>
        <translation>Dieser Code ist abgelaufen.</translation>
    </message>
    <message>
        <source>This code was already redeemed.</source>
        <translation>Dieser Code wurde bereits eingelöst.</translation>
    </message>
    <message>
        <source>Unexpected device error. Please contact support.</source>
        <translation>Unerwarteter Gerätefehler. Bitte melde das dem Support.</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a moment and try again.</source>
        <translation>Zu viele Versuche. Bitte warte einen Moment und versuche es dann erneut.</translation>
    </message>
    <message>
        <source>Cannot reach the server. Check your connection.</source>
        <translation>Server nicht erreichbar. Prüfe deine Verbindung.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Redeem</source>
        <translation>Einlösen</translation>
    </message>
</context>
<context>
    <name>RecorderSetupPage</name>
    <message>
        <source>Set up Zavro box</source>
        <translation>Zavro-Box einrichten</translation>
    </message>
    <message>
        <source>Searching for Zavro box...</source>
        <translation>Zavro-Box wird gesucht...</translation>
    </message>
    <message>
        <source>Scanning wifi networks...</source>
        <translation>WLAN-Netzwerke werden gescannt...</translation>
    </message>
    <message>
        <source>Loading networks...</source>
        <translation>Netzwerke werden geladen...</translation>
    </message>
    <message>
        <source>Configuring router...</source>
        <translation>Router wird konfiguriert...</translation>
    </message>
    <message>
        <source>Waiting for router internet connection...</source>
        <translation>Warte auf Internetverbindung des Routers...</translation>
    </message>
    <message>
        <source>Setting up Zavro box. This may take a few minutes...</source>
        <translation>Zavro-Box wird eingerichtet. Das kann einige Minuten dauern...</translation>
    </message>
    <message>
        <source>Zavro box is ready!</source>
        <translation>Zavro-Box ist bereit!</translation>
    </message>
    <message>
        <source>Your Zavro box has been set up and is ready to use.</source>
        <translation>Deine Zavro-Box wurde erfolgreich eingerichtet und ist einsatzbereit.</translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>Einrichtung fehlgeschlagen</translation>
    </message>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.</translation>
    </message>
</context>
<context>
    <name>RecorderStorageCard</name>
    <message>
        <source>Cloud storage</source>
        <translation>Cloud-Speicher</translation>
    </message>
    <message>
        <source>This recorder is not yet connected to cloud storage.</source>
        <translation>Diese Box ist noch nicht mit Cloud-Speicher verbunden.</translation>
    </message>
    <message>
        <source>Redeem storage code</source>
        <translation>Speichercode einlösen</translation>
    </message>
    <message>
        <source>Could not load storage information.</source>
        <translation>Speicherinfo konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Grace period until %1</source>
        <translation>Kulanzfrist bis %1</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>Verbraucht</translation>
    </message>
    <message>
        <source>Free: %1</source>
        <translation>Frei: %1</translation>
    </message>
    <message>
        <source>Over quota</source>
        <translation>Quota überschritten</translation>
    </message>
    <message>
        <source>Storage sources</source>
        <translation>Speicherquellen</translation>
    </message>
    <message>
        <source>Redeem another code</source>
        <translation>Weiteren Code einlösen</translation>
    </message>
</context>
<context>
    <name>RecorderStoragePanel</name>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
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
        <translation>Aufnahme starten</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Aufnahme stoppen</translation>
    </message>
    <message>
        <source>Stop the recording of this camera?</source>
        <translation>Die Aufnahme dieser Kamera stoppen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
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
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>RescueUsageCard</name>
    <message>
        <source>Zavro uses on this device:</source>
        <translation>Zavro belegt auf diesem Gerät:</translation>
    </message>
    <message>
        <source>Checking storage…</source>
        <translation>Speicher wird geprüft…</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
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
        <translation>Spieler beitreten</translation>
    </message>
    <message>
        <source>Join %1</source>
        <translation>Tritt %1 bei</translation>
    </message>
    <message>
        <source>Sign in or create an account to pick your slot in the squad.</source>
        <translation>Logge dich ein oder erstelle einen Account, um deinen Slot in der Mannschaft zu wählen.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Your approval was requested</source>
        <translation>Deine Freigabe wurde angefragt</translation>
    </message>
    <message>
        <source>You are now #%1 in %2</source>
        <translation>Du bist jetzt #%1 in %2</translation>
    </message>
    <message>
        <source>You are now part of %1</source>
        <translation>Du bist jetzt im Kader von %1</translation>
    </message>
    <message>
        <source>You will see team content and highlights after your coach approves you.</source>
        <translation>Du siehst Mannschaftsinhalte und Highlights, sobald dein Trainer dich freigegeben hat.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Invalid link</source>
        <translation>Link ungültig</translation>
    </message>
    <message>
        <source>Slot no longer available</source>
        <translation>Slot nicht mehr verfügbar</translation>
    </message>
    <message>
        <source>Connection error</source>
        <translation>Verbindungsfehler</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Nicht angemeldet</translation>
    </message>
    <message>
        <source>Something went wrong</source>
        <translation>Da ging etwas schief</translation>
    </message>
    <message>
        <source>This invitation link has expired or was revoked. Ask your coach for a new one.</source>
        <translation>Dieser Einladungslink ist abgelaufen oder wurde widerrufen. Bitte deinen Trainer um einen neuen.</translation>
    </message>
    <message>
        <source>This slot does not exist anymore.</source>
        <translation>Dieser Slot existiert nicht mehr.</translation>
    </message>
    <message>
        <source>We could not reach the server. Check your connection and try again.</source>
        <translation>Wir konnten den Server nicht erreichen. Prüfe deine Internetverbindung und versuche es erneut.</translation>
    </message>
    <message>
        <source>Please sign in to pick your slot.</source>
        <translation>Bitte melde dich an, um deinen Slot zu wählen.</translation>
    </message>
    <message>
        <source>We could not complete your join. Try again or contact support.</source>
        <translation>Wir konnten deinen Beitritt nicht abschließen. Versuche es erneut oder kontaktiere den Support.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
</context>
<context>
    <name>RosterClaimSelfRegisterBody</name>
    <message>
        <source>This team does not allow players to add themselves. Ask your coach to put you on the squad.</source>
        <translation>Diese Mannschaft erlaubt keine Selbstanlage. Bitte deinen Trainer, dich in den Kader aufzunehmen.</translation>
    </message>
    <message>
        <source>We could not reach the server. Check your connection and try again.</source>
        <translation>Wir konnten den Server nicht erreichen. Prüfe deine Internetverbindung und versuche es erneut.</translation>
    </message>
    <message>
        <source>Please sign in to pick your slot.</source>
        <translation>Bitte melde dich an, um deinen Slot zu wählen.</translation>
    </message>
    <message>
        <source>That did not work. Please try again.</source>
        <translation>Das hat nicht geklappt. Versuche es noch einmal.</translation>
    </message>
    <message>
        <source>Become part of %1</source>
        <translation>Werde Teil von %1</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Dein Name</translation>
    </message>
    <message>
        <source>Please enter your name.</source>
        <translation>Bitte gib deinen Namen ein.</translation>
    </message>
    <message>
        <source>Shirt number (optional)</source>
        <translation>Trikotnummer (optional)</translation>
    </message>
    <message>
        <source>Already taken: %1</source>
        <translation>Schon vergeben: %1</translation>
    </message>
    <message>
        <source>#%1 is already taken in this team. You can continue anyway — your coach will sort it out.</source>
        <translation>#%1 ist in dieser Mannschaft schon vergeben. Du kannst trotzdem weitermachen — dein Trainer klärt das.</translation>
    </message>
    <message>
        <source>Position (optional)</source>
        <translation>Position (optional)</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Add me</source>
        <translation>Eintragen</translation>
    </message>
    <message>
        <source>Back to the list</source>
        <translation>Zurück zur Liste</translation>
    </message>
</context>
<context>
    <name>RosterClaimSlotPickBody</name>
    <message>
        <source>No squad has been set up for this team yet. Add yourself as the first player.</source>
        <translation>Für diese Mannschaft wurde noch kein Kader angelegt. Trag dich als erster Spieler ein.</translation>
    </message>
    <message>
        <source>Not on the list yet? No stress — add yourself in a few taps. You will join the team immediately.</source>
        <translation>Du stehst noch nicht in der Liste? Kein Stress — trag dich kurz selbst ein. Du wirst sofort ins Team aufgenommen.</translation>
    </message>
    <message>
        <source>Not on the list yet? No stress — add yourself in a few taps. Your coach will approve you afterwards.</source>
        <translation>Du stehst noch nicht in der Liste? Kein Stress — trag dich kurz selbst ein. Dein Trainer gibt dich anschließend frei.</translation>
    </message>
    <message>
        <source>Your coach has not added you to the squad yet? Then add yourself here.</source>
        <translation>Dein Trainer hat dich noch nicht im Kader angelegt? Dann trag dich hier selbst ein.</translation>
    </message>
    <message>
        <source>Join as the first player</source>
        <translation>Als erster Spieler eintragen</translation>
    </message>
    <message>
        <source>Join the team</source>
        <translation>Jetzt ins Team</translation>
    </message>
    <message>
        <source>I am not on the list — add myself</source>
        <translation>Ich bin nicht dabei — selbst eintragen</translation>
    </message>
    <message>
        <source>Pick your slot in %1</source>
        <translation>Wähle deinen Slot in %1</translation>
    </message>
    <message>
        <source>Become part of %1</source>
        <translation>Werde Teil von %1</translation>
    </message>
    <message>
        <source>Done in under a minute</source>
        <translation>In weniger als einer Minute erledigt</translation>
    </message>
    <message>
        <source>There are no free slots in %1 right now. Ask your coach.</source>
        <translation>In %1 sind aktuell keine Slots mehr frei. Sprich deinen Trainer an.</translation>
    </message>
</context>
<context>
    <name>RosterClaimSlotTile</name>
    <message>
        <source>Player</source>
        <translation>Spieler</translation>
    </message>
</context>
<context>
    <name>RouterApWifiResult</name>
    <message>
        <source>The new wifi details are active.</source>
        <translation>Die neuen WLAN-Daten sind aktiv.</translation>
    </message>
    <message>
        <source>Configuration saved — please restart the box once.</source>
        <translation>Konfiguration gespeichert — bitte die Box einmal neu starten.</translation>
    </message>
    <message>
        <source>Change is being applied</source>
        <translation>Änderung wird angewendet</translation>
    </message>
    <message>
        <source>Box wifi</source>
        <translation>Box-WLAN</translation>
    </message>
    <message>
        <source>Guest wifi</source>
        <translation>Gäste-WLAN</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Password remains unchanged</source>
        <translation>Passwort bleibt unverändert</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Passwort verbergen</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>Passwort anzeigen</translation>
    </message>
    <message>
        <source>Reconnect now in your device&apos;s wifi settings.</source>
        <translation>Verbinde dich jetzt in den WLAN-Einstellungen deines Geräts neu.</translation>
    </message>
</context>
<context>
    <name>RouterApWifiSection</name>
    <message>
        <source>The box wifi cannot be determined automatically.</source>
        <translation>Das Box-WLAN kann nicht automatisch bestimmt werden.</translation>
    </message>
    <message>
        <source>The router is currently unreachable.</source>
        <translation>Der Router ist derzeit nicht erreichbar.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Box wifi</source>
        <translation>Box-WLAN</translation>
    </message>
    <message>
        <source>Change the wifi name and password devices use to connect directly to the Zavro box.</source>
        <translation>Ändere den WLAN-Namen und das Passwort, mit denen sich Geräte direkt mit der Zavro-Box verbinden.</translation>
    </message>
    <message>
        <source>The last wifi change is still being applied.</source>
        <translation>Die letzte WLAN-Änderung wird noch übernommen.</translation>
    </message>
    <message>
        <source>The last wifi change could not be applied: %1</source>
        <translation>Die letzte WLAN-Änderung konnte nicht angewendet werden: %1</translation>
    </message>
    <message>
        <source>Wifi name (SSID)</source>
        <translation>WLAN-Name (SSID)</translation>
    </message>
    <message>
        <source>Use 1–32 characters: A–Z, a–z, 0–9, _ or -.</source>
        <translation>Verwende 1–32 Zeichen: A–Z, a–z, 0–9, _ oder -.</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message>
        <source>At least 12 characters. Leave empty to keep the current password.</source>
        <translation>Mindestens 12 Zeichen. Leer lassen, um das aktuelle Passwort zu behalten.</translation>
    </message>
    <message>
        <source>The guest wifi will be called “%1”.</source>
        <translation>Das Gäste-WLAN heißt dann „%1“.</translation>
    </message>
    <message>
        <source>The guest wifi name will use only the first 26 characters.</source>
        <translation>Für das Gäste-WLAN wird der Name auf die ersten 26 Zeichen gekürzt.</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Save wifi settings</source>
        <translation>WLAN-Einstellungen speichern</translation>
    </message>
    <message>
        <source>Change box wifi?</source>
        <translation>Box-WLAN ändern?</translation>
    </message>
    <message>
        <source>All devices, including this app, will disconnect from the box wifi and must reconnect with the new details. Recording will continue.</source>
        <translation>Alle Geräte inklusive dieser App werden vom Box-WLAN getrennt und müssen sich mit den neuen Daten neu verbinden. Die Aufnahme läuft weiter.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Apply change</source>
        <translation>Änderung anwenden</translation>
    </message>
</context>
<context>
    <name>RouterGuestWifiCard</name>
    <message>
        <source>Guest WiFi</source>
        <translation>Gast-WLAN</translation>
    </message>
    <message>
        <source>Refresh access code</source>
        <translation>Zugangscode erneuern</translation>
    </message>
    <message>
        <source>Today&apos;s access code</source>
        <translation>Zugangscode heute</translation>
    </message>
    <message>
        <source>Guests reach the box over this (app + videos). The code rotates automatically every day.</source>
        <translation>Gäste erreichen darüber die Box (App + Videos). Der Code wechselt täglich automatisch.</translation>
    </message>
    <message>
        <source>Refresh guest WiFi code?</source>
        <translation>Gast-WLAN-Code erneuern?</translation>
    </message>
    <message>
        <source>The current access code will become invalid. Connected guests will be disconnected and must reconnect with the new code. Your connection to the box may also be interrupted briefly.</source>
        <translation>Der bisherige Zugangscode wird ungültig. Verbundene Gäste werden getrennt und müssen sich mit dem neuen Code erneut verbinden. Auch deine Verbindung zur Box kann kurz unterbrochen werden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Refresh code</source>
        <translation>Code erneuern</translation>
    </message>
</context>
<context>
    <name>SceneContainerReadyView</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Released</source>
        <translation>Freigegeben</translation>
    </message>
    <message>
        <source>Show menu</source>
        <translation>Menü einblenden</translation>
    </message>
</context>
<context>
    <name>SceneCreationDialog</name>
    <message>
        <source>New scene</source>
        <translation>Neue Szene</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Enter the name (optional)</source>
        <translation>Name eingeben (optional)</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>After the current point</source>
        <translation>Nach dem aktuellen Punkt</translation>
    </message>
    <message>
        <source>Before the current point</source>
        <translation>Vor dem aktuellen Punkt</translation>
    </message>
    <message>
        <source>Pick length via slider or visually</source>
        <translation>Bereich per Slider oder visuell wählen</translation>
    </message>
    <message>
        <source>Create scene with range %1</source>
        <translation>Szene mit Bereich %1 erstellen</translation>
    </message>
    <message>
        <source>Select range visually</source>
        <translation>Bereich visuell auswählen</translation>
    </message>
    <message>
        <source>My tagging focus</source>
        <translation>Mein Tagging-Fokus</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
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
        <translation>Filter löschen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Show hidden scenes</source>
        <translation>Ausgeblendete Szenen anzeigen</translation>
    </message>
</context>
<context>
    <name>SceneListPanel</name>
    <message>
        <source>Scenes</source>
        <translation>Szenen</translation>
    </message>
    <message>
        <source>Show hidden scenes</source>
        <translation>Ausgeblendete Szenen anzeigen</translation>
    </message>
    <message>
        <source>No scenes available.</source>
        <translation>Keine Szenen verfügbar.</translation>
    </message>
</context>
<context>
    <name>SceneMenuActionCard</name>
    <message>
        <source>Imported — read-only</source>
        <translation>Importiert – schreibgeschützt</translation>
    </message>
</context>
<context>
    <name>SceneMenuPanel</name>
    <message>
        <source>Scenes</source>
        <translation>Szenen</translation>
    </message>
    <message>
        <source>Only favourites</source>
        <translation>Nur Favoriten</translation>
    </message>
    <message>
        <source>Match events</source>
        <translation>Spielereignisse</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Show all scenes</source>
        <translation>Alle Szenen anzeigen</translation>
    </message>
    <message>
        <source>No scenes available.</source>
        <translation>Keine Szenen verfügbar.</translation>
    </message>
    <message>
        <source>Show hidden scenes</source>
        <translation>Ausgeblendete Szenen anzeigen</translation>
    </message>
    <message>
        <source>Delete?</source>
        <translation>Löschen?</translation>
    </message>
    <message>
        <source>“%1” will be deleted.</source>
        <translation>„%1“ wird gelöscht.</translation>
    </message>
    <message>
        <source>Discard scene?</source>
        <translation>Szene verwerfen?</translation>
    </message>
    <message>
        <source>The scene was not transferred because you lack the permission to tag. Discarding deletes it on this device only.</source>
        <translation>Die Szene wurde nicht übertragen, weil dir die Berechtigung zum Taggen fehlt. Verwerfen löscht sie nur auf diesem Gerät.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>SceneMenuSceneCard</name>
    <message>
        <source>No permission to tag – scene was not transferred</source>
        <translation>Keine Berechtigung zum Taggen – Szene wurde nicht übertragen</translation>
    </message>
    <message>
        <source>Not available while editing</source>
        <translation>Während der Bearbeitung nicht verfügbar</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Erneut abspielen</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>Favorit</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Weitere Aktionen</translation>
    </message>
    <message>
        <source>Share scene</source>
        <translation>Szene teilen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Discard untransferred scene</source>
        <translation>Nicht übertragene Szene verwerfen</translation>
    </message>
    <message>
        <source>Add to collection</source>
        <translation>Zu Sammlung hinzufügen</translation>
    </message>
</context>
<context>
    <name>SeekBarOverlayEntry</name>
    <message numerus="yes">
        <source>+ %n more here</source>
        <translation>
            <numerusform>+ %n weitere hier</numerusform>
            <numerusform>+ %n weitere hier</numerusform>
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
        <translation>Nachspielzeit</translation>
    </message>
</context>
<context>
    <name>SessionActions</name>
    <message>
        <source>The session was already deleted and cannot be restored</source>
        <translation>Die Session wurde bereits gelöscht und kann nicht wiederhergestellt werden</translation>
    </message>
    <message>
        <source>Could not delete session</source>
        <translation>Session konnte nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Session “%1” deleted</source>
        <translation>Session „%1&quot; gelöscht</translation>
    </message>
</context>
<context>
    <name>SessionActionsSheet</name>
    <message>
        <source>Share session</source>
        <translation>Session teilen</translation>
    </message>
    <message>
        <source>Manage downloads</source>
        <translation>Download verwalten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Stop the recording first</source>
        <translation>Beende erst die Aufnahme</translation>
    </message>
</context>
<context>
    <name>SessionCard</name>
    <message>
        <source>Matches</source>
        <translation>Spiele</translation>
    </message>
    <message>
        <source>Trainings</source>
        <translation>Trainings</translation>
    </message>
    <message>
        <source>Analyses</source>
        <translation>Analysen</translation>
    </message>
</context>
<context>
    <name>SessionContainerView</name>
    <message>
        <source>This session has not been released</source>
        <translation>Diese Session ist nicht freigegeben</translation>
    </message>
    <message>
        <source>You can open team videos after your coach approves you and releases this session.</source>
        <translation>Du kannst Mannschaftsvideos erst öffnen, nachdem dein Trainer dich und diese Session freigegeben hat.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>This session has been deleted.</source>
        <translation>Diese Session wurde gelöscht.</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>Zur Startseite</translation>
    </message>
</context>
<context>
    <name>SessionDeleteDialog</name>
    <message>
        <source>Delete session?</source>
        <translation>Session löschen?</translation>
    </message>
    <message>
        <source>“%1” and all its videos, scenes and events will be deleted for every team member. Shared links will stop working.</source>
        <translation>„%1“ wird mit allen Videos, Szenen und Ereignissen für alle Mitglieder der Mannschaft gelöscht. Geteilte Links funktionieren danach nicht mehr.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>SessionDownloadContent</name>
    <message>
        <source>Enable Downloads</source>
        <translation>Downloads aktivieren</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Dateien löschen</translation>
    </message>
</context>
<context>
    <name>SessionDownloadDialog</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Delete Downloads?</source>
        <translation>Downloads löschen?</translation>
    </message>
    <message>
        <source>This will delete all downloaded files for this session.</source>
        <translation>Dadurch werden alle heruntergeladenen Dateien für diese Session gelöscht.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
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
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Sessions without content</source>
        <translation>Sessions ohne Inhalt</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>SessionMediaPlayer</name>
    <message>
        <source>Preparing stream…</source>
        <translation>Stream wird vorbereitet…</translation>
    </message>
    <message>
        <source>Connection lost — %1s</source>
        <translation>Verbindung verloren — %1s</translation>
    </message>
</context>
<context>
    <name>SessionPlayerFailure</name>
    <message>
        <source>This video is only available for playback via the Zavro Box.</source>
        <translation>Dieses Video ist nur über die Zavro Box abspielbar.</translation>
    </message>
    <message>
        <source>Connect to the Box&apos;s WiFi to watch it.</source>
        <translation>Verbinde dich mit dem WLAN der Box, um es anzusehen.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>SessionPlayerMessageView</name>
    <message>
        <source>No video available for this session.</source>
        <translation>Kein Video für diese Session verfügbar.</translation>
    </message>
    <message>
        <source>No video selected.</source>
        <translation>Kein Video ausgewählt.</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Verbindung wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Wiederverbinden</translation>
    </message>
    <message>
        <source>This Zavro Box is not linked to any of your organizations. Sign in as box admin to start recordings.</source>
        <translation>Diese Zavro-Box ist nicht mit einer deiner Orgs verknüpft. Melde dich als Box-Admin an, um Aufnahmen zu starten.</translation>
    </message>
    <message>
        <source>Start Recording</source>
        <translation>Aufnahme starten</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Sign in as box admin</source>
        <translation>Als Box-Admin anmelden</translation>
    </message>
</context>
<context>
    <name>SessionRecordingIndicator</name>
    <message>
        <source>Recording in progress</source>
        <translation>Aufnahme läuft</translation>
    </message>
</context>
<context>
    <name>SessionShareContent</name>
    <message>
        <source>No Zavro Box connected. Connect to the box at the pitch to show this code.</source>
        <translation>Keine Zavro Box verbunden. Verbinde dich mit der Box am Platz, um diesen Code zu zeigen.</translation>
    </message>
    <message>
        <source>This box has no guest WiFi yet. Use „Without app“ in the meantime.</source>
        <translation>Diese Box hat noch kein Gast-WLAN. Nutze so lange „Ohne App&quot;.</translation>
    </message>
    <message>
        <source>This device needs to be online once before it can create opponent codes.</source>
        <translation>Dieses Gerät braucht einmal Internet, bevor es Gegner-Codes erzeugen kann.</translation>
    </message>
    <message>
        <source>Could not create link</source>
        <translation>Link konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Share session</source>
        <translation>Session teilen</translation>
    </message>
    <message>
        <source>Opponent coach</source>
        <translation>Gegner-Trainer</translation>
    </message>
    <message>
        <source>Viewers</source>
        <translation>Zuschauer</translation>
    </message>
    <message>
        <source>With Zavro app</source>
        <translation>Mit Zavro-App</translation>
    </message>
    <message>
        <source>Without app</source>
        <translation>Ohne App</translation>
    </message>
    <message>
        <source>Scan opponent code</source>
        <translation>Gegner-Code scannen</translation>
    </message>
    <message>
        <source>The opposing coach scans from their own session — and sees the match live straight away, with no internet at all.</source>
        <translation>Der gegnerische Trainer scannt aus seiner eigenen Session — und sieht das Spiel sofort live, auch ganz ohne Internet.</translation>
    </message>
    <message>
        <source>The opposing team&apos;s coach can claim the match for their team.</source>
        <translation>Der Trainer der Gegner-Mannschaft kann das Spiel für sein Team übernehmen.</translation>
    </message>
    <message>
        <source>Parents and fans can watch the video — no account needed.</source>
        <translation>Eltern und Fans können das Video ansehen — ohne Account.</translation>
    </message>
    <message>
        <source>Creating link…</source>
        <translation>Link wird erstellt…</translation>
    </message>
    <message>
        <source>Activation failed</source>
        <translation>Aktivierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Activating …</source>
        <translation>Wird aktiviert …</translation>
    </message>
    <message>
        <source>Revoked</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Preparing the code…</source>
        <translation>Code wird vorbereitet…</translation>
    </message>
    <message>
        <source>Readable only by the Zavro app. Hold the code into the other coach&apos;s app.</source>
        <translation>Nur von der Zavro-App lesbar. Halte den Code direkt in die App des anderen Trainers.</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Manage shared links</source>
        <translation>Geteilte Links verwalten</translation>
    </message>
    <message>
        <source>The Zavro cloud did not activate this link, so it does not open. Close this window and share again to get a new link.</source>
        <translation>Die Zavro Cloud hat diesen Link nicht aktiviert, deshalb öffnet er sich nicht. Schließe dieses Fenster und teile erneut, um einen neuen Link zu bekommen.</translation>
    </message>
</context>
<context>
    <name>SessionShareManagementSheet</name>
    <message>
        <source>Share with opponent coach</source>
        <translation>Mit Gegner-Trainer teilen</translation>
    </message>
    <message>
        <source>Share with viewers</source>
        <translation>Mit Zuschauern teilen</translation>
    </message>
    <message>
        <source>Opened %1×</source>
        <translation>%1× geöffnet</translation>
    </message>
    <message>
        <source>expires on %1</source>
        <translation>läuft ab am %1</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <source>Revoked</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Paused — %1</source>
        <translation>Pausiert — %1</translation>
    </message>
    <message>
        <source>Claimed by %1</source>
        <translation>Angenommen von %1</translation>
    </message>
    <message>
        <source>Activating …</source>
        <translation>Wird aktiviert …</translation>
    </message>
    <message>
        <source>Manage shared links</source>
        <translation>Geteilte Links verwalten</translation>
    </message>
    <message>
        <source>The list could not be loaded. Please try again later.</source>
        <translation>Die Liste konnte nicht geladen werden. Bitte versuch es später erneut.</translation>
    </message>
    <message>
        <source>No shared links yet.</source>
        <translation>Noch keine geteilten Links.</translation>
    </message>
    <message>
        <source>Imported events</source>
        <translation>Importierte Ereignisse</translation>
    </message>
    <message>
        <source>Events shared with opponent</source>
        <translation>Mit Gegner geteilte Ereignisse</translation>
    </message>
    <message>
        <source>Activation failed</source>
        <translation>Aktivierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 copied, %2 skipped</source>
        <translation>%1 übernommen, %2 übersprungen</translation>
    </message>
    <message>
        <source>Revoke link</source>
        <translation>Link widerrufen</translation>
    </message>
    <message>
        <source>Score verified — matches the source</source>
        <translation>Spielstand geprüft — stimmt mit der Quelle überein</translation>
    </message>
    <message>
        <source>Score differs from the source</source>
        <translation>Spielstand weicht von der Quelle ab</translation>
    </message>
    <message>
        <source>Transfer in progress</source>
        <translation>Übertragung läuft</translation>
    </message>
    <message>
        <source>The link will stop working. Content that has already been loaded stays with the recipient — a revoke is not a recall.</source>
        <translation>Der Link funktioniert danach nicht mehr. Bereits geladene Inhalte bleiben beim Empfänger — ein Widerruf ist kein Rückruf.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>SessionShareQrCode</name>
    <message>
        <source>Enlarge QR code</source>
        <translation>QR-Code vergrößern</translation>
    </message>
    <message>
        <source>Close QR code</source>
        <translation>QR-Code schließen</translation>
    </message>
</context>
<context>
    <name>SessionTransferStatus</name>
    <message>
        <source>Uploading</source>
        <translation>Lädt hoch</translation>
    </message>
    <message>
        <source>Uploading (%1/%2)</source>
        <translation>Lädt hoch (%1/%2)</translation>
    </message>
    <message>
        <source>Upload pending</source>
        <translation>Upload wartet</translation>
    </message>
    <message>
        <source>In the cloud</source>
        <translation>In der Cloud</translation>
    </message>
    <message>
        <source>Upload failed</source>
        <translation>Upload fehlgeschlagen</translation>
    </message>
    <message>
        <source>Upload excluded</source>
        <translation>Upload ausgeschlossen</translation>
    </message>
    <message>
        <source>%1 of %2 min</source>
        <translation>%1 von %2 Min</translation>
    </message>
    <message>
        <source>Source unavailable</source>
        <translation>Quelle nicht verfügbar</translation>
    </message>
    <message>
        <source>Checking local files…</source>
        <translation>Lokale Dateien werden geprüft …</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Ausstehend</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inaktiv</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Wird heruntergeladen...</translation>
    </message>
    <message>
        <source>Paused — source unavailable</source>
        <translation>Pausiert – Quelle nicht erreichbar</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Abgeschlossen</translation>
    </message>
    <message>
        <source>Complete up to the current recording state</source>
        <translation>Bis zum aktuellen Aufnahmestand vollständig</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
</context>
<context>
    <name>SessionTransferStatusSheet</name>
    <message>
        <source>Transfer status</source>
        <translation>Übertragungsstatus</translation>
    </message>
    <message>
        <source>Upload to the cloud</source>
        <translation>Upload in die Cloud</translation>
    </message>
    <message>
        <source>No upload for this session</source>
        <translation>Kein Upload für diese Session</translation>
    </message>
    <message>
        <source>Download to this device</source>
        <translation>Download auf dieses Gerät</translation>
    </message>
    <message>
        <source>No download for this session</source>
        <translation>Kein Download für diese Session</translation>
    </message>
</context>
<context>
    <name>SettingsAboutPage</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Recorder version %1</source>
        <translation>Recorder-Version %1</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Automatic updates</source>
        <translation>Automatische Updates</translation>
    </message>
    <message>
        <source>Check for new versions regularly and let you know as soon as one is ready.</source>
        <translation>Regelmäßig nach neuen Versionen suchen und Bescheid sagen, sobald eine bereitsteht.</translation>
    </message>
    <message>
        <source>Open source licenses</source>
        <translation>Open-Source-Bibliotheken</translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <translation>Diagnose</translation>
    </message>
    <message>
        <source>Show Logs</source>
        <translation>Logs anzeigen</translation>
    </message>
    <message>
        <source>Share Database</source>
        <translation>Datenbank teilen</translation>
    </message>
    <message>
        <source>The diagnostic log could not be opened, so Zavro keeps no log during this run and there are no diagnostics to save. Restart Zavro to try again; if this stays, check the free space on the disk and that the log folder can be written.</source>
        <translation>Das Diagnoseprotokoll konnte nicht geöffnet werden. Zavro führt in dieser Sitzung daher kein Protokoll, und es gibt keine Diagnosedaten zum Speichern. Starte Zavro neu, um es noch einmal zu versuchen; bleibt es dabei, prüfe den freien Speicherplatz und ob der Protokollordner beschreibbar ist.</translation>
    </message>
    <message>
        <source>The database copy could not be saved.</source>
        <translation>Die Kopie der Datenbank konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Copy saved: %1</source>
        <translation>Kopie gespeichert: %1</translation>
    </message>
    <message>
        <source>Saves a copy without sign-in data to a folder of your choice.</source>
        <translation>Speichert eine Kopie ohne Anmeldedaten in einem Ordner deiner Wahl.</translation>
    </message>
</context>
<context>
    <name>SettingsAppearancePage</name>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
</context>
<context>
    <name>SettingsDataPage</name>
    <message>
        <source>Data usage</source>
        <translation>Datennutzung</translation>
    </message>
    <message>
        <source>Playback on mobile data</source>
        <translation>Wiedergabe über Mobilfunk</translation>
    </message>
    <message>
        <source>Watch videos and livestreams without Wi-Fi. Uses mobile data.</source>
        <translation>Videos und Livestreams auch ohne WLAN ansehen. Verbraucht mobiles Datenvolumen.</translation>
    </message>
    <message>
        <source>Downloads on mobile data</source>
        <translation>Downloads über Mobilfunk</translation>
    </message>
    <message>
        <source>Download recordings without Wi-Fi. Can use a lot of mobile data.</source>
        <translation>Aufnahmen auch ohne WLAN auf dein Gerät laden. Kann viel Datenvolumen verbrauchen.</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Auto-download</source>
        <translation>Auto-Download</translation>
    </message>
    <message>
        <source>Pull new recordings onto your device. Otherwise they stream from the cloud on demand.</source>
        <translation>Neue Aufnahmen direkt auf dein Gerät laden. Sonst werden sie bei Bedarf aus der Cloud gestreamt.</translation>
    </message>
</context>
<context>
    <name>SettingsFeaturesPage</name>
    <message>
        <source>Features</source>
        <translation>Funktionen</translation>
    </message>
    <message>
        <source>Session statistics</source>
        <translation>Session-Statistik</translation>
    </message>
    <message>
        <source>Tactics boards</source>
        <translation>Taktiktafeln</translation>
    </message>
    <message>
        <source>Presentation</source>
        <translation>Präsentation</translation>
    </message>
    <message>
        <source>Intercom</source>
        <translation>Funk</translation>
    </message>
    <message>
        <source>New video architecture</source>
        <translation>Neue Video-Architektur</translation>
    </message>
    <message>
        <source>Shows how often each tag was used.</source>
        <translation>Zeigt, wie oft welche Tags vergeben wurden.</translation>
    </message>
    <message>
        <source>Whiteboard with draggable tokens on a pitch.</source>
        <translation>Whiteboard mit verschiebbaren Figuren auf einem Spielfeld.</translation>
    </message>
    <message>
        <source>Mirrors the video to a second display.</source>
        <translation>Überträgt das Video auf ein zweites Display.</translation>
    </message>
    <message>
        <source>Voice channels over the box Wi-Fi, tied to a session.</source>
        <translation>Sprechkanäle über das Box-WLAN, an eine Session gebunden.</translation>
    </message>
    <message>
        <source>Internal dual operation for robust per-segment playback.</source>
        <translation>Interner Doppelbetrieb für robuste segmentweise Wiedergabe.</translation>
    </message>
    <message>
        <source>In a session</source>
        <translation>In der Session</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Mannschaft</translation>
    </message>
    <message>
        <source>Personal</source>
        <translation>Persönlich</translation>
    </message>
    <message>
        <source>Diagnostics</source>
        <translation>Diagnose</translation>
    </message>
    <message>
        <source>Switch off what you don&apos;t need — disabled features disappear from the app entirely. This device only.</source>
        <translation>Schalte aus, was du nicht brauchst — ausgeschaltete Funktionen verschwinden komplett aus der App. Nur auf diesem Gerät.</translation>
    </message>
    <message>
        <source>Experimental</source>
        <translation>Experimentell</translation>
    </message>
    <message>
        <source>Reset to defaults</source>
        <translation>Auf Standard zurücksetzen</translation>
    </message>
</context>
<context>
    <name>SettingsNotificationsPage</name>
    <message>
        <source>Notifications</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>In-app notifications</source>
        <translation>In-App-Benachrichtigungen</translation>
    </message>
    <message>
        <source>Show scene and sync events as notifications</source>
        <translation>Szenen- und Sync-Ereignisse als Benachrichtigung anzeigen</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Präferenzen</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>Benachrichtigungen</translation>
    </message>
    <message>
        <source>Data usage</source>
        <translation>Datennutzung</translation>
    </message>
    <message>
        <source>Mobile data and auto-download</source>
        <translation>Mobilfunk und Auto-Download</translation>
    </message>
    <message>
        <source>Features</source>
        <translation>Funktionen</translation>
    </message>
    <message>
        <source>Hide features you don&apos;t need</source>
        <translation>Nicht benötigte Funktionen ausblenden</translation>
    </message>
    <message>
        <source>Content</source>
        <translation>Inhalte</translation>
    </message>
    <message>
        <source>Manage teams</source>
        <translation>Mannschaften verwalten</translation>
    </message>
    <message numerus="yes">
        <source>%n hidden</source>
        <translation>
            <numerusform>%n ausgeblendet</numerusform>
            <numerusform>%n ausgeblendet</numerusform>
        </translation>
    </message>
    <message>
        <source>Local storage</source>
        <translation>Lokaler Speicher</translation>
    </message>
    <message>
        <source>Manage downloaded recordings and free up space.</source>
        <translation>Heruntergeladene Aufnahmen verwalten und Platz freigeben.</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Legal documents</source>
        <translation>Rechtliche Dokumente</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Version, diagnostics and more</source>
        <translation>Version, Diagnose und mehr</translation>
    </message>
</context>
<context>
    <name>SettingsScaffold</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>SetupDirectInput</name>
    <message>
        <source>Welcome to Zavro!</source>
        <translation>Willkommen bei Zavro!</translation>
    </message>
    <message>
        <source>Your Zavro box was found and needs setup. Assign a name, an admin email, and a password.</source>
        <translation>Deine Zavro-Box wurde gefunden und muss noch eingerichtet werden. Vergib einen Namen, eine Admin-E-Mail und ein Passwort.</translation>
    </message>
    <message>
        <source>Zavro box name</source>
        <translation>Name der Zavro-Box</translation>
    </message>
    <message>
        <source>e.g. Main Pitch</source>
        <translation>z.B. Hauptplatz</translation>
    </message>
    <message>
        <source>Admin email (for password reset)</source>
        <translation>Admin-E-Mail (für Passwort-Reset)</translation>
    </message>
    <message>
        <source>Admin password</source>
        <translation>Admin-Passwort</translation>
    </message>
    <message>
        <source>Set up</source>
        <translation>Einrichten</translation>
    </message>
</context>
<context>
    <name>SetupOrgLink</name>
    <message>
        <source>Zavro box set up successfully!</source>
        <translation>Zavro-Box erfolgreich eingerichtet!</translation>
    </message>
    <message>
        <source>Your link code:</source>
        <translation>Dein Verknüpfungscode:</translation>
    </message>
    <message>
        <source>Enter this code in the Zavro web app to link the box with your organization.</source>
        <translation>Gib diesen Code in der Zavro-Webanwendung ein, um die Zavro-Box mit deiner Organisation zu verknüpfen.</translation>
    </message>
    <message>
        <source>Confirm link</source>
        <translation>Verknüpfung bestätigen</translation>
    </message>
</context>
<context>
    <name>SetupResult</name>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>SetupRouterPassword</name>
    <message>
        <source>Router password</source>
        <translation>Router-Passwort</translation>
    </message>
    <message>
        <source>Enter the admin password of the GL.iNet travel router. It is kept in this computer&apos;s key store.</source>
        <translation>Gib das Admin-Passwort des GL.iNet-Reiserouters ein. Es wird im Schlüsselbund dieses Computers gespeichert.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
</context>
<context>
    <name>SetupSelectOrgs</name>
    <message>
        <source>Connect teams</source>
        <translation>Mannschaften verbinden</translation>
    </message>
    <message>
        <source>Pick the teams allowed to use this Zavro box. You can change this any time later.</source>
        <translation>Wähle die Mannschaften, die diese Zavro-Box nutzen dürfen. Du kannst das später jederzeit ändern.</translation>
    </message>
    <message>
        <source>Connect box</source>
        <translation>Box verbinden</translation>
    </message>
    <message>
        <source>Use a code instead</source>
        <translation>Stattdessen Code verwenden</translation>
    </message>
</context>
<context>
    <name>SetupWifiPassword</name>
    <message>
        <source>Enter wifi password</source>
        <translation>WLAN-Passwort eingeben</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Pick another network</source>
        <translation>Anderes Netzwerk wählen</translation>
    </message>
</context>
<context>
    <name>SetupWifiPicker</name>
    <message>
        <source>Excellent</source>
        <translation>Sehr gut</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Gut</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Weak</source>
        <translation>Schwach</translation>
    </message>
    <message>
        <source>Choose wifi network</source>
        <translation>WLAN-Netzwerk auswählen</translation>
    </message>
</context>
<context>
    <name>ShareLandingPage</name>
    <message>
        <source>Shared with you</source>
        <translation>Geteilt mit dir</translation>
    </message>
    <message>
        <source>Opening link…</source>
        <translation>Link wird geöffnet …</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>Zur Startseite</translation>
    </message>
</context>
<context>
    <name>SharePanel</name>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Release to the team</source>
        <translation>Für die Mannschaft freigeben</translation>
    </message>
    <message>
        <source>Release team video</source>
        <translation>Mannschaftsvideo freigeben</translation>
    </message>
    <message>
        <source>Players can see the scenes in this collection. Anything you add later becomes visible immediately.</source>
        <translation>Spieler sehen die Szenen dieser Sammlung. Was du später hinzufügst, wird sofort sichtbar.</translation>
    </message>
    <message>
        <source>With audio</source>
        <translation>Mit Ton</translation>
    </message>
</context>
<context>
    <name>SpeedButton</name>
    <message>
        <source>Playback speed</source>
        <translation>Wiedergabetempo</translation>
    </message>
</context>
<context>
    <name>SplashRescuePage</name>
    <message>
        <source>Device storage full</source>
        <translation>Gerätespeicher voll</translation>
    </message>
    <message>
        <source>Zavro could not start. Free up some space to get the app running again.</source>
        <translation>Zavro konnte nicht starten. Räume etwas auf, damit die App wieder läuft.</translation>
    </message>
    <message>
        <source>Disk ran out of space during initialization.</source>
        <translation>Beim Initialisieren ist der Speicher vollgelaufen.</translation>
    </message>
    <message>
        <source>Not enough free space available at startup.</source>
        <translation>Beim Start war zu wenig freier Speicher verfügbar.</translation>
    </message>
    <message>
        <source>Quit Zavro and relaunch the app when you&apos;re done.</source>
        <translation>Beende Zavro und starte die App neu, wenn du fertig bist.</translation>
    </message>
</context>
<context>
    <name>StartRecordingDialog</name>
    <message>
        <source>Recording can&apos;t start because the session has been deleted.</source>
        <translation>Die Aufnahme kann nicht starten, weil die Session gelöscht wurde.</translation>
    </message>
    <message>
        <source>This camera is currently recording in another session.</source>
        <translation>Diese Kamera nimmt gerade in einer anderen Session auf.</translation>
    </message>
    <message>
        <source>You are not allowed to start recordings in this session.</source>
        <translation>Du darfst in dieser Session keine Aufnahmen starten.</translation>
    </message>
    <message>
        <source>Could not start the recording. Please try again.</source>
        <translation>Die Aufnahme konnte nicht gestartet werden. Bitte versuche es erneut.</translation>
    </message>
    <message>
        <source>Other recording</source>
        <translation>Andere Aufnahme</translation>
    </message>
    <message>
        <source>Zavro Box is not connected.</source>
        <translation>Zavro Box ist nicht verbunden.</translation>
    </message>
    <message>
        <source>Connect to the Box&apos;s WiFi to start recording.</source>
        <translation>Verbinde dich mit dem WLAN der Box, um eine Aufnahme zu starten.</translation>
    </message>
    <message>
        <source>No cameras available for recording.</source>
        <translation>Keine Kameras für die Aufnahme verfügbar.</translation>
    </message>
    <message>
        <source>Available (%1)</source>
        <translation>Verfügbar (%1)</translation>
    </message>
    <message>
        <source>All cameras are currently recording.</source>
        <translation>Alle Kameras nehmen derzeit auf.</translation>
    </message>
    <message>
        <source>Loading camera preview …</source>
        <translation>Kameravorschau wird geladen …</translation>
    </message>
    <message>
        <source>Start Recording</source>
        <translation>Aufnahme starten</translation>
    </message>
    <message>
        <source>Busy (%1)</source>
        <translation>Belegt (%1)</translation>
    </message>
    <message>
        <source>Session: “%1”</source>
        <translation>Session: „%1“</translation>
    </message>
    <message>
        <source>Since %1</source>
        <translation>Seit %1</translation>
    </message>
    <message>
        <source>Open session</source>
        <translation>Zur Session</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Stop recording “%1”?</source>
        <translation>Aufnahme „%1“ stoppen?</translation>
    </message>
    <message>
        <source>The recording has been running since %1. Stopping finalises the segments and queues them for upload.</source>
        <translation>Die Aufnahme läuft seit %1. Beim Stoppen werden die Segmente finalisiert und hochgeladen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Aufnahme stoppen</translation>
    </message>
    <message>
        <source>Failed to stop the recording.</source>
        <translation>Die Aufnahme konnte nicht gestoppt werden.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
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
        <translation>Zavro konnte nicht starten</translation>
    </message>
    <message>
        <source>The local database is damaged or unreadable</source>
        <translation>Die lokale Datenbank ist beschädigt oder nicht lesbar</translation>
    </message>
    <message>
        <source>Zavro cannot write to its data folder</source>
        <translation>Zavro kann nicht in seinen Datenordner schreiben</translation>
    </message>
    <message>
        <source>Zavro keeps your sessions, tags and settings in a database on this computer. That file cannot be read, so Zavro cannot start. You can move the damaged database aside and start with a fresh one: what is stored in the cloud is synced again, and the damaged file stays in the profile folder for support.</source>
        <translation>Zavro speichert deine Sessions, Tags und Einstellungen in einer Datenbank auf diesem Computer. Diese Datei lässt sich nicht lesen, deshalb kann Zavro nicht starten. Du kannst die beschädigte Datenbank beiseitelegen und mit einer neuen beginnen: Was in der Cloud liegt, wird wieder synchronisiert, und die beschädigte Datei bleibt für den Support im Profilordner.</translation>
    </message>
    <message>
        <source>Zavro saves its data in the profile folder, but nothing can be written there. Check that the folder exists, that your user may write to it and that the disk is not read-only, then start Zavro again.</source>
        <translation>Zavro speichert seine Daten im Profilordner, dort lässt sich aber nichts schreiben. Prüfe, ob der Ordner existiert, ob dein Benutzer darin schreiben darf und ob das Laufwerk nicht schreibgeschützt ist, und starte Zavro dann erneut.</translation>
    </message>
    <message>
        <source>An unexpected error stopped the start. Copy the details and send them to support; the log in the profile folder names the reason.</source>
        <translation>Ein unerwarteter Fehler hat den Start verhindert. Kopiere die Details und schicke sie an den Support; das Protokoll im Profilordner nennt den Grund.</translation>
    </message>
    <message>
        <source>The damaged database was moved to %1. Start Zavro again to begin with a fresh database.</source>
        <translation>Die beschädigte Datenbank wurde nach %1 verschoben. Starte Zavro erneut, um mit einer neuen Datenbank zu beginnen.</translation>
    </message>
    <message>
        <source>The database could not be moved aside: %1</source>
        <translation>Die Datenbank konnte nicht beiseitegelegt werden: %1</translation>
    </message>
    <message>
        <source>The details are on the clipboard.</source>
        <translation>Die Details sind in der Zwischenablage.</translation>
    </message>
    <message>
        <source>Profile folder</source>
        <translation>Profilordner</translation>
    </message>
    <message>
        <source>Copy details</source>
        <translation>Details kopieren</translation>
    </message>
    <message>
        <source>Move the damaged database aside and start fresh</source>
        <translation>Beschädigte Datenbank beiseitelegen und neu beginnen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>The local database comes from a newer version of Zavro</source>
        <translation>Die lokale Datenbank stammt von einer neueren Version von Zavro</translation>
    </message>
    <message>
        <source>A newer version of Zavro has used this profile, and this version cannot read its database. Install the newer version to carry on; the database stays as it is.</source>
        <translation>Eine neuere Version von Zavro hat dieses Profil verwendet, und diese Version kann seine Datenbank nicht lesen. Installiere die neuere Version, um weiterzumachen; die Datenbank bleibt unverändert.</translation>
    </message>
    <message>
        <source>Zavro already runs on this profile but does not answer</source>
        <translation>Zavro läuft schon mit diesem Profil, antwortet aber nicht</translation>
    </message>
    <message>
        <source>The profile&apos;s lock file is not a file</source>
        <translation>Die Sperrdatei des Profils ist keine Datei</translation>
    </message>
    <message>
        <source>Another Zavro holds this profile and did not come forward when asked. Quit it, or end its process if it hangs, then start Zavro again. If no other Zavro runs, delete the file zavro.lock in the profile folder and start again.</source>
        <translation>Ein anderes Zavro belegt dieses Profil und ist auf Anfrage nicht in den Vordergrund gekommen. Beende es oder, falls es hängt, seinen Prozess, und starte Zavro dann erneut. Läuft kein anderes Zavro, lösche die Datei zavro.lock im Profilordner und starte erneut.</translation>
    </message>
    <message>
        <source>Zavro marks the profile it runs on with the file zavro.lock in the profile folder. A link or a folder stands in its place, and Zavro does not follow it. Delete zavro.lock in the profile folder below, then start Zavro again.</source>
        <translation>Zavro markiert das Profil, mit dem es läuft, mit der Datei zavro.lock im Profilordner. An ihrer Stelle steht eine Verknüpfung oder ein Ordner, und Zavro folgt ihr nicht. Lösche zavro.lock im unten genannten Profilordner und starte Zavro dann erneut.</translation>
    </message>
</context>
<context>
    <name>StatsPanel</name>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
</context>
<context>
    <name>StorageBudgetNotices</name>
    <message>
        <source>Zavro storage is running low: %1 left. Clean up before the next match.</source>
        <translation>Zavro-Speicher wird knapp: Noch %1. Räume vor dem nächsten Spiel auf.</translation>
    </message>
    <message>
        <source>Only %1 of Zavro storage remains. The next match download may stop.</source>
        <translation>Nur noch %1 Zavro-Speicher. Der nächste Spiel-Download kann stoppen.</translation>
    </message>
    <message>
        <source>Zavro&apos;s storage limit is reached — auto-downloads are paused.</source>
        <translation>Zavro-Speicherlimit erreicht — Auto-Downloads sind pausiert.</translation>
    </message>
    <message>
        <source>Open storage</source>
        <translation>Speicher öffnen</translation>
    </message>
</context>
<context>
    <name>StorageBudgetSection</name>
    <message>
        <source>Storage</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Checking storage…</source>
        <translation>Speicher wird geprüft…</translation>
    </message>
    <message>
        <source>%1 of %2 used</source>
        <translation>%1 von %2 belegt</translation>
    </message>
    <message>
        <source>%1 used</source>
        <translation>%1 belegt</translation>
    </message>
    <message>
        <source>You&apos;re over the limit — clean up sessions or raise the cap.</source>
        <translation>Du bist über dem Limit — räume Sessions auf oder erhöhe den Cap.</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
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
        <translation>Frei auf dem Gerät: %1</translation>
    </message>
    <message>
        <source>Free on device: unknown</source>
        <translation>Frei auf dem Gerät: nicht bekannt</translation>
    </message>
    <message>
        <source>Storage limit</source>
        <translation>Speicherlimit</translation>
    </message>
    <message>
        <source>At least 2 GB</source>
        <translation>Mindestens 2 GB</translation>
    </message>
    <message>
        <source>When limit is reached</source>
        <translation>Wenn Limit erreicht</translation>
    </message>
    <message>
        <source>Ask me</source>
        <translation>Nachfragen</translation>
    </message>
    <message>
        <source>Auto-delete oldest sessions</source>
        <translation>Älteste Sessions automatisch löschen</translation>
    </message>
</context>
<context>
    <name>StorageBudgetSheet</name>
    <message>
        <source>Storage full</source>
        <translation>Speicher voll</translation>
    </message>
    <message>
        <source>Cloud copies remain intact.</source>
        <translation>Cloud-Kopien bleiben erhalten.</translation>
    </message>
    <message>
        <source>No locally removable sessions available. Raise the limit in Settings.</source>
        <translation>Keine lokal löschbaren Sessions verfügbar. Erhöhe das Limit in den Einstellungen.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete selection &amp; download</source>
        <translation>Auswahl löschen &amp; laden</translation>
    </message>
</context>
<context>
    <name>StorageConfirmDialog</name>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>StoragePage</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Local storage</source>
        <translation>Lokaler Speicher</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>No recordings stored locally</source>
        <translation>Keine Aufnahmen lokal</translation>
    </message>
    <message numerus="yes">
        <source>%n recording(s)</source>
        <translation>
            <numerusform>%n Aufnahme</numerusform>
            <numerusform>%n Aufnahmen</numerusform>
        </translation>
    </message>
    <message>
        <source>No attributed recordings — but %1 of orphaned data in the cache. Tap &quot;Delete all&quot; to reclaim space.</source>
        <translation>Keine zugeordneten Aufnahmen — aber %1 verwaiste Daten im Cache. Tippe auf „Alles löschen“, um Platz freizugeben.</translation>
    </message>
    <message>
        <source>No local recordings.
Mark a session for download or enable auto-download.</source>
        <translation>Keine lokalen Aufnahmen.
Markiere eine Session zum Download oder aktiviere Auto-Download.</translation>
    </message>
    <message>
        <source>%1 of orphaned data without session attribution. Cleared by &quot;Delete all&quot;.</source>
        <translation>%1 verwaiste Daten ohne Session-Zuordnung. Werden bei „Alles löschen“ entfernt.</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Alles löschen</translation>
    </message>
    <message>
        <source>Delete recording?</source>
        <translation>Aufnahme löschen?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; and %2 of local data will be deleted. If the recording is still on the recorder or in the cloud it can be re-downloaded later.</source>
        <translation>„%1“ und %2 lokaler Daten werden gelöscht. Wenn die Aufnahme noch im Recorder oder in der Cloud verfügbar ist, kann sie später erneut geladen werden.</translation>
    </message>
    <message>
        <source>Delete all local recordings?</source>
        <translation>Alle lokalen Aufnahmen löschen?</translation>
    </message>
    <message>
        <source>Delete permanently</source>
        <translation>Endgültig löschen</translation>
    </message>
    <message numerus="yes">
        <source>%n recording(s) totaling %1 will be deleted. Recordings still available elsewhere can be re-downloaded — recordings only on an unreachable recorder will no longer play.</source>
        <translation>
            <numerusform>%n Aufnahme mit insgesamt %1 werden gelöscht. Verfügbare Aufnahmen können bei Bedarf neu geladen werden — Aufnahmen, die nur auf einem nicht erreichbaren Recorder liegen, sind danach nicht mehr abspielbar.</numerusform>
            <numerusform>%n Aufnahmen mit insgesamt %1 werden gelöscht. Verfügbare Aufnahmen können bei Bedarf neu geladen werden — Aufnahmen, die nur auf einem nicht erreichbaren Recorder liegen, sind danach nicht mehr abspielbar.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SyncNotices</name>
    <message>
        <source>Zavro Box is not syncing</source>
        <translation>Zavro Box synchronisiert nicht</translation>
    </message>
    <message>
        <source>The Zavro Box refuses to sync with this device. Your changes stay on the device and are transferred once the box accepts them or you are online.</source>
        <translation>Die Zavro Box lehnt die Synchronisierung mit diesem Gerät ab. Deine Änderungen bleiben auf dem Gerät und werden übertragen, sobald die Box sie annimmt oder du online bist.</translation>
    </message>
    <message>
        <source>Sync with the server is paused</source>
        <translation>Synchronisierung mit dem Server pausiert</translation>
    </message>
    <message>
        <source>Zavro could not load all data from the server and will try again automatically. Your changes stay saved on this device and are transferred later.</source>
        <translation>Zavro konnte die Daten vom Server nicht vollständig laden und versucht es automatisch erneut. Deine Änderungen bleiben auf diesem Gerät gespeichert und werden später übertragen.</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) are saved on this device. The device clock was ahead, so they will be transferred a little later. Nothing is lost.</source>
        <translation>
            <numerusform>%n Änderung ist auf diesem Gerät gespeichert. Die Geräteuhr ging vor, deshalb werden sie etwas später übertragen. Es geht nichts verloren.</numerusform>
            <numerusform>%n Änderungen sind auf diesem Gerät gespeichert. Die Geräteuhr ging vor, deshalb werden sie etwas später übertragen. Es geht nichts verloren.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) are saved on this device. The device clock was ahead, so they will be transferred in about %1 min. Nothing is lost.</source>
        <translation>
            <numerusform>%n Änderung ist auf diesem Gerät gespeichert. Die Geräteuhr ging vor, deshalb werden sie in etwa %1 Min. übertragen. Es geht nichts verloren.</numerusform>
            <numerusform>%n Änderungen sind auf diesem Gerät gespeichert. Die Geräteuhr ging vor, deshalb werden sie in etwa %1 Min. übertragen. Es geht nichts verloren.</numerusform>
        </translation>
    </message>
    <message>
        <source>Changes are waiting for clock alignment</source>
        <translation>Änderungen warten auf Uhrabgleich</translation>
    </message>
    <message>
        <source>No permission to tag</source>
        <translation>Keine Berechtigung zum Taggen</translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s) were not transferred and are only stored on this device. You can discard them in the scene menu.</source>
        <translation>
            <numerusform>%n Szene wurde nicht übertragen und ist nur auf diesem Gerät gespeichert. Verwerfen kannst du sie im Szenenmenü.</numerusform>
            <numerusform>%n Szenen wurden nicht übertragen und sind nur auf diesem Gerät gespeichert. Verwerfen kannst du sie im Szenenmenü.</numerusform>
        </translation>
    </message>
    <message>
        <source>No permission – changes not transferred</source>
        <translation>Keine Berechtigung – Änderungen nicht übertragen</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) were not transferred and are only stored on this device. They are lost when you sign out.</source>
        <translation>
            <numerusform>%n Änderung wurde nicht übertragen und ist nur auf diesem Gerät gespeichert. Beim Abmelden gehen sie verloren.</numerusform>
            <numerusform>%n Änderungen wurden nicht übertragen und sind nur auf diesem Gerät gespeichert. Beim Abmelden gehen sie verloren.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TacticsBackgroundSheet</name>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>No background</source>
        <translation>Kein Hintergrund</translation>
    </message>
</context>
<context>
    <name>TacticsBoardCanvas</name>
    <message>
        <source>Tactics boards could not be loaded.</source>
        <translation>Taktiktafeln konnten nicht geladen werden.</translation>
    </message>
    <message>
        <source>New board</source>
        <translation>Neue Tafel</translation>
    </message>
    <message>
        <source>Board</source>
        <translation>Tafel</translation>
    </message>
    <message>
        <source>Board menu</source>
        <translation>Tafelmenü</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Bewegen</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Heim</translation>
    </message>
    <message>
        <source>Away</source>
        <translation>Gast</translation>
    </message>
    <message>
        <source>Ball</source>
        <translation>Ball</translation>
    </message>
    <message>
        <source>Reset view</source>
        <translation>Ansicht zurücksetzen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>No boards yet</source>
        <translation>Noch keine Tafeln</translation>
    </message>
    <message>
        <source>Select a board</source>
        <translation>Wähle eine Tafel</translation>
    </message>
    <message>
        <source>No boards are set up for this team yet. The club configures them at %1.</source>
        <translation>Für diese Mannschaft sind noch keine Tafeln eingerichtet. Der Verein legt sie unter %1 an.</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Rename board</source>
        <translation>Tafel umbenennen</translation>
    </message>
    <message>
        <source>Unlink scene</source>
        <translation>Verknüpfung lösen</translation>
    </message>
    <message>
        <source>Delete board</source>
        <translation>Tafel löschen</translation>
    </message>
</context>
<context>
    <name>TacticsFigureEditSheet</name>
    <message>
        <source>Label</source>
        <translation>Beschriftung</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>Remove figure</source>
        <translation>Figur entfernen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>TacticsRenameDialog</name>
    <message>
        <source>Rename board</source>
        <translation>Tafel umbenennen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>TagDefinitionEditSheet</name>
    <message>
        <source>Edit tag</source>
        <translation>Tag bearbeiten</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>No category</source>
        <translation>Keine Kategorie</translation>
    </message>
    <message>
        <source>Count in statistics</source>
        <translation>In Statistik zählen</translation>
    </message>
    <message>
        <source>The tag appears in the session statistics menu with its usage count.</source>
        <translation>Das Tag erscheint im Statistik-Menü der Session mit seiner Häufigkeit.</translation>
    </message>
    <message>
        <source>Show in scene list</source>
        <translation>In Szenenliste anzeigen</translation>
    </message>
    <message>
        <source>Off: the scene is still created — it only appears in the list when you filter for this tag. Whether it counts towards stats is up to the switch above.</source>
        <translation>Aus: Die Szene wird trotzdem angelegt — sie taucht in der Liste erst auf, wenn du im Filter danach suchst. Ob sie in die Statistik zählt, entscheidet der Schalter darüber.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Delete tag</source>
        <translation>Tag löschen</translation>
    </message>
    <message>
        <source>The tag &quot;%1&quot; will be deleted. Existing scene markers will be kept.</source>
        <translation>Der Tag „%1“ wird gelöscht. Bereits vergebene Markierungen in Szenen bleiben erhalten.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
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
        <translation>Noch keine Tags</translation>
    </message>
    <message>
        <source>Create a category to</source>
        <translation>Erstelle eine Kategorie, um deine Tags zu</translation>
    </message>
    <message>
        <source>structure your tags.</source>
        <translation>strukturieren.</translation>
    </message>
    <message>
        <source>Uncategorized</source>
        <translation>Ohne Kategorie</translation>
    </message>
    <message>
        <source>New category</source>
        <translation>Neue Kategorie</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Privat</translation>
    </message>
    <message>
        <source>Change color</source>
        <translation>Farbe ändern</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Tag name…</source>
        <translation>Tag-Name…</translation>
    </message>
    <message>
        <source>Choose color</source>
        <translation>Farbe wählen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete category</source>
        <translation>Kategorie löschen</translation>
    </message>
    <message>
        <source>The category &quot;%1&quot; will be deleted. All associated tags will be kept but lose their category.</source>
        <translation>Die Kategorie „%1“ wird gelöscht. Alle zugehörigen Tags bleiben erhalten, verlieren aber ihre Kategorie.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>TagSelectionBoard</name>
    <message>
        <source>Hidden from scene list</source>
        <translation>Nicht in der Szenenliste</translation>
    </message>
</context>
<context>
    <name>TaggingFocusChangeButton</name>
    <message>
        <source>Change focus</source>
        <translation>Fokus ändern</translation>
    </message>
</context>
<context>
    <name>TaggingFocusChipRow</name>
    <message>
        <source>+%1 hidden</source>
        <translation>+%1 ausgeblendet</translation>
    </message>
    <message>
        <source>All categories</source>
        <translation>Alle Kategorien</translation>
    </message>
</context>
<context>
    <name>TaggingFocusSheet</name>
    <message>
        <source>My tagging focus</source>
        <translation>Mein Tagging-Fokus</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Pick the categories you want to tag. The others are only hidden – tags already assigned stay untouched.</source>
        <translation>Wähle die Kategorien, die du taggen willst. Die übrigen werden nur ausgeblendet – bereits vergebene Tags bleiben erhalten.</translation>
    </message>
</context>
<context>
    <name>TaggingScreenHost</name>
    <message>
        <source>Live tagging</source>
        <translation>Live-Tagging</translation>
    </message>
    <message>
        <source>Live tagging is not available in this version.</source>
        <translation>Live-Tagging ist in dieser Version noch nicht verfügbar.</translation>
    </message>
</context>
<context>
    <name>UplinkForgetDialog</name>
    <message>
        <source>Are you sure?</source>
        <translation>Bist du sicher?</translation>
    </message>
    <message>
        <source>Do you really want to delete &apos;%1&apos;?</source>
        <translation>Möchtest du wirklich &apos;%1&apos; löschen?</translation>
    </message>
    <message>
        <source>The Zavro box is currently connected to this network — it may lose its internet connection.</source>
        <translation>Die Zavro-Box ist gerade mit diesem Netzwerk verbunden — sie kann dadurch die Internetverbindung verlieren.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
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
        <translation>Sehr gut</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Gut</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Weak</source>
        <translation>Schwach</translation>
    </message>
    <message>
        <source>Remove network</source>
        <translation>Netzwerk entfernen</translation>
    </message>
</context>
<context>
    <name>UplinkPasswordPrompt</name>
    <message>
        <source>Connect to &quot;%1&quot;</source>
        <translation>Mit „%1“ verbinden</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Pick another network</source>
        <translation>Anderes Netzwerk wählen</translation>
    </message>
</context>
<context>
    <name>UplinkWifiSection</name>
    <message>
        <source>Connection to the Zavro box failed: no_recorder_session</source>
        <translation>Verbindung zur Zavro-Box fehlgeschlagen: no_recorder_session</translation>
    </message>
    <message>
        <source>Connection failed: %1</source>
        <translation>Verbindung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Internet connection</source>
        <translation>Internet-Verbindung</translation>
    </message>
    <message>
        <source>Choose the wifi network the Zavro box should connect to.</source>
        <translation>Wähle das WLAN, mit dem sich die Zavro-Box verbinden soll.</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Known networks</source>
        <translation>Bekannte Netzwerke</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Other networks</source>
        <translation>Andere Netzwerke</translation>
    </message>
    <message>
        <source>Searching for networks …</source>
        <translation>Suche nach Netzwerken …</translation>
    </message>
    <message>
        <source>Network scan failed</source>
        <translation>Netzwerksuche fehlgeschlagen</translation>
    </message>
    <message>
        <source>No other networks found</source>
        <translation>Keine weiteren Netzwerke gefunden</translation>
    </message>
</context>
<context>
    <name>UserMenu</name>
    <message>
        <source>My profile</source>
        <translation>Mein Profil</translation>
    </message>
    <message>
        <source>Sign in with account</source>
        <translation>Mit Account anmelden</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>Sammlungen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
</context>
<context>
    <name>VoiceChannelsPanel</name>
    <message>
        <source>Intercom</source>
        <translation>Funk</translation>
    </message>
    <message>
        <source>Zavro Box WiFi only · headphones recommended</source>
        <translation>Nur im Zavro-Box-WLAN · Kopfhörer empfohlen</translation>
    </message>
    <message>
        <source>Loading channels…</source>
        <translation>Kanäle werden geladen…</translation>
    </message>
    <message>
        <source>Could not load channels</source>
        <translation>Kanäle konnten nicht geladen werden</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>1 in channel</source>
        <translation>1 im Kanal</translation>
    </message>
    <message numerus="yes">
        <source>%n in channel</source>
        <translation>
            <numerusform>%n im Kanal</numerusform>
            <numerusform>%n im Kanal</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is speaking…</source>
        <translation>%1 spricht…</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Beitreten</translation>
    </message>
    <message>
        <source>Create channel</source>
        <translation>Kanal anlegen</translation>
    </message>
    <message>
        <source>New channel</source>
        <translation>Neuer Kanal</translation>
    </message>
    <message>
        <source>Channel name</source>
        <translation>Name des Kanals</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>VoicePanel</name>
    <message>
        <source>Intercom</source>
        <translation>Funk</translation>
    </message>
    <message>
        <source>You are in a voice channel of this session. Hold the intercom button to talk.</source>
        <translation>Du bist in einem Sprachkanal dieser Session. Halte die Funk-Taste gedrückt, um zu sprechen.</translation>
    </message>
    <message>
        <source>The voice channels of this session are not available on this device yet.</source>
        <translation>Die Sprachkanäle dieser Session sind auf diesem Gerät noch nicht verfügbar.</translation>
    </message>
</context>
<context>
    <name>WhatsNewDialog</name>
    <message>
        <source>New in Zavro %1</source>
        <translation>Neu in Zavro %1</translation>
    </message>
    <message>
        <source>Let’s go</source>
        <translation>Los geht’s</translation>
    </message>
</context>
<context>
    <name>WireOutdatedGate</name>
    <message>
        <source>App update required</source>
        <translation>App-Update erforderlich</translation>
    </message>
    <message>
        <source>This version of Zavro can no longer talk to the server. Please update the app so your data keeps syncing.</source>
        <translation>Diese Version von Zavro spricht nicht mehr mit dem Server. Bitte aktualisiere die App, damit deine Daten weiter synchronisiert werden.</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
</context>
<context>
    <name>WorkspaceRoute</name>
    <message>
        <source>Unknown container: %1</source>
        <translation>Unbekannter Container: %1</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>The link does not name a session, collection or scene list that Zavro can open. It may be incomplete, or the content was removed. Open it again from the team page.</source>
        <translation>Der Link nennt keine Session, Sammlung oder Szenenliste, die Zavro öffnen kann. Vielleicht ist er unvollständig, oder der Inhalt wurde entfernt. Öffne ihn erneut über die Teamseite.</translation>
    </message>
    <message>
        <source>Back to home</source>
        <translation>Zur Startseite</translation>
    </message>
</context>
<context>
    <name>ZavroSeekBar</name>
    <message>
        <source>Let the seek bar hide</source>
        <translation>Zeitleiste ausblenden lassen</translation>
    </message>
    <message>
        <source>Keep the seek bar shown</source>
        <translation>Zeitleiste eingeblendet lassen</translation>
    </message>
    <message>
        <source>Hide scene markers</source>
        <translation>Szenenmarken ausblenden</translation>
    </message>
    <message>
        <source>Show scene markers</source>
        <translation>Szenenmarken einblenden</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Ton einschalten</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stummschalten</translation>
    </message>
</context>
<context>
    <name>zavro::AcceptOpponentShareCubit</name>
    <message>
        <source>Not enough storage in this team.</source>
        <translation>Nicht genug Speicher in dieser Mannschaft.</translation>
    </message>
    <message>
        <source>Different sport — link without taking over the events.</source>
        <translation>Andere Sportart — verknüpfe ohne Ereignis-Übernahme.</translation>
    </message>
    <message>
        <source>This game is already linked.</source>
        <translation>Dieses Spiel ist bereits verknüpft.</translation>
    </message>
    <message>
        <source>Couldn&apos;t link the game. Please try again.</source>
        <translation>Konnte das Spiel nicht verknüpfen. Bitte versuch es erneut.</translation>
    </message>
    <message>
        <source>Estimated storage</source>
        <translation>Voraussichtlicher Speicher</translation>
    </message>
    <message>
        <source>h</source>
        <translation>Std.</translation>
    </message>
</context>
<context>
    <name>zavro::AccountSheetCubit</name>
    <message>
        <source>The changes stay stored for %1. Sign in with that account to upload them.</source>
        <translation>Die Änderungen bleiben für %1 gespeichert. Melde dich mit diesem Konto an, um sie hochzuladen.</translation>
    </message>
</context>
<context>
    <name>zavro::BoxAutoUpdateCubit</name>
    <message>
        <source>Could not save update setting.</source>
        <translation>Update-Einstellung konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Could not start the update.</source>
        <translation>Update konnte nicht gestartet werden.</translation>
    </message>
</context>
<context>
    <name>zavro::BoxPageController</name>
    <message>
        <source>Could not exclude recording.</source>
        <translation>Aufnahme konnte nicht ausgeschlossen werden.</translation>
    </message>
    <message>
        <source>Recording deleted from the box. It stays available in the cloud.</source>
        <translation>Aufnahme von der Box gelöscht. In der Cloud bleibt sie verfügbar.</translation>
    </message>
    <message>
        <source>Recording deleted.</source>
        <translation>Aufnahme gelöscht.</translation>
    </message>
    <message>
        <source>This recording is still running. Stop it first.</source>
        <translation>Die Aufnahme läuft noch. Stoppe sie zuerst.</translation>
    </message>
    <message>
        <source>Could not delete the recording.</source>
        <translation>Aufnahme konnte nicht gelöscht werden.</translation>
    </message>
</context>
<context>
    <name>zavro::BoxSettingsCubit</name>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>Could not save upload setting.</source>
        <translation>Upload-Einstellung konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Password changed — please log in again.</source>
        <translation>Passwort geändert — bitte neu anmelden.</translation>
    </message>
</context>
<context>
    <name>zavro::CollectionListCubit</name>
    <message>
        <source>Error loading</source>
        <translation>Fehler beim Laden</translation>
    </message>
    <message>
        <source>Added to collection</source>
        <translation>Zur Sammlung hinzugefügt</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Collection not found</source>
        <translation>Sammlung nicht gefunden</translation>
    </message>
</context>
<context>
    <name>zavro::ContainerMenuController</name>
    <message>
        <source>Download diagnostics copied to the clipboard</source>
        <translation>Download-Diagnose in die Zwischenablage kopiert</translation>
    </message>
</context>
<context>
    <name>zavro::ContainerReleaseController</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Video release withdrawn</source>
        <translation>Video-Freigabe zurückgenommen</translation>
    </message>
    <message>
        <source>Released: the players can now watch the whole match.</source>
        <translation>Freigegeben: Die Spieler können jetzt das ganze Spiel ansehen.</translation>
    </message>
    <message>
        <source>Audio disabled for players</source>
        <translation>Ton für Spieler deaktiviert</translation>
    </message>
    <message>
        <source>Audio enabled for players</source>
        <translation>Ton für Spieler aktiviert</translation>
    </message>
    <message>
        <source>Dynamic collections cannot be released.</source>
        <translation>Dynamische Sammlungen können nicht freigegeben werden.</translation>
    </message>
    <message>
        <source>Release withdrawn</source>
        <translation>Freigabe zurückgenommen</translation>
    </message>
    <message>
        <source>Players can see the scenes in this collection. Anything you add later becomes visible immediately.</source>
        <translation>Spieler sehen die Szenen dieser Sammlung. Was du später hinzufügst, wird sofort sichtbar.</translation>
    </message>
</context>
<context>
    <name>zavro::ContainerSceneList</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Inbox</translation>
    </message>
    <message>
        <source>My scenes</source>
        <translation>Meine Szenen</translation>
    </message>
    <message>
        <source>Shared session</source>
        <translation>Geteilte Session</translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s)</source>
        <translation>
            <numerusform>%n Szene</numerusform>
            <numerusform>%n Szenen</numerusform>
        </translation>
    </message>
    <message>
        <source>From %1</source>
        <translation>Von %1</translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation>Szenen</translation>
    </message>
</context>
<context>
    <name>zavro::ContainerStatsCubit</name>
    <message>
        <source>No category</source>
        <translation>Keine Kategorie</translation>
    </message>
    <message>
        <source>Statistics could not be loaded.</source>
        <translation>Statistik konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>No tag has been used in this session yet.</source>
        <translation>In dieser Session wurde noch kein Tag vergeben.</translation>
    </message>
    <message>
        <source>No tags enabled for statistics. You can turn them on in tag management.</source>
        <translation>Keine Tags für die Statistik freigegeben. In der Tag-Verwaltung aktivierbar.</translation>
    </message>
    <message numerus="yes">
        <source>%n more tag(s) not marked as countable.</source>
        <translation>
            <numerusform>Ein weiteres Tag ist nicht als statistikfähig markiert.</numerusform>
            <numerusform>%n weitere Tags sind nicht als statistikfähig markiert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zavro::DebugUnlockDetector</name>
    <message numerus="yes">
        <source>%n more taps until diagnostic mode</source>
        <translation>
            <numerusform>Noch %n Taps bis zum Diagnose-Modus</numerusform>
            <numerusform>Noch %n Taps bis zum Diagnose-Modus</numerusform>
        </translation>
    </message>
    <message>
        <source>Diagnostic mode enabled</source>
        <translation>Diagnose-Modus aktiviert</translation>
    </message>
    <message>
        <source>Diagnostic mode disabled</source>
        <translation>Diagnose-Modus deaktiviert</translation>
    </message>
</context>
<context>
    <name>zavro::DownloadProgressParts</name>
    <message>
        <source>%1/%2 min</source>
        <translation>%1/%2 Min</translation>
    </message>
</context>
<context>
    <name>zavro::ForgotPasswordCubit</name>
    <message>
        <source>Please enter your email address.</source>
        <translation>Bitte gib deine E-Mail-Adresse ein.</translation>
    </message>
    <message>
        <source>That doesn&apos;t look like a valid email address.</source>
        <translation>Das sieht nicht nach einer gültigen E-Mail-Adresse aus.</translation>
    </message>
    <message>
        <source>You&apos;ve requested several reset emails recently. Wait a few minutes and try again.</source>
        <translation>Du hast in letzter Zeit schon mehrere Reset-Mails angefordert. Bitte warte ein paar Minuten und versuche es erneut.</translation>
    </message>
    <message>
        <source>The account service is unavailable right now. Please try again in a moment.</source>
        <translation>Der Account-Service ist gerade nicht erreichbar. Bitte versuche es gleich nochmal.</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>Etwas ist schiefgelaufen. Bitte versuche es erneut.</translation>
    </message>
</context>
<context>
    <name>zavro::HandballCockpitModel</name>
    <message>
        <source>Shot</source>
        <translation>Wurf</translation>
    </message>
    <message>
        <source>Tech. error</source>
        <translation>Techn. Fehler</translation>
    </message>
    <message>
        <source>2-min</source>
        <translation>2-Min</translation>
    </message>
    <message>
        <source>Throw-off</source>
        <translation>Anwurf</translation>
    </message>
    <message>
        <source>Half-time</source>
        <translation>Halbzeit</translation>
    </message>
    <message>
        <source>Game end</source>
        <translation>Spielende</translation>
    </message>
</context>
<context>
    <name>zavro::InviteCodeForm</name>
    <message>
        <source>The code is 8 characters long (letters and digits).</source>
        <translation>Der Code besteht aus 8 Zeichen (Buchstaben und Ziffern).</translation>
    </message>
    <message>
        <source>We could not reach the server. Check your connection and try again.</source>
        <translation>Wir konnten den Server nicht erreichen. Prüfe deine Internetverbindung und versuche es erneut.</translation>
    </message>
    <message>
        <source>This invitation link has expired or was revoked. Ask your coach for a new one.</source>
        <translation>Dieser Einladungslink ist abgelaufen oder wurde widerrufen. Bitte deinen Trainer um einen neuen.</translation>
    </message>
</context>
<context>
    <name>zavro::LegalDocumentCubit</name>
    <message>
        <source>As of: %1</source>
        <translation>Stand: %1</translation>
    </message>
</context>
<context>
    <name>zavro::LiveTaggingPageController</name>
    <message>
        <source>Tagging no longer allowed</source>
        <translation>Taggen nicht mehr erlaubt</translation>
    </message>
    <message>
        <source>You can no longer tag in this team. Live tagging was closed, scenes you already captured are kept.</source>
        <translation>Du darfst in dieser Mannschaft nicht mehr taggen. Live-Tagging wurde geschlossen, bereits erfasste Szenen bleiben erhalten.</translation>
    </message>
</context>
<context>
    <name>zavro::MatchSetupLauncher</name>
    <message>
        <source>Bench</source>
        <translation>Bank</translation>
    </message>
</context>
<context>
    <name>zavro::MediaMenuController</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Videos of this session will be uploaded again.</source>
        <translation>Videos dieser Session werden wieder hochgeladen.</translation>
    </message>
    <message>
        <source>Videos of this session will not be uploaded.</source>
        <translation>Videos dieser Session werden nicht hochgeladen.</translation>
    </message>
</context>
<context>
    <name>zavro::OperatorControlBarModel</name>
    <message>
        <source>%1 recorded</source>
        <translation>%1 erfasst</translation>
    </message>
</context>
<context>
    <name>zavro::OperatorControlSheetModel</name>
    <message>
        <source>Player</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Team</source>
        <translation>Mannschaft</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
</context>
<context>
    <name>zavro::ParallelVideoSwitcherController</name>
    <message>
        <source>Moment unavailable</source>
        <translation>Moment nicht verfügbar</translation>
    </message>
    <message>
        <source>Playback on mobile data disabled</source>
        <translation>Wiedergabe über mobile Daten deaktiviert</translation>
    </message>
</context>
<context>
    <name>zavro::PresentationMenuController</name>
    <message>
        <source>Not available</source>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>External display detected</source>
        <translation>Externes Display erkannt</translation>
    </message>
    <message>
        <source>Presentation running</source>
        <translation>Präsentation läuft</translation>
    </message>
    <message>
        <source>External display ready</source>
        <translation>Externes Display bereit</translation>
    </message>
    <message>
        <source>No external display</source>
        <translation>Kein externes Display</translation>
    </message>
    <message>
        <source>Presentation is not available on this device.</source>
        <translation>Präsentation ist auf diesem Gerät nicht verfügbar.</translation>
    </message>
    <message>
        <source>Connect a second display.</source>
        <translation>Schließe ein zweites Display an.</translation>
    </message>
    <message>
        <source>%1 · %2 × %3</source>
        <translation>%1 · %2 × %3</translation>
    </message>
    <message>
        <source>This display is mirroring another display. Configure it as an extended display in the system display settings to start the presentation.</source>
        <translation>Dieses Display spiegelt ein anderes Display. Konfiguriere es in den Systemeinstellungen als erweitertes Display, um die Präsentation zu starten.</translation>
    </message>
    <message>
        <source>Stop presentation</source>
        <translation>Präsentation stoppen</translation>
    </message>
    <message>
        <source>Present</source>
        <translation>Präsentieren</translation>
    </message>
    <message>
        <source>Presentation could not be started.</source>
        <translation>Präsentation konnte nicht gestartet werden.</translation>
    </message>
</context>
<context>
    <name>zavro::RecorderSetupBloc</name>
    <message>
        <source>The password must not begin or end with a space.</source>
        <translation>Das Passwort darf nicht mit einem Leerzeichen beginnen oder enden.</translation>
    </message>
</context>
<context>
    <name>zavro::RecorderStorageCubit</name>
    <message>
        <source>Success! Your recorder is now connected.</source>
        <translation>Geschafft! Deine Box ist jetzt verbunden.</translation>
    </message>
</context>
<context>
    <name>zavro::RecordingDisruptionBanners</name>
    <message>
        <source>Wrong camera credentials</source>
        <translation>Falsche Zugangsdaten zur Kamera</translation>
    </message>
    <message>
        <source>Camera unreachable</source>
        <translation>Kamera nicht erreichbar</translation>
    </message>
    <message>
        <source>Unstable connection</source>
        <translation>Verbindung instabil</translation>
    </message>
    <message>
        <source>Camera stream frozen</source>
        <translation>Kamera-Stream eingefroren</translation>
    </message>
    <message>
        <source>Storage full</source>
        <translation>Speicher voll</translation>
    </message>
    <message>
        <source>Internal error</source>
        <translation>Interner Fehler</translation>
    </message>
    <message>
        <source>Lost connection to camera</source>
        <translation>Verbindung zur Kamera verloren</translation>
    </message>
    <message>
        <source>Recording aborted — %1</source>
        <translation>Aufnahme abgebrochen — %1</translation>
    </message>
    <message>
        <source>Lost connection to camera — retrying now</source>
        <translation>Verbindung zur Kamera verloren — neuer Versuch läuft</translation>
    </message>
    <message>
        <source>Lost connection to camera — retrying in %1s (%2/%3)</source>
        <translation>Verbindung zur Kamera verloren — neuer Versuch in %1s (%2/%3)</translation>
    </message>
    <message>
        <source>Recording can&apos;t start because the session has been deleted.</source>
        <translation>Die Aufnahme kann nicht starten, weil die Session gelöscht wurde.</translation>
    </message>
    <message>
        <source>This camera is currently recording in another session.</source>
        <translation>Diese Kamera nimmt gerade in einer anderen Session auf.</translation>
    </message>
    <message>
        <source>Could not start the recording. Please try again.</source>
        <translation>Die Aufnahme konnte nicht gestartet werden. Bitte versuche es erneut.</translation>
    </message>
    <message>
        <source>Failed to stop the recording.</source>
        <translation>Die Aufnahme konnte nicht gestoppt werden.</translation>
    </message>
</context>
<context>
    <name>zavro::RouterApWifiCubit</name>
    <message>
        <source>The wifi details could not be changed: %1</source>
        <translation>Die WLAN-Daten konnten nicht geändert werden: %1</translation>
    </message>
</context>
<context>
    <name>zavro::RouterGuestWifiCubit</name>
    <message>
        <source>The guest WiFi code could not be refreshed.</source>
        <translation>Der Gast-WLAN-Code konnte nicht erneuert werden.</translation>
    </message>
    <message>
        <source>The guest WiFi code was refreshed.</source>
        <translation>Der Gast-WLAN-Code wurde erneuert.</translation>
    </message>
    <message>
        <source>The refresh is taking longer than expected. The current code remains visible until the new one is active on the router.</source>
        <translation>Die Erneuerung dauert länger als erwartet. Der bisherige Code bleibt sichtbar, bis der neue auf dem Router aktiv ist.</translation>
    </message>
</context>
<context>
    <name>zavro::SceneContainerPageController</name>
    <message>
        <source>Unsaved changes</source>
        <translation>Ungespeicherte Änderungen</translation>
    </message>
</context>
<context>
    <name>zavro::SceneMenuController</name>
    <message>
        <source>%1 of %2 scenes</source>
        <translation>%1 von %2 Szenen</translation>
    </message>
    <message>
        <source>All %1 scenes only carry hidden tags.
Show them via the filter or the switch below.</source>
        <translation>Alle %1 Szenen tragen nur ausgeblendete Tags. Zeige sie über den Filter oder den Schalter unten an.</translation>
    </message>
    <message>
        <source>All %1 scenes hidden by filters.
Remove filters to show them.</source>
        <translation>Alle %1 Szenen sind durch Filter ausgeblendet. Entferne die Filter, um sie einzublenden.</translation>
    </message>
    <message>
        <source>Focus active</source>
        <translation>Fokus aktiv</translation>
    </message>
    <message numerus="yes">
        <source>Focus active — %n scene(s) hidden</source>
        <translation>
            <numerusform>Fokus aktiv — 1 Szene ausgeblendet</numerusform>
            <numerusform>Fokus aktiv — %n Szenen ausgeblendet</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zavro::ScenePreviewCubit</name>
    <message>
        <source>This scene is no longer available.</source>
        <translation>Diese Szene ist nicht mehr verfügbar.</translation>
    </message>
    <message>
        <source>Lost connection. Please try again shortly.</source>
        <translation>Verbindung verloren. Versuche es gleich nochmal.</translation>
    </message>
    <message>
        <source>Could not load the scene.</source>
        <translation>Die Szene konnte nicht geladen werden.</translation>
    </message>
</context>
<context>
    <name>zavro::SessionActionLabels</name>
    <message>
        <source>Home</source>
        <translation>Heim</translation>
    </message>
    <message>
        <source>Away</source>
        <translation>Gast</translation>
    </message>
    <message>
        <source>Kick-off</source>
        <translation>Anstoß</translation>
    </message>
    <message>
        <source>Goal</source>
        <translation>Tor</translation>
    </message>
    <message>
        <source>Goal disallowed</source>
        <translation>Tor aberkannt</translation>
    </message>
    <message>
        <source>Half-time</source>
        <translation>Halbzeit</translation>
    </message>
    <message>
        <source>Full time</source>
        <translation>Abpfiff</translation>
    </message>
    <message>
        <source>Substitution</source>
        <translation>Wechsel</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Penalty scored</source>
        <translation>Elfmeter verwandelt</translation>
    </message>
    <message>
        <source>Penalty missed</source>
        <translation>Elfmeter verschossen</translation>
    </message>
    <message>
        <source>Period start</source>
        <translation>Periodenbeginn</translation>
    </message>
    <message>
        <source>Period end</source>
        <translation>Periodenende</translation>
    </message>
    <message>
        <source>Shot</source>
        <translation>Wurf</translation>
    </message>
    <message>
        <source>Tech. error</source>
        <translation>Techn. Fehler</translation>
    </message>
    <message>
        <source>2-min</source>
        <translation>2-Min</translation>
    </message>
    <message>
        <source>Throw-off</source>
        <translation>Anwurf</translation>
    </message>
    <message>
        <source>Game end</source>
        <translation>Spielende</translation>
    </message>
</context>
<context>
    <name>zavro::SessionContainerGate</name>
    <message>
        <source>This session has been deleted.</source>
        <translation>Diese Session wurde gelöscht.</translation>
    </message>
</context>
<context>
    <name>zavro::SessionDownloadDialogModel</name>
    <message>
        <source>An unknown error occurred</source>
        <translation>Ein unbekannter Fehler ist aufgetreten</translation>
    </message>
    <message>
        <source>Server and recorder not connected</source>
        <translation>Server und Rekorder nicht verbunden</translation>
    </message>
    <message>
        <source>Server not connected</source>
        <translation>Server nicht verbunden</translation>
    </message>
    <message>
        <source>Recorder not connected</source>
        <translation>Rekorder nicht verbunden</translation>
    </message>
    <message>
        <source>Deleting...</source>
        <translation>Wird gelöscht...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inaktiv</translation>
    </message>
    <message>
        <source>Checking local files…</source>
        <translation>Lokale Dateien werden geprüft …</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Ausstehend</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Wird heruntergeladen...</translation>
    </message>
    <message>
        <source>Paused — source unavailable</source>
        <translation>Pausiert – Quelle nicht erreichbar</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Abgeschlossen</translation>
    </message>
    <message>
        <source>Complete up to the current recording state</source>
        <translation>Bis zum aktuellen Aufnahmestand vollständig</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
</context>
<context>
    <name>zavro::SessionEventModificationBloc</name>
    <message>
        <source>The scene could not be saved.</source>
        <translation>Die Szene konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The change to the scene could not be saved.</source>
        <translation>Die Änderung an der Szene konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The event could not be deleted.</source>
        <translation>Das Ereignis konnte nicht gelöscht werden.</translation>
    </message>
</context>
<context>
    <name>zavro::SessionShareContentModel</name>
    <message>
        <source>Link copied</source>
        <translation>Link kopiert</translation>
    </message>
    <message>
        <source>Could not open sharing.</source>
        <translation>Teilen konnte nicht geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>zavro::ShareCubit</name>
    <message>
        <source>Link copied</source>
        <translation>Link kopiert</translation>
    </message>
    <message>
        <source>Could not create link</source>
        <translation>Link konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>The Zavro cloud did not activate it. Share again to get a new link.</source>
        <translation>Die Zavro Cloud hat ihn nicht aktiviert. Teile erneut, um einen neuen Link zu bekommen.</translation>
    </message>
</context>
<context>
    <name>zavro::ShareLandingController</name>
    <message>
        <source>You don&apos;t have access to this scene. Ask the sender for an invitation.</source>
        <translation>Du hast keinen Zugriff auf diese Szene. Frage die teilende Person nach einer Einladung.</translation>
    </message>
    <message>
        <source>This link needs a newer version of the app. Please update Zavro.</source>
        <translation>Dieser Link verlangt eine neuere App-Version. Bitte aktualisiere die Zavro-App.</translation>
    </message>
    <message>
        <source>This link is incomplete or malformed.</source>
        <translation>Dieser Link ist unvollständig oder beschädigt.</translation>
    </message>
    <message>
        <source>This session has already been claimed by a team.</source>
        <translation>Diese Session wurde bereits von einem Team übernommen.</translation>
    </message>
    <message>
        <source>This link has expired or was revoked.</source>
        <translation>Dieser Link ist abgelaufen oder wurde zurückgezogen.</translation>
    </message>
</context>
<context>
    <name>zavro::SplashRescueCubit</name>
    <message>
        <source>Delete all videos</source>
        <translation>Alle Videos löschen</translation>
    </message>
    <message>
        <source>Removes all downloaded videos. Cloud copies remain intact.</source>
        <translation>Entfernt alle heruntergeladenen Videos. Cloud-Kopien bleiben erhalten.</translation>
    </message>
    <message>
        <source>Clear cache</source>
        <translation>Cache leeren</translation>
    </message>
    <message>
        <source>Deletes the app&apos;s logs, error reports not yet sent and temporary player data.</source>
        <translation>Löscht die Logs der App, noch nicht gesendete Fehlerberichte und temporäre Player-Daten.</translation>
    </message>
    <message>
        <source>Reset app completely</source>
        <translation>App vollständig zurücksetzen</translation>
    </message>
    <message>
        <source>You will lose all sessions and settings. Cloud data remains intact.</source>
        <translation>Du wirst alle Sessions und Einstellungen verlieren. Cloud-Daten bleiben erhalten.</translation>
    </message>
    <message>
        <source>Cleanup failed. Please try again.</source>
        <translation>Aufräumen fehlgeschlagen. Versuche es erneut.</translation>
    </message>
    <message>
        <source>%1 freed</source>
        <translation>%1 freigeräumt</translation>
    </message>
    <message>
        <source>Delete videos</source>
        <translation>Videos löschen</translation>
    </message>
    <message>
        <source>Reset app</source>
        <translation>App zurücksetzen</translation>
    </message>
    <message>
        <source>Counting changes not yet synced…</source>
        <translation>Nicht synchronisierte Änderungen werden gezählt…</translation>
    </message>
    <message>
        <source>All changes have been confirmed by the server.</source>
        <translation>Alle Änderungen sind vom Server bestätigt.</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) have not been confirmed by the server yet and will be lost.</source>
        <translation>
            <numerusform>%n Änderung ist noch nicht vom Server bestätigt und geht verloren.</numerusform>
            <numerusform>%n Änderungen sind noch nicht vom Server bestätigt und gehen verloren.</numerusform>
        </translation>
    </message>
    <message>
        <source>The number of changes the server has not confirmed yet could not be determined. Changes not yet synced will be lost.</source>
        <translation>Wie viele Änderungen der Server noch nicht bestätigt hat, ließ sich nicht ermitteln. Nicht synchronisierte Änderungen gehen verloren.</translation>
    </message>
</context>
<context>
    <name>zavro::StorageFullSheetModel</name>
    <message>
        <source>Zavro&apos;s limit is reached (%1 / %2). You still need %3. Which sessions should be deleted locally?</source>
        <translation>Zavro-Limit erreicht (%1 / %2). Du brauchst noch %3. Welche Sessions sollen lokal gelöscht werden?</translation>
    </message>
    <message>
        <source>%1 selected — %2</source>
        <translation>%1 ausgewählt — %2</translation>
    </message>
</context>
<context>
    <name>zavro::SyncProgressIndicator</name>
    <message>
        <source>Downloading data from the server: %1 items</source>
        <translation>Daten werden vom Server geladen: %1 Elemente</translation>
    </message>
    <message>
        <source>Saving %1 items on this device</source>
        <translation>%1 Elemente werden auf dem Gerät gespeichert</translation>
    </message>
    <message>
        <source>Applying recent changes: %1 of %2</source>
        <translation>Letzte Änderungen werden übernommen: %1 von %2</translation>
    </message>
    <message>
        <source>Loading teams …</source>
        <translation>Teams werden geladen …</translation>
    </message>
</context>
<context>
    <name>zavro::TagManagementCubit</name>
    <message>
        <source>This category was not created: you can only read the tags here.</source>
        <translation>Diese Kategorie wurde nicht angelegt: Du kannst die Tags hier nur ansehen.</translation>
    </message>
</context>
<context>
    <name>zavro::UplinkWifiCubit</name>
    <message>
        <source>Connected to &quot;%1&quot;.</source>
        <translation>Mit „%1“ verbunden.</translation>
    </message>
    <message>
        <source>Couldn&apos;t remove: %1</source>
        <translation>Entfernen fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Removed &quot;%1&quot;</source>
        <translation>„%1“ entfernt</translation>
    </message>
    <message>
        <source>Couldn&apos;t switch wifi: %1</source>
        <translation>WLAN konnte nicht geschaltet werden: %1</translation>
    </message>
    <message>
        <source>Wifi is on, but the box hasn&apos;t connected yet. Pull down to refresh.</source>
        <translation>WLAN ist an, aber die Box hat sich noch nicht verbunden. Zieh die Liste nach unten, um sie zu aktualisieren.</translation>
    </message>
</context>
<context>
    <name>zavro::VoicePanelModel</name>
    <message>
        <source>Coach</source>
        <translation>Trainer</translation>
    </message>
    <message>
        <source>Intercom active</source>
        <translation>Funk aktiv</translation>
    </message>
    <message>
        <source>Channel &quot;%1&quot; is open</source>
        <translation>Sprechkanal „%1“ ist offen</translation>
    </message>
    <message>
        <source>Intercom</source>
        <translation>Funk</translation>
    </message>
    <message>
        <source>Intercom is not available on this computer: the audio components %1 are missing.</source>
        <translation>Funk ist auf diesem Computer nicht verfügbar: Es fehlen die Audio-Komponenten %1.</translation>
    </message>
</context>
<context>
    <name>zavro::WhatsNewDialogModel</name>
    <message>
        <source>The link could not be opened.</source>
        <translation>Der Link konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>This link is not a web address and is not opened.</source>
        <translation>Dieser Link ist keine Webadresse und wird nicht geöffnet.</translation>
    </message>
</context>
<context>
    <name>zavro::WorkspacePageBuilder</name>
    <message>
        <source>The tactics board could not be saved.</source>
        <translation>Die Taktiktafel konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The recording is still live. The local archive is being updated.</source>
        <translation>Die Aufnahme läuft noch. Das lokale Archiv wird aktualisiert.</translation>
    </message>
</context>
<context>
    <name>zavro::WorkspaceSessionHost</name>
    <message>
        <source>Imported events can&apos;t be deleted.</source>
        <translation>Importierte Ereignisse können nicht gelöscht werden.</translation>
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
