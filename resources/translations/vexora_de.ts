<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
    <context>
        <name>MainWindow</name>
        <message>
            <source>Show settings dialog</source>
            <translation>Einstellungsdialog anzeigen</translation>
        </message>
        <message>
            <source>To LUT</source>
            <translation>Als LUT</translation>
        </message>
        <message>
            <source>Export the current look as a 3D LUT</source>
            <translation>Den aktuellen Look als 3D-LUT exportieren</translation>
        </message>
        <message>
            <source>To ZL</source>
            <translation>Nach ZL</translation>
        </message>
        <message>
            <source>Export the current look to the Zandrel format</source>
            <translation>Den aktuellen Look im Zandrel-Format exportieren</translation>
        </message>
        <message>
            <source>Presets:</source>
            <translation>Presets:</translation>
        </message>
        <message>
            <source>Enter a name for a preset here and use the save button to save it. Click the arrow to select saved presets.</source>
            <translation>Geben Sie hier einen Namen für ein Preset ein und speichern Sie es mit dem Speichern-Knopf. Klicken Sie auf den Pfeil, um gespeicherte Presets auszuwählen.</translation>
        </message>
        <message>
            <source>Saves a preset with the name entered into the combo box. Names must be unique.</source>
            <translation>Speichert ein Preset unter dem im Auswahlfeld eingegebenen Namen. Namen müssen eindeutig sein.</translation>
        </message>
        <message>
            <source>Deletes the currently selected preset.</source>
            <translation>Löscht das gerade ausgewählte Preset.</translation>
        </message>
        <message>
            <source>Show information about this program</source>
            <translation>Informationen über dieses Programm anzeigen</translation>
        </message>
        <message>
            <source>Display the help page for this program</source>
            <translation>Die Hilfeseite dieses Programms anzeigen</translation>
        </message>
        <message>
            <source>Navigator</source>
            <translation>Navigator</translation>
        </message>
        <message>
            <source>Histogram</source>
            <translation>Histogramm</translation>
        </message>
        <message>
            <source>Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching
and when at least one color channel is 0 or 255 with a red-green-blue hatching.</source>
            <translation>Hebt alle völlig schwarzen (0,0,0) und weißen (255,255,255) Pixel mit einer roten Schraffur hervor
und mit einer rot-grün-blauen Schraffur, wenn mindestens ein Farbkanal 0 oder 255 ist.</translation>
        </message>
        <message>
            <source>Protect Skin Tones</source>
            <translation>Hauttöne schützen</translation>
        </message>
        <message>
            <source>Boost Skin Tones</source>
            <translation>Hauttöne verstärken</translation>
        </message>
        <message>
            <source>Skin Tone Hue</source>
            <translation>Farbton der Hauttöne</translation>
        </message>
        <message>
            <source>Contrast:</source>
            <translation>Kontrast:</translation>
        </message>
        <message>
            <source>Chroma:</source>
            <translation>Chroma:</translation>
        </message>
        <message>
            <source>Luminance:</source>
            <translation>Luminanz:</translation>
        </message>
        <message>
            <source>Decreases (to the left) or increases (to the right) the contrast of the image.</source>
            <translation>Verringert (nach links) oder erhöht (nach rechts) den Kontrast des Bildes.</translation>
        </message>
        <message>
            <source>Makes the contrast increase eight times as strong.</source>
            <translation>Macht die Kontrasterhöhung achtmal so stark.</translation>
        </message>
        <message>
            <source>Decreases (to the left) or increases (to the right) the chroma (colorfulness) of the image.</source>
            <translation>Verringert (nach links) oder erhöht (nach rechts) das Chroma (die Buntheit) des Bildes.</translation>
        </message>
        <message>
            <source>Makes the chroma increase eight times as strong.</source>
            <translation>Macht die Chroma-Erhöhung achtmal so stark.</translation>
        </message>
        <message>
            <source>Decreases (to the left) or increases (to the right) the luminance of the image.</source>
            <translation>Verringert (nach links) oder erhöht (nach rechts) die Luminanz des Bildes.</translation>
        </message>
        <message>
            <source>Makes the luminance change eight times as strong.</source>
            <translation>Macht die Luminanzänderung achtmal so stark.</translation>
        </message>
        <message>
            <source>Resets the sliders to their default values.</source>
            <translation>Setzt die Regler auf ihre Standardwerte zurück.</translation>
        </message>
        <message>
            <source>External View</source>
            <translation>Externe Ansicht</translation>
        </message>
        <message>
            <source>Export as</source>
            <translation>Exportieren als</translation>
        </message>
        <message>
            <source>Could not export filter as Lut</source>
            <translation>Filter konnte nicht als LUT exportiert werden</translation>
        </message>
        <message>
            <source>Could not export filter %1 as LUT of type %2. You may not have permission to write to that directory.</source>
            <translation>Der Filter %1 konnte nicht als LUT vom Typ %2 exportiert werden. Möglicherweise fehlt Ihnen die Berechtigung, in diesen Ordner zu schreiben.</translation>
        </message>
        <message>
            <source>Could not export filter</source>
            <translation>Filter konnte nicht exportiert werden</translation>
        </message>
        <message>
            <source>The filter folder %1 does not exist.</source>
            <translation>Der Filterordner %1 existiert nicht.</translation>
        </message>
        <message>
            <source>Please select a filename to save your new filter</source>
            <translation>Bitte wählen Sie einen Dateinamen für Ihren neuen Filter</translation>
        </message>
        <message>
            <source>Could not write the filter image %1.</source>
            <translation>Das Filterbild %1 konnte nicht geschrieben werden.</translation>
        </message>
        <message>
            <source>Save Image</source>
            <translation>Bild speichern</translation>
        </message>
        <message>
            <source>Could not save image</source>
            <translation>Bild konnte nicht gespeichert werden</translation>
        </message>
        <message>
            <source>The image could not be saved as %1.</source>
            <translation>Das Bild konnte nicht als %1 gespeichert werden.</translation>
        </message>
        <message>
            <source>You may not write to that file.</source>
            <translation>Sie dürfen diese Datei nicht beschreiben.</translation>
        </message>
        <message>
            <source>It is a link that leads to no file.</source>
            <translation>Es ist ein Verweis, der zu keiner Datei führt.</translation>
        </message>
        <message>
            <source>No new file can be made in that folder.</source>
            <translation>In diesem Ordner kann keine neue Datei angelegt werden.</translation>
        </message>
        <message>
            <source>Its metadata could not be written.</source>
            <translation>Seine Metadaten konnten nicht geschrieben werden.</translation>
        </message>
        <message>
            <source>The new file could not take the old one&apos;s place.</source>
            <translation>Die neue Datei konnte die alte nicht ersetzen.</translation>
        </message>
        <message>
            <source>The file that was there is unchanged.</source>
            <translation>Die Datei, die dort war, ist unverändert.</translation>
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
            <source>Preset not saved</source>
            <translation>Preset nicht gespeichert</translation>
        </message>
        <message>
            <source>The preset &quot;%1&quot; could not be saved.</source>
            <translation>Das Preset „%1“ konnte nicht gespeichert werden.</translation>
        </message>
        <message>
            <source>Preset migration error</source>
            <translation>Fehler beim Übernehmen der Presets</translation>
        </message>
        <message>
            <source>Only %1 of %2 presets could be mirgrated!
