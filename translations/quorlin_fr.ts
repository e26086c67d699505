<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>QPrintDialog</name>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
</context>
<context>
    <name>ShownText</name>
    <message>
        <source>No files added.</source>
        <translation>Aucun fichier ajouté.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>Le dossier n&apos;existe pas. Veuillez choisir un autre dossier.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Terminé.</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Barre de progression</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Erreur de l&apos;application</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Voulez-vous que le programme ouvre le dossier où se trouvent ces fichiers d&apos;exemple (pour les consulter avant de travailler avec eux) ?</translation>
    </message>
    <message>
        <source>Processing: </source>
        <translation>Traitement : </translation>
    </message>
    <message>
        <source>at line </source>
        <translation>à la ligne </translation>
    </message>
    <message>
        <source>Please email screenshot of this message to </source>
        <translation>Veuillez envoyer une capture d&apos;écran de ce message à </translation>
    </message>
</context>
<context>
    <name>app::AddressBookDialog</name>
    <message>
        <source>Add Address Book</source>
        <translation>Ajouter un carnet d&apos;adresses</translation>
    </message>
    <message>
        <source>The address book&apos;s URL on its CardDAV server (Nextcloud, iCloud, Fastmail, Radicale, ...), or your account&apos;s: every address book found there is read.</source>
        <translation>L&apos;URL du carnet d&apos;adresses sur son serveur CardDAV (Nextcloud, iCloud, Fastmail, Radicale, ...) ou celle de votre compte : chaque carnet trouvé là est lu.</translation>
    </message>
    <message>
        <source>&amp;URL:</source>
        <translation>&amp;URL :</translation>
    </message>
    <message>
        <source>U&amp;ser:</source>
        <translation>Utili&amp;sateur :</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Mot de passe :</translation>
    </message>
    <message>
        <source>%1 is not the URL of an address book: it starts with https://.</source>
        <translation>%1 n&apos;est pas l&apos;URL d&apos;un carnet d&apos;adresses : elle commence par https://.</translation>
    </message>
</context>
<context>
    <name>app::EntryPreviewWindow</name>
    <message>
        <source>Preview - %1</source>
        <translation>Aperçu - %1</translation>
    </message>
    <message>
        <source>Contact %1</source>
        <translation>Contact %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>No contact of this file is checked in the list.</source>
        <translation>Aucun contact de ce fichier n’est coché dans la liste.</translation>
    </message>
</context>
<context>
    <name>app::FileListView</name>
    <message>
        <source>Contact %1</source>
        <translation>Contact %1</translation>
    </message>
    <message>
        <source>Show contacts whose name, organisation or e-mail holds...</source>
        <translation>Afficher les contacts dont le nom, l’organisation ou l’e-mail contient...</translation>
    </message>
    <message>
        <source>Shows only the contacts whose name, organisation or e-mail holds this text (case and accents ignored). Unchecked contacts are left out of converting, printing and the preview; hidden ones keep their check.</source>
        <translation>N’affiche que les contacts dont le nom, l’organisation ou l’e-mail contient ce texte (sans tenir compte de la casse ni des accents). Les contacts non cochés sont exclus de la conversion, de l’impression et de l’aperçu ; les contacts masqués gardent leur coche.</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>Aperç&amp;u</translation>
    </message>
    <message>
        <source>Add Address &amp;Book...</source>
        <translation>Ajouter un carnet d&apos;adre&amp;sses...</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>&amp;Add VCF File(s)</source>
        <translation>&amp;Ajouter des fichiers VCF</translation>
    </message>
    <message>
        <source>Add All VCF File(s) &amp;In Folder</source>
        <translation>Ajouter un &amp;dossier entier</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>&amp;Vider la liste</translation>
    </message>
    <message>
        <source>&amp;Load Sample/Example Files</source>
        <translation>Charger les &amp;exemples</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Option d&apos;enregistrement</translation>
    </message>
    <message>
        <source>Save results &amp;to this folder:</source>
        <translation>Enregistrer dans &amp;ce dossier :</translation>
    </message>
    <message>
        <source>Save results in folder of &amp;original file</source>
        <translation>Enregistrer dans le dossier d&apos;&amp;origine</translation>
    </message>
    <message>
        <source> VCF File(s)</source>
        <translation> Fichier(s) VCF</translation>
    </message>
    <message>
        <source>&amp;Stop Converting</source>
        <translation>A&amp;rrêter la conversion</translation>
    </message>
    <message>
        <source>&amp;Start Converting</source>
        <translation>Lancer la co&amp;nversion</translation>
    </message>
    <message>
        <source>The sample folder could not be opened. The sample files are in:
%1</source>
        <translation>Le dossier d&apos;exemples n&apos;a pas pu être ouvert. Les fichiers d&apos;exemple se trouvent dans :
%1</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Fichier : %1</translation>
    </message>
    <message>
        <source>Contact: %1</source>
        <translation>Contact : %1</translation>
    </message>
    <message>
        <source>Don&apos;t show further errors in this run</source>
        <translation>Ne plus afficher d&apos;erreurs pendant cette conversion</translation>
    </message>
    <message>
        <source>Sheets written: %1</source>
        <translation>Planches écrites : %1</translation>
    </message>
    <message>
        <source>Files with errors: %1</source>
        <translation>Fichiers en erreur : %1</translation>
    </message>
    <message>
        <source>The sheets were saved beside their source files.</source>
        <translation>Les planches ont été enregistrées à côté de leurs fichiers source.</translation>
    </message>
    <message>
        <source>The sheets were saved in %1</source>
        <translation>Les planches ont été enregistrées dans %1</translation>
    </message>
    <message>
        <source>%1, contact %2: %3</source>
        <translation>%1, contact %2 : %3</translation>
    </message>
    <message>
        <source>%1, contact %2: warning: %3</source>
        <translation>%1, contact %2 : avertissement : %3</translation>
    </message>
    <message>
        <source>%1: warning: %2</source>
        <translation>%1 : avertissement : %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>&amp;Open Output Folder</source>
        <translation>&amp;Ouvrir le dossier de sortie</translation>
    </message>
    <message>
        <source>The folder could not be opened. It is:
%1</source>
        <translation>Le dossier n&apos;a pas pu être ouvert. Le voici :
%1</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Veuillez choisir un dossier :</translation>
    </message>
    <message>
        <source>Add File(s) - Hold Ctrl to select multiple files</source>
        <translation>Ajouter des fichiers - maintenez Ctrl pour en choisir plusieurs</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Glissez-déposez des fichiers ici. Double-cliquez sur un élément pour le retirer. Déplacez la ligne | vers la droite, hors de la fenêtre, pour voir les noms complets.</translation>
    </message>
    <message>
        <source>Folder cannot be written to. Please select another folder.</source>
        <translation>Impossible d&apos;écrire dans ce dossier. Veuillez choisir un autre dossier.</translation>
    </message>
    <message>
        <source>Print Calibration</source>
        <translation>Calibrage de l&apos;impression</translation>
    </message>
    <message>
        <source>Print the test page on plain paper at 100 % (no &quot;fit to page&quot;) and measure it:
- the cross should sit 20 mm from the left and 20 mm from the top edge of the paper;
  enter 20 minus what you measure to the right and down (e.g. 18.5 mm measured: 1.5);
- each long line should be 100 mm; enter 100 x 100 / what you measure as the scale.
The values apply to every print and PDF.</source>
        <translation>Imprimez la page de test sur du papier ordinaire à 100 % (sans « ajuster à la page ») et mesurez-la :
- la croix doit se trouver à 20 mm du bord gauche et à 20 mm du bord supérieur du papier ;
  indiquez pour la droite et le bas 20 moins la mesure (p. ex. 18,5 mm mesurés : 1,5) ;
- chaque longue ligne doit mesurer 100 mm ; indiquez comme échelle 100 x 100 / la mesure.
Ces valeurs s&apos;appliquent à chaque impression et à chaque PDF.</translation>
    </message>
    <message>
        <source>Move the print &amp;right by:</source>
        <translation>Décaler l&apos;impression vers la &amp;droite de :</translation>
    </message>
    <message>
        <source>Move the print &amp;down by:</source>
        <translation>Décaler l&apos;impression vers le &amp;bas de :</translation>
    </message>
    <message>
        <source>&amp;Scale the print to:</source>
        <translation>&amp;Mettre l&apos;impression à l&apos;échelle :</translation>
    </message>
    <message>
        <source>Print &amp;Test Page...</source>
        <translation>Imprimer une page de &amp;test...</translation>
    </message>
    <message>
        <source>Quorlin print calibration (%1)
