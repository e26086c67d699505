<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QPrintDialog</name>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
</context>
<context>
    <name>ShownText</name>
    <message>
        <source>No files added.</source>
        <translation>Keine Dateien hinzugefügt.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>Der Ordner existiert nicht. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsanzeige</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Anwendungsfehler</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll das Programm den Ordner öffnen, in dem die Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie mit ihnen arbeiten)?</translation>
    </message>
    <message>
        <source>Processing: </source>
        <translation>Verarbeitung: </translation>
    </message>
    <message>
        <source>at line </source>
        <translation>in Zeile </translation>
    </message>
    <message>
        <source>Please email screenshot of this message to </source>
        <translation>Bitte senden Sie ein Bildschirmfoto dieser Meldung per E-Mail an </translation>
    </message>
</context>
<context>
    <name>app::AddressBookDialog</name>
    <message>
        <source>Add Address Book</source>
        <translation>Adressbuch hinzufügen</translation>
    </message>
    <message>
        <source>The address book&apos;s URL on its CardDAV server (Nextcloud, iCloud, Fastmail, Radicale, ...), or your account&apos;s: every address book found there is read.</source>
        <translation>Die URL des Adressbuchs auf seinem CardDAV-Server (Nextcloud, iCloud, Fastmail, Radicale, ...) oder die Ihres Kontos: Jedes dort gefundene Adressbuch wird gelesen.</translation>
    </message>
    <message>
        <source>&amp;URL:</source>
        <translation>&amp;URL:</translation>
    </message>
    <message>
        <source>U&amp;ser:</source>
        <translation>Be&amp;nutzer:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>%1 is not the URL of an address book: it starts with https://.</source>
        <translation>%1 ist nicht die URL eines Adressbuchs: Sie beginnt mit https://.</translation>
    </message>
</context>
<context>
    <name>app::EntryPreviewWindow</name>
    <message>
        <source>Preview - %1</source>
        <translation>Vorschau - %1</translation>
    </message>
    <message>
        <source>Contact %1</source>
        <translation>Kontakt %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>No contact of this file is checked in the list.</source>
        <translation>Kein Kontakt dieser Datei ist in der Liste angehakt.</translation>
    </message>
</context>
<context>
    <name>app::FileListView</name>
    <message>
        <source>Contact %1</source>
        <translation>Kontakt %1</translation>
    </message>
    <message>
        <source>Show contacts whose name, organisation or e-mail holds...</source>
        <translation>Kontakte zeigen, deren Name, Organisation oder E-Mail enthält...</translation>
    </message>
    <message>
        <source>Shows only the contacts whose name, organisation or e-mail holds this text (case and accents ignored). Unchecked contacts are left out of converting, printing and the preview; hidden ones keep their check.</source>
        <translation>Zeigt nur die Kontakte, deren Name, Organisation oder E-Mail diesen Text enthält (ohne Rücksicht auf Groß-/Kleinschreibung und Akzente). Nicht angehakte Kontakte werden beim Umwandeln, Drucken und in der Vorschau ausgelassen; ausgeblendete behalten ihren Haken.</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>Add Address &amp;Book...</source>
        <translation>Adressbuch hin&amp;zufügen...</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>&amp;Add VCF File(s)</source>
        <translation>VCF-Datei(en) &amp;hinzufügen</translation>
    </message>
    <message>
        <source>Add All VCF File(s) &amp;In Folder</source>
        <translation>Ganzen O&amp;rdner hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>&amp;Liste leeren</translation>
    </message>
    <message>
        <source>&amp;Load Sample/Example Files</source>
        <translation>&amp;Beispieldateien laden</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Speicheroption</translation>
    </message>
    <message>
        <source>Save results &amp;to this folder:</source>
        <translation>In &amp;diesem Ordner speichern:</translation>
    </message>
    <message>
        <source>Save results in folder of &amp;original file</source>
        <translation>Im Ordner der &amp;Originaldatei speichern</translation>
    </message>
    <message>
        <source> VCF File(s)</source>
        <translation> VCF-Datei(en)</translation>
    </message>
    <message>
        <source>&amp;Stop Converting</source>
        <translation>Umwandlung &amp;anhalten</translation>
    </message>
    <message>
        <source>&amp;Start Converting</source>
        <translation>&amp;Umwandlung starten</translation>
    </message>
    <message>
        <source>The sample folder could not be opened. The sample files are in:
%1</source>
        <translation>Der Beispielordner konnte nicht geöffnet werden. Die Beispieldateien liegen in:
%1</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Datei: %1</translation>
    </message>
    <message>
        <source>Contact: %1</source>
        <translation>Kontakt: %1</translation>
    </message>
    <message>
        <source>Don&apos;t show further errors in this run</source>
        <translation>Weitere Fehler dieses Durchlaufs nicht anzeigen</translation>
    </message>
    <message>
        <source>Sheets written: %1</source>
        <translation>Geschriebene Bögen: %1</translation>
    </message>
    <message>
        <source>Files with errors: %1</source>
        <translation>Dateien mit Fehlern: %1</translation>
    </message>
    <message>
        <source>The sheets were saved beside their source files.</source>
        <translation>Die Bögen wurden neben ihren Quelldateien gespeichert.</translation>
    </message>
    <message>
        <source>The sheets were saved in %1</source>
        <translation>Die Bögen wurden gespeichert in %1</translation>
    </message>
    <message>
        <source>%1, contact %2: %3</source>
        <translation>%1, Kontakt %2: %3</translation>
    </message>
    <message>
        <source>%1, contact %2: warning: %3</source>
        <translation>%1, Kontakt %2: Warnung: %3</translation>
    </message>
    <message>
        <source>%1: warning: %2</source>
        <translation>%1: Warnung: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>&amp;Open Output Folder</source>
        <translation>Ausgabeordner ö&amp;ffnen</translation>
    </message>
    <message>
        <source>The folder could not be opened. It is:
%1</source>
        <translation>Der Ordner konnte nicht geöffnet werden. Er liegt hier:
%1</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte Ordner auswählen:</translation>
    </message>
    <message>
        <source>Add File(s) - Hold Ctrl to select multiple files</source>
        <translation>Datei(en) hinzufügen - Strg gedrückt halten, um mehrere Dateien auszuwählen</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Dateien hierher ziehen und ablegen. Ein Doppelklick entfernt einen Eintrag. Die Linie | nach rechts aus dem Fenster ziehen, um die vollständigen Namen zu sehen.</translation>
    </message>
    <message>
        <source>Folder cannot be written to. Please select another folder.</source>
        <translation>In den Ordner kann nicht geschrieben werden. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Print Calibration</source>
        <translation>Druckkalibrierung</translation>
    </message>
    <message>
        <source>Print the test page on plain paper at 100 % (no &quot;fit to page&quot;) and measure it:
- the cross should sit 20 mm from the left and 20 mm from the top edge of the paper;
  enter 20 minus what you measure to the right and down (e.g. 18.5 mm measured: 1.5);
- each long line should be 100 mm; enter 100 x 100 / what you measure as the scale.
The values apply to every print and PDF.</source>
        <translation>Drucken Sie die Testseite auf Normalpapier mit 100 % (nicht „an Seite anpassen“) und messen Sie nach:
- das Kreuz sollte 20 mm vom linken und 20 mm vom oberen Papierrand entfernt sein;
  geben Sie für rechts und unten 20 minus den gemessenen Wert ein (z. B. 18,5 mm gemessen: 1,5);
- jede lange Linie sollte 100 mm lang sein; geben Sie als Skalierung 100 x 100 / gemessene Länge ein.
Die Werte gelten für jeden Druck und jedes PDF.</translation>
    </message>
    <message>
        <source>Move the print &amp;right by:</source>
        <translation>Druck nach &amp;rechts verschieben um:</translation>
    </message>
    <message>
        <source>Move the print &amp;down by:</source>
        <translation>Druck nach &amp;unten verschieben um:</translation>
    </message>
    <message>
        <source>&amp;Scale the print to:</source>
        <translation>Druck &amp;skalieren auf:</translation>
    </message>
    <message>
        <source>Print &amp;Test Page...</source>
        <translation>&amp;Testseite drucken...</translation>
    </message>
    <message>
        <source>Quorlin print calibration (%1)
