<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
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
    <name>app::EntryPreviewWindow</name>
    <message>
        <source>Preview - %1</source>
        <translation>Aperçu - %1</translation>
    </message>
    <message>
        <source>No vCard found in %1.</source>
        <translation>Aucune vCard trouvée dans %1.</translation>
    </message>
    <message>
        <source>Contact %1</source>
        <translation>Contact %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
</context>
<context>
    <name>app::FileListView</name>
    <message>
        <source>&amp;Preview</source>
        <translation>A&amp;perçu</translation>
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
        <source>The sheets were saved beside their vCard files.</source>
        <translation>Les planches ont été enregistrées à côté de leurs fichiers vCard.</translation>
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
        <source>VCF Files (*.vcf)</source>
        <translation>Fichiers VCF (*.vcf)</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Glissez-déposez des fichiers ici. Double-cliquez sur un élément pour le retirer. Déplacez la ligne | vers la droite, hors de la fenêtre, pour voir les noms complets.</translation>
    </message>
    <message>
        <source>Folder cannot be written to. Please select another folder.</source>
        <translation>Impossible d&apos;écrire dans ce dossier. Veuillez choisir un autre dossier.</translation>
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
        <source>Turns vCard files into printable sheets of business cards.</source>
        <translation>Transforme des fichiers vCard en planches de cartes de visite à imprimer.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version.</source>
        <translation>Affiche la version du programme.</translation>
    </message>
    <message>
        <source>vCard files to put into the list; folders are searched for .vcf files.</source>
        <translation>Fichiers vCard à mettre dans la liste ; les dossiers sont parcourus à la recherche de fichiers .vcf.</translation>
    </message>
</context>
</TS>
