<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
    <name>RoutePlaceholderPage</name>
    <message>
        <source>This page is still empty: %1</source>
        <translation>Diese Seite ist noch leer: %1</translation>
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
</TS>