The cross should be 20 mm from the left and 20 mm from the top edge.
The two long lines should each be 100 mm long.
Now: right %2 mm, down %3 mm, scale %4 %.</source>
        <translation>Quorlin-Druckkalibrierung (%1)
Das Kreuz sollte 20 mm vom linken und 20 mm vom oberen Rand entfernt sein.
Die beiden langen Linien sollten je 100 mm lang sein.
Jetzt: rechts %2 mm, unten %3 mm, Skalierung %4 %.</translation>
    </message>
    <message>
        <source>The printer could not be opened.</source>
        <translation>Der Drucker konnte nicht geöffnet werden.</translation>
    </message>
    <message numerus="yes">
        <source>Printed %n page(s). Not everything could be printed as it is:
%1</source>
        <translation>
            <numerusform>%n Seite gedruckt. Nicht alles konnte unverändert gedruckt werden:
%1</numerusform>
            <numerusform>%n Seiten gedruckt. Nicht alles konnte unverändert gedruckt werden:
%1</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: there is no such file or folder.</source>
        <translation>%1: Diese Datei oder dieser Ordner existiert nicht.</translation>
    </message>
    <message>
        <source>%1: not a file.</source>
        <translation>%1: keine Datei.</translation>
    </message>
    <message>
        <source>%1: not a vCard file.</source>
        <translation>%1: keine vCard-Datei.</translation>
    </message>
    <message>
        <source>Not put into the list:
%1</source>
        <translation>Nicht in die Liste aufgenommen:
%1</translation>
    </message>
    <message numerus="yes">
        <source>Stopped after %L1 of %Ln sheet(s).</source>
        <translation>
            <numerusform>Angehalten nach %L1 von %Ln Bogen.</numerusform>
            <numerusform>Angehalten nach %L1 von %Ln Bögen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Contact Files (%1)</source>
        <translation>Kontaktdateien (%1)</translation>
    </message>
    <message>
        <source>%1 Files (%2)</source>
        <translation>%1-Dateien (%2)</translation>
    </message>
    <message>
        <source>Name files after</source>
        <translation>Dateien benennen nach</translation>
    </message>
    <message>
        <source>Name each result after its source file (card.vcf gives card-1.bmp, ...) or after its contact (Ann Lee.bmp)</source>
        <translation>Jedes Ergebnis nach seiner Quelldatei (card.vcf ergibt card-1.bmp, ...) oder nach seinem Kontakt (Ann Lee.bmp) benennen</translation>
    </message>
    <message>
        <source>source file</source>
        <translation>Quelldatei</translation>
    </message>
    <message>
        <source>contact name</source>
        <translation>Kontaktname</translation>
    </message>
    <message>
        <source>Contacts chosen: %1 of %2</source>
        <translation>Gewählte Kontakte: %1 von %2</translation>
    </message>
    <message>
        <source>No contact is checked in the list.</source>
        <translation>In der Liste ist kein Kontakt angehakt.</translation>
    </message>
    <message numerus="yes">
        <source>Sent %n page(s) to %1.</source>
        <translation>
            <numerusform>%n Seite an %1 gesendet.</numerusform>
            <numerusform>%n Seiten an %1 gesendet.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Name files after:</source>
        <translation>Dateien be&amp;nennen nach:</translation>
    </message>
    <message>
        <source>The design could not be read; the previous one is kept.

%1</source>
        <translation>Das Design konnte nicht gelesen werden; das bisherige bleibt.