Please check in %3 which presets were migrated correctly.</source>
            <translation>Nur %1 von %2 Presets konnten übernommen werden!
Bitte prüfen Sie in %3, welche Presets richtig übernommen wurden.</translation>
        </message>
        <message>
            <source>No name given</source>
            <translation>Kein Name angegeben</translation>
        </message>
        <message>
            <source>No name given. Enter a name for the preset.</source>
            <translation>Kein Name angegeben. Geben Sie einen Namen für das Preset ein.</translation>
        </message>
        <message>
            <source>Nothing to save</source>
            <translation>Nichts zu speichern</translation>
        </message>
        <message>
            <source>There are no points in the Vexora.</source>
            <translation>Im Vexora gibt es keine Punkte.</translation>
        </message>
        <message>
            <source>Name exists already</source>
            <translation>Name existiert bereits</translation>
        </message>
        <message>
            <source>A preset with that name exists already, the names must be unique.</source>
            <translation>Ein Preset mit diesem Namen existiert bereits, die Namen müssen eindeutig sein.</translation>
        </message>
        <message>
            <source>Nothing to delete</source>
            <translation>Nichts zu löschen</translation>
        </message>
        <message>
            <source>Nothing selected. Select a preset or enter its name to delete it.</source>
            <translation>Nichts ausgewählt. Wählen Sie ein Preset aus oder geben Sie seinen Namen ein, um es zu löschen.</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>Vexora</source>
            <translation>Vexora</translation>
        </message>
        <message>
            <source>There is not enough memory to start the program.</source>
            <translation>Es ist nicht genug Speicher vorhanden, um das Programm zu starten.</translation>
        </message>
    </context>
    <context>
        <name>dialog_saving</name>
        <message>
            <source>Saving... please wait...</source>
            <translation>Speichern... bitte warten...</translation>
        </message>
        <message>
            <source>Saving...</source>
            <translation>Speichern...</translation>
        </message>
    </context>
    <context>
        <name>dialog_settings</name>
        <message>
            <source>Settings</source>
            <translation>Einstellungen</translation>
        </message>
        <message>
            <source>JPEG Quality:</source>
            <translation>JPEG-Qualität:</translation>
        </message>
        <message>
            <source>LUT Author:</source>
            <translation>LUT-Autor:</translation>
        </message>
        <message>
            <source>Some color profiles are not compatible with all output formats.
In this case another color profile must be used. Use:</source>
            <translation>Manche Farbprofile sind nicht mit allen Ausgabeformaten verträglich.
In diesem Fall muss ein anderes Farbprofil verwendet werden. Verwende:</translation>
        </message>
        <message>
            <source>Language:</source>
            <translation>Sprache:</translation>
        </message>
        <message>
            <source>Invalid JPEG Quality Setting</source>
            <translation>Ungültige JPEG-Qualität</translation>
        </message>
        <message>
            <source>JPEG Quality Setting not recognized.
Enter a number between 1 and 100.</source>
            <translation>Die JPEG-Qualität wurde nicht erkannt.
Geben Sie eine Zahl zwischen 1 und 100 ein.</translation>
        </message>
    </context>
</TS>
