<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Application Information</source>
        <translation>Anwendungsinformationen</translation>
    </message>
    <message>
        <source>Application language changed</source>
        <translation>Sprache der Anwendung geändert</translation>
    </message>
    <message>
        <source>The application language has been changed.
The application needs to be restarted to use the new language.</source>
        <translation>Die Sprache der Anwendung wurde geändert.
Die Anwendung muss neu gestartet werden, um die neue Sprache zu verwenden.</translation>
    </message>
    <message>
        <source>Continue working</source>
        <translation>Weiterarbeiten</translation>
    </message>
    <message>
        <source>Quit now</source>
        <translation>Jetzt beenden</translation>
    </message>
    <message>
        <source>Fatal error</source>
        <translation>Schwerer Fehler</translation>
    </message>
    <message>
        <source>%1 encountered a fatal error and must be terminated:
%2</source>
        <translation>%1 ist auf einen schweren Fehler gestoßen und muss beendet werden:
%2</translation>
    </message>
    <message>
        <source>Out Of Memory while creating an image.</source>
        <translation>Nicht genug Speicher beim Anlegen eines Bildes.</translation>
    </message>
    <message>
        <source>There seems to be not enough usable memory.
You can work with smaller images or use a 64-bit version of this program to avoid this problem. %1 %2</source>
        <translation>Es scheint nicht genug nutzbarer Speicher vorhanden zu sein.
Sie können mit kleineren Bildern arbeiten oder eine 64-Bit-Version dieses Programms verwenden, um das Problem zu vermeiden. %1 %2</translation>
    </message>
</context>
<context>
    <name>ov::application_log</name>
    <message>
        <source>Application Log</source>
        <translation>Anwendungsprotokoll</translation>
    </message>
    <message>
        <source>Save to disk</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Protokoll leeren</translation>
    </message>
    <message>
        <source>Network report</source>
        <translation>Netzwerkbericht</translation>
    </message>
    <message>
        <source>Failed to save application logs</source>
        <translation>Anwendungsprotokolle konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Can't save the application logs to
%1

You might not have write permission or the disk might be full.</source>
        <translation>Die Anwendungsprotokolle können nicht gespeichert werden unter
%1

Möglicherweise fehlt die Schreibberechtigung oder der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>Failed to write the complete application logs to
%1

Could only write %2/%3 bytes. The disk might be full.</source>
        <translation>Die Anwendungsprotokolle konnten nicht vollständig geschrieben werden nach
%1

Nur %2/%3 Bytes wurden geschrieben. Der Datenträger ist möglicherweise voll.</translation>
    </message>
    <message>
        <source>Application logs saved</source>
        <translation>Anwendungsprotokolle gespeichert</translation>
    </message>
    <message>
        <source>The application logs were saved to
%1</source>
        <translation>Die Anwendungsprotokolle wurden gespeichert unter
%1</translation>
    </message>
    <message>
        <source>Clear application logs</source>
        <translation>Anwendungsprotokolle leeren</translation>
    </message>
    <message>
        <source>Do you really want to clear the application logs?</source>
        <translation>Möchten Sie die Anwendungsprotokolle wirklich leeren?</translation>
    </message>