The cross should be 20 mm from the left and 20 mm from the top edge.
The two long lines should each be 100 mm long.
Now: right %2 mm, down %3 mm, scale %4 %.</source>
        <translation>Calibrage de l&apos;impression Quorlin (%1)
La croix doit être à 20 mm du bord gauche et à 20 mm du bord supérieur.
Les deux longues lignes doivent mesurer chacune 100 mm.
Actuellement : droite %2 mm, bas %3 mm, échelle %4 %.</translation>
    </message>
    <message>
        <source>The printer could not be opened.</source>
        <translation>L&apos;imprimante n&apos;a pas pu être ouverte.</translation>
    </message>
    <message numerus="yes">
        <source>Printed %n page(s). Not everything could be printed as it is:
%1</source>
        <translation>
            <numerusform>%n page imprimée. Tout n&apos;a pas pu être imprimé tel quel :
%1</numerusform>
            <numerusform>%n pages imprimées. Tout n&apos;a pas pu être imprimé tel quel :
%1</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: there is no such file or folder.</source>
        <translation>%1 : ce fichier ou dossier n&apos;existe pas.</translation>
    </message>
    <message>
        <source>%1: not a file.</source>
        <translation>%1 : n&apos;est pas un fichier.</translation>
    </message>
    <message>
        <source>%1: not a vCard file.</source>
        <translation>%1 : n&apos;est pas un fichier vCard.</translation>
    </message>
    <message>
        <source>Not put into the list:
%1</source>
        <translation>Non ajouté à la liste :
%1</translation>
    </message>
    <message numerus="yes">
        <source>Stopped after %L1 of %Ln sheet(s).</source>
        <translation>
            <numerusform>Arrêté après %L1 sur %Ln planche.</numerusform>
            <numerusform>Arrêté après %L1 sur %Ln planches.</numerusform>
        </translation>
    </message>
    <message>
        <source>Contact Files (%1)</source>
        <translation>Fichiers de contacts (%1)</translation>
    </message>
    <message>
        <source>%1 Files (%2)</source>
        <translation>Fichiers %1 (%2)</translation>
    </message>
    <message>
        <source>Name files after</source>
        <translation>Nommer les fichiers d’après</translation>
    </message>
    <message>
        <source>Name each result after its source file (card.vcf gives card-1.bmp, ...) or after its contact (Ann Lee.bmp)</source>
        <translation>Nommer chaque résultat d’après son fichier source (card.vcf donne card-1.bmp, ...) ou d’après son contact (Ann Lee.bmp)</translation>
    </message>
    <message>
        <source>source file</source>
        <translation>fichier source</translation>
    </message>
    <message>
        <source>contact name</source>
        <translation>nom du contact</translation>
    </message>
    <message>
        <source>Contacts chosen: %1 of %2</source>
        <translation>Contacts choisis : %1 sur %2</translation>
    </message>
    <message>
        <source>No contact is checked in the list.</source>
        <translation>Aucun contact n’est coché dans la liste.</translation>
    </message>
    <message numerus="yes">
        <source>Sent %n page(s) to %1.</source>
        <translation>
            <numerusform>%n page envoyée à %1.</numerusform>
            <numerusform>%n pages envoyées à %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Name files after:</source>
        <translation>Nommer les &amp;fichiers d’après :</translation>
    </message>
    <message>
        <source>The design could not be read; the previous one is kept.

%1</source>
        <translation>Le modèle n&apos;a pas pu être lu ; le précédent est conservé.