%1</translation>
    </message>
    <message numerus="yes">
        <source>%n design file(s) could not be read and are not in the design list: %1</source>
        <translation>
            <numerusform>%n Design-Datei(en) konnte(n) nicht gelesen werden und fehlen in der Designliste: %1</numerusform>
            <numerusform>%n Design-Datei(en) konnte(n) nicht gelesen werden und fehlen in der Designliste: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Address Book Password</source>
        <translation>Adressbuch-Passwort</translation>
    </message>
    <message>
        <source>Password for %1:</source>
        <translation>Passwort für %1:</translation>
    </message>
    <message>
        <source>The filter only shows: Start Converting converts every checked contact, shown or not.</source>
        <translation>Der Filter blendet nur aus: „Umwandlung starten“ wandelt jeden angehakten Kontakt um, ob angezeigt oder nicht.</translation>
    </message>
    <message>
        <source>Export for Print Shop</source>
        <translation>Für die Druckerei exportieren</translation>
    </message>
    <message>
        <source>The design&apos;s own size</source>
        <translation>Größe des Entwurfs</translation>
    </message>
    <message>
        <source>&amp;Crop marks outside the bleed</source>
        <translation>&amp;Schnittmarken außerhalb des Beschnitts</translation>
    </message>
    <message>
        <source>Convert to CMYK &amp;PDF/X-3 (Ghostscript)</source>
        <translation>In CMYK-&amp;PDF/X-3 umwandeln (Ghostscript)</translation>
    </message>
    <message>
        <source>Ghostscript and its CMYK profile are not installed</source>
        <translation>Ghostscript und sein CMYK-Profil sind nicht installiert</translation>
    </message>
    <message>
        <source>&amp;Bleed on every side:</source>
        <translation>&amp;Beschnitt an jeder Seite:</translation>
    </message>
    <message>
        <source>Card &amp;size:</source>
        <translation>&amp;Kartengröße:</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>PDF-Dokumente (*.pdf)</translation>
    </message>
    <message>
        <source>Converted to PDF/X-3 by Ghostscript in %1 s.</source>
        <translation>Von Ghostscript in %1 s in PDF/X-3 umgewandelt.</translation>
    </message>
    <message>
        <source>Nothing was exported.</source>
        <translation>Es wurde nichts exportiert.</translation>
    </message>
    <message numerus="yes">
        <source>Exported %n page(s) to %1.</source>
        <translation>
            <numerusform>%n Seite(n) nach %1 exportiert.</numerusform>
            <numerusform>%n Seite(n) nach %1 exportiert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>app::OutputChoices</name>
    <message>
        <source>6-card sheet</source>
        <translation>Bogen mit 6 Karten</translation>
    </message>
    <message>
        <source>%1, %2 cards</source>
        <translation>%1, %2 Karten</translation>
    </message>
    <message>
        <source>File format of the results</source>
        <translation>Dateiformat der Ergebnisse</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Resolution of BMP and PNG pictures (PDF is always sharp)</source>
        <translation>Auflösung der BMP- und PNG-Bilder (PDF ist immer scharf)</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 dpi</translation>
    </message>
    <message>
        <source>Card stock</source>
        <translation>Kartenbogen</translation>
    </message>
    <message>
        <source>Card stock the cards are placed on:
%1</source>
        <translation>Kartenbogen, auf den die Karten gesetzt werden:
%1</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>Druc&amp;ken...</translation>
    </message>
    <message>
        <source>Print the listed contacts on the chosen card stock, at their true size</source>
        <translation>Die Kontakte der Liste auf dem gewählten Kartenbogen in Originalgröße drucken</translation>
    </message>
    <message>
        <source>%1, %2, %3 cards</source>
        <translation>%1, %2, %3 Karten</translation>
    </message>
    <message>
        <source>Search stocks</source>
        <translation>Kartenbögen suchen</translation>
    </message>
    <message>
        <source>Type a brand, a part number or a card size to find a stock.</source>
        <translation>Marke, Artikelnummer oder Kartengröße eingeben, um einen Kartenbogen zu finden.</translation>
    </message>
    <message>
        <source>Stock files left out:
%1</source>
        <translation>Nicht gelesene Kartenbogen-Dateien:
%1</translation>
    </message>
    <message>
        <source>Classic</source>
        <translation>Klassisch</translation>
    </message>
    <message>
        <source>Modern</source>
        <translation>Modern</translation>
    </message>
    <message>
        <source>Address label</source>
        <translation>Adressetikett</translation>
    </message>
    <message>
        <source>Stock category</source>
        <translation>Bogenkategorie</translation>
    </message>
    <message>
        <source>Which card stocks the list shows</source>
        <translation>Welche Kartenbögen die Liste zeigt</translation>
    </message>
    <message>
        <source>All stocks</source>
        <translation>Alle Bögen</translation>
    </message>
    <message>
        <source>Business cards</source>
        <translation>Visitenkarten</translation>
    </message>
    <message>
        <source>Mail labels</source>
        <translation>Adressetiketten</translation>
    </message>
    <message>
        <source>Other labels</source>
        <translation>Andere Etiketten</translation>
    </message>
    <message>
        <source>Card design</source>
        <translation>Kartendesign</translation>
    </message>
    <message>
        <source>Card design: what goes where on each card, its fonts and colours.
Your own designs go in %1</source>
        <translation>Kartendesign: was wohin auf jede Karte kommt, Schriften und Farben.
Eigene Designs gehören nach %1</translation>
    </message>
    <message>
        <source>Design files left out:
%1</source>
        <translation>Ausgelassene Design-Dateien:
%1</translation>
    </message>
    <message>
        <source>Pa&amp;ges</source>
        <translation>&amp;Seiten</translation>
    </message>
    <message>
        <source>How the cards fill the pages: contacts side by side, the first card position, crop marks, cut line, QR codes</source>
        <translation>Wie die Karten die Seiten füllen: Kontakte nebeneinander, erste Kartenposition, Schnittmarken, Schnittlinie, QR-Codes</translation>
    </message>
    <message>
        <source>Different contacts side &amp;by side</source>
        <translation>&amp;Verschiedene Kontakte nebeneinander</translation>
    </message>
    <message>
        <source>C&amp;rop marks</source>
        <translation>Schnitt&amp;marken</translation>
    </message>
    <message>
        <source>C&amp;ut line on stock cards</source>
        <translation>S&amp;chnittlinie auf Kartenbögen</translation>
    </message>
    <message>
        <source>&amp;QR code on the back (a back page after each page)</source>
        <translation>&amp;QR-Code auf der Rückseite (nach jeder Seite eine Rückseite)</translation>
    </message>
    <message>
        <source>QR code on the &amp;front (where the design has room)</source>
        <translation>QR-Code auf der Vorderseite (wo das Design &amp;Platz hat)</translation>
    </message>
    <message>
        <source>The design&apos;s own bac&amp;k (where the design has one)</source>
        <translation>Die eigene &amp;Rückseite des Designs (wo es eine hat)</translation>
    </message>
    <message>
        <source>Backs for s&amp;hort-edge duplex printing</source>
        <translation>Rückseiten für Duplexdruck über die &amp;kurze Kante</translation>
    </message>
    <message>
        <source>Start at car&amp;d:</source>
        <translation>Beginnen bei Kar&amp;te:</translation>
    </message>
    <message>
        <source>P&amp;rint...</source>
        <translation>Druck&amp;en...</translation>
    </message>
    <message>
        <source>Print Cali&amp;bration...</source>
        <translation>Druckkal&amp;ibrierung...</translation>
    </message>
    <message>
        <source>E&amp;xport for Print Shop...</source>
        <translation>Für die Druckerei e&amp;xportieren...</translation>
    </message>
    <message>
        <source>No card stock matches &quot;%1&quot;.</source>
        <translation>Kein Kartenbogen passt zu „%1“.</translation>
    </message>
    <message>
        <source>No card stock matches &quot;%1&quot;. Did you mean %2?</source>
        <translation>Kein Kartenbogen passt zu „%1“. Meinten Sie %2?</translation>
    </message>
</context>
<context>
    <name>app::SheetPreviewWindow</name>
    <message>
        <source>Print Preview</source>
        <translation>Druckvorschau</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Turns vCard and CSV files into printable sheets of business cards.</source>
        <translation>Wandelt vCard- und CSV-Dateien in druckbare Bögen mit Visitenkarten um.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version.</source>
        <translation>Zeigt die Version des Programms.</translation>
    </message>
    <message>
        <source>vCard and CSV files to put into the list; folders are searched for .vcf, .vcard and .csv files.</source>
        <translation>vCard- und CSV-Dateien für die Liste; Ordner werden nach .vcf-, .vcard- und .csv-Dateien durchsucht.</translation>
    </message>
</context>
</TS>