</context>
<context>
    <name>ov::hcl_lut_cone</name>
    <message>
        <source>Create a new point by picking a color.</source>
        <translation>Einen neuen Punkt durch Aufnehmen einer Farbe erstellen.</translation>
    </message>
    <message>
        <source>Adds points for a 2 way color correction (other points are kept).</source>
        <translation>Fügt Punkte für eine 2-Wege-Farbkorrektur hinzu (andere Punkte bleiben erhalten).</translation>
    </message>
    <message>
        <source>Adds points for a 3 way color correction (other points are kept).</source>
        <translation>Fügt Punkte für eine 3-Wege-Farbkorrektur hinzu (andere Punkte bleiben erhalten).</translation>
    </message>
    <message>
        <source>Undo the last change to the cone.</source>
        <translation>Die letzte Änderung am Kegel rückgängig machen.</translation>
    </message>
    <message>
        <source>Redo the last undone change to the cone.</source>
        <translation>Die zuletzt rückgängig gemachte Änderung am Kegel wiederherstellen.</translation>
    </message>
    <message>
        <source>Sets this point to have an automatic radius that goes up to the nearest other point.</source>
        <translation>Gibt diesem Punkt einen automatischen Radius, der bis zum nächsten anderen Punkt reicht.</translation>
    </message>
    <message>
        <source>Shows all colors affected by the selected point.</source>
        <translation>Zeigt alle Farben, die der ausgewählte Punkt beeinflusst.</translation>
    </message>
    <message>
        <source>Disables the selected point.</source>
        <translation>Deaktiviert den ausgewählten Punkt.</translation>
    </message>
    <message>
        <source>Deletes the selected point.</source>
        <translation>Löscht den ausgewählten Punkt.</translation>
    </message>
    <message>
        <source>Sets all points to have an automatic radius that goes up to the nearest other point.</source>
        <translation>Gibt allen Punkten einen automatischen Radius, der bis zum nächsten anderen Punkt reicht.</translation>
    </message>
    <message>
        <source>Deletes all points.</source>
        <translation>Löscht alle Punkte.</translation>
    </message>
    <message>
        <source>Select a new source color by picking a color.</source>
        <translation>Eine neue Quellfarbe durch Aufnehmen einer Farbe wählen.</translation>
    </message>
    <message>
        <source>Select a new source color with a color dialog.</source>
        <translation>Eine neue Quellfarbe mit einem Farbdialog wählen.</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Sets the hue of the selected point's source color.</source>
        <translation>Setzt den Farbton der Quellfarbe des ausgewählten Punkts.</translation>
    </message>
    <message>
        <source>Sets the chroma of the selected point's source color.</source>
        <translation>Setzt die Buntheit der Quellfarbe des ausgewählten Punkts.</translation>
    </message>
    <message>
        <source>Sets the luminance of the selected point's source color.</source>
        <translation>Setzt die Helligkeit der Quellfarbe des ausgewählten Punkts.</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Sets the falloff type of this point to smooth/linear (default).</source>
        <translation>Setzt den Abfall dieses Punkts auf weich/linear (Standard).</translation>
    </message>
    <message>
        <source>Sets the falloff type of this point to steep.</source>
        <translation>Setzt den Abfall dieses Punkts auf steil.</translation>
    </message>
    <message>
        <source>Sets the falloff type of this point to strong.</source>
        <translation>Setzt den Abfall dieses Punkts auf stark.</translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation>Radius:</translation>
    </message>
    <message>
        <source>Sets the influence radius of the selected point.</source>
        <translation>Setzt den Einflussradius des ausgewählten Punkts.</translation>
    </message>
    <message>
        <source>Select a new target color by picking a color.</source>
        <translation>Eine neue Zielfarbe durch Aufnehmen einer Farbe wählen.</translation>
    </message>
    <message>
        <source>Select a new target color with a color dialog.</source>
        <translation>Eine neue Zielfarbe mit einem Farbdialog wählen.</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Sets the hue of the selected point's target color.</source>
        <translation>Setzt den Farbton der Zielfarbe des ausgewählten Punkts.</translation>
    </message>
    <message>
        <source>Sets the chroma of the selected point's target color.</source>
        <translation>Setzt die Buntheit der Zielfarbe des ausgewählten Punkts.</translation>
    </message>
    <message>
        <source>Sets the luminance of the selected point's target color.</source>
        <translation>Setzt die Helligkeit der Zielfarbe des ausgewählten Punkts.</translation>
    </message>
</context>
<context>
    <name>ov::dialog_about</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Webseite:</source>
        <translation>Webseite:</translation>
    </message>
    <message>
        <source>Click here for 3rd party library information</source>
        <translation>Hier klicken für Informationen zu Bibliotheken von Drittanbietern</translation>
    </message>
    <message>
        <source>Copyright © %1 Orvane. All rights reserved.</source>
        <translation>Copyright © %1 Orvane. Alle Rechte vorbehalten.</translation>
    </message>
</context>
<context>
    <name>ov::dialog_3rd_part_lib_info</name>
    <message>
        <source>About 3rd party libraries</source>
        <translation>Über Bibliotheken von Drittanbietern</translation>
    </message>
    <message>
        <source>%1 uses the following open source and/or 3rd party libraries:</source>
        <translation>%1 verwendet die folgenden Open-Source- und/oder Drittanbieter-Bibliotheken:</translation>
    </message>
    <message>
        <source>This software dynamically links to Qt which is licensed under the LGPL license.
The source code for the Qt SDK can be found at https://download.qt.io/</source>
        <translation>Diese Software bindet Qt dynamisch ein, das unter der LGPL-Lizenz steht.
Den Quelltext des Qt SDK finden Sie unter https://download.qt.io/</translation>
    </message>
</context>
</TS>