%1</translation>
    </message>
    <message numerus="yes">
        <source>%n design file(s) could not be read and are not in the design list: %1</source>
        <translation>
            <numerusform>%n fichier(s) de modèle illisible(s), absent(s) de la liste des modèles : %1</numerusform>
            <numerusform>%n fichier(s) de modèle illisible(s), absent(s) de la liste des modèles : %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Address Book Password</source>
        <translation>Mot de passe du carnet d&apos;adresses</translation>
    </message>
    <message>
        <source>Password for %1:</source>
        <translation>Mot de passe pour %1 :</translation>
    </message>
    <message>
        <source>The filter only shows: Start Converting converts every checked contact, shown or not.</source>
        <translation>Le filtre ne fait que masquer : « Lancer la conversion » convertit chaque contact coché, affiché ou non.</translation>
    </message>
    <message>
        <source>Export for Print Shop</source>
        <translation>Exporter pour l&apos;imprimeur</translation>
    </message>
    <message>
        <source>The design&apos;s own size</source>
        <translation>Taille propre au modèle</translation>
    </message>
    <message>
        <source>&amp;Crop marks outside the bleed</source>
        <translation>&amp;Traits de coupe hors du fond perdu</translation>
    </message>
    <message>
        <source>Convert to CMYK &amp;PDF/X-3 (Ghostscript)</source>
        <translation>Convertir en &amp;PDF/X-3 CMJN (Ghostscript)</translation>
    </message>
    <message>
        <source>Ghostscript and its CMYK profile are not installed</source>
        <translation>Ghostscript et son profil CMJN ne sont pas installés</translation>
    </message>
    <message>
        <source>&amp;Bleed on every side:</source>
        <translation>&amp;Fond perdu de chaque côté :</translation>
    </message>
    <message>
        <source>Card &amp;size:</source>
        <translation>Taille de la &amp;carte :</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>Documents PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Converted to PDF/X-3 by Ghostscript in %1 s.</source>
        <translation>Converti en PDF/X-3 par Ghostscript en %1 s.</translation>
    </message>
    <message>
        <source>Nothing was exported.</source>
        <translation>Rien n&apos;a été exporté.</translation>
    </message>
    <message numerus="yes">
        <source>Exported %n page(s) to %1.</source>
        <translation>
            <numerusform>%n page(s) exportée(s) vers %1.</numerusform>
            <numerusform>%n page(s) exportée(s) vers %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>app::OutputChoices</name>
    <message>
        <source>6-card sheet</source>
        <translation>Planche de 6 cartes</translation>
    </message>
    <message>
        <source>%1, %2 cards</source>
        <translation>%1, %2 cartes</translation>
    </message>
    <message>
        <source>File format of the results</source>
        <translation>Format de fichier des résultats</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Resolution of BMP and PNG pictures (PDF is always sharp)</source>
        <translation>Résolution des images BMP et PNG (le PDF est toujours net)</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Résolution</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 dpi</translation>
    </message>
    <message>
        <source>Card stock</source>
        <translation>Support de cartes</translation>
    </message>
    <message>
        <source>Card stock the cards are placed on:
%1</source>
        <translation>Support sur lequel les cartes sont placées :
%1</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Imprimer...</translation>
    </message>
    <message>
        <source>Print the listed contacts on the chosen card stock, at their true size</source>
        <translation>Imprimer les contacts de la liste sur le support choisi, à leur taille réelle</translation>
    </message>
    <message>
        <source>%1, %2, %3 cards</source>
        <translation>%1, %2, %3 cartes</translation>
    </message>
    <message>
        <source>Search stocks</source>
        <translation>Rechercher un support</translation>
    </message>
    <message>
        <source>Type a brand, a part number or a card size to find a stock.</source>
        <translation>Tapez une marque, une référence ou une taille de carte pour trouver un support de cartes.</translation>
    </message>
    <message>
        <source>Stock files left out:
%1</source>
        <translation>Fichiers de supports ignorés :
%1</translation>
    </message>
    <message>
        <source>Classic</source>
        <translation>Classique</translation>
    </message>
    <message>
        <source>Modern</source>
        <translation>Moderne</translation>
    </message>
    <message>
        <source>Address label</source>
        <translation>Étiquette d&apos;adresse</translation>
    </message>
    <message>
        <source>Stock category</source>
        <translation>Catégorie de planche</translation>
    </message>
    <message>
        <source>Which card stocks the list shows</source>
        <translation>Les planches que la liste affiche</translation>
    </message>
    <message>
        <source>All stocks</source>
        <translation>Toutes les planches</translation>
    </message>
    <message>
        <source>Business cards</source>
        <translation>Cartes de visite</translation>
    </message>
    <message>
        <source>Mail labels</source>
        <translation>Étiquettes d&apos;adresse</translation>
    </message>
    <message>
        <source>Other labels</source>
        <translation>Autres étiquettes</translation>
    </message>
    <message>
        <source>Card design</source>
        <translation>Modèle de carte</translation>
    </message>
    <message>
        <source>Card design: what goes where on each card, its fonts and colours.
Your own designs go in %1</source>
        <translation>Modèle de carte : ce qui va où sur chaque carte, ses polices et ses couleurs.
Vos propres modèles vont dans %1</translation>
    </message>
    <message>
        <source>Design files left out:
%1</source>
        <translation>Fichiers de modèle écartés :
%1</translation>
    </message>
    <message>
        <source>Pa&amp;ges</source>
        <translation>&amp;Pages</translation>
    </message>
    <message>
        <source>How the cards fill the pages: contacts side by side, the first card position, crop marks, cut line, QR codes</source>
        <translation>Comment les cartes remplissent les pages : contacts côte à côte, première position, traits de coupe, ligne de coupe, codes QR</translation>
    </message>
    <message>
        <source>Different contacts side &amp;by side</source>
        <translation>Contacts différents cô&amp;te à côte</translation>
    </message>
    <message>
        <source>C&amp;rop marks</source>
        <translation>Traits de co&amp;upe</translation>
    </message>
    <message>
        <source>C&amp;ut line on stock cards</source>
        <translation>&amp;Ligne de coupe sur les planches</translation>
    </message>
    <message>
        <source>&amp;QR code on the back (a back page after each page)</source>
        <translation>Code &amp;QR au verso (une page de verso après chaque page)</translation>
    </message>
    <message>
        <source>QR code on the &amp;front (where the design has room)</source>
        <translation>Code QR au recto (où le &amp;modèle a la place)</translation>
    </message>
    <message>
        <source>The design&apos;s own bac&amp;k (where the design has one)</source>
        <translation>Le &amp;verso propre au modèle (s&apos;il en a un)</translation>
    </message>
    <message>
        <source>Backs for s&amp;hort-edge duplex printing</source>
        <translation>Versos pour l&apos;impression recto verso sur le &amp;petit côté</translation>
    </message>
    <message>
        <source>Start at car&amp;d:</source>
        <translation>Première carte utili&amp;sée :</translation>
    </message>
    <message>
        <source>P&amp;rint...</source>
        <translation>Impri&amp;mer...</translation>
    </message>
    <message>
        <source>Print Cali&amp;bration...</source>
        <translation>Cali&amp;brage de l&apos;impression...</translation>
    </message>
    <message>
        <source>E&amp;xport for Print Shop...</source>
        <translation>Exporter pour l&apos;imprimeu&amp;r...</translation>
    </message>
    <message>
        <source>No card stock matches &quot;%1&quot;.</source>
        <translation>Aucune planche ne correspond à « %1 ».</translation>
    </message>
    <message>
        <source>No card stock matches &quot;%1&quot;. Did you mean %2?</source>
        <translation>Aucune planche ne correspond à « %1 ». Vouliez-vous dire %2 ?</translation>
    </message>
</context>
<context>
    <name>app::SheetPreviewWindow</name>
    <message>
        <source>Print Preview</source>
        <translation>Aperçu avant impression</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Turns vCard and CSV files into printable sheets of business cards.</source>
        <translation>Transforme des fichiers vCard et CSV en planches de cartes de visite à imprimer.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version.</source>
        <translation>Affiche la version du programme.</translation>
    </message>
    <message>
        <source>vCard and CSV files to put into the list; folders are searched for .vcf, .vcard and .csv files.</source>
        <translation>Fichiers vCard et CSV à mettre dans la liste ; les dossiers sont parcourus à la recherche de fichiers .vcf, .vcard et .csv.</translation>
    </message>
</context>
</TS>
