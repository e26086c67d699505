<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>QPrintDialog</name>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
</context>
<context>
    <name>ShownText</name>
    <message>
        <source>No files added.</source>
        <translation>No se ha añadido ningún archivo.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>La carpeta no existe. Seleccione otra carpeta.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Listo.</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Barra de progreso</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Error de la aplicación</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>¿Desea que el programa abra la carpeta donde se guardan estos archivos de ejemplo (para verlos antes de trabajar con ellos)?</translation>
    </message>
    <message>
        <source>Processing: </source>
        <translation>Procesando: </translation>
    </message>
    <message>
        <source>at line </source>
        <translation>en la línea </translation>
    </message>
    <message>
        <source>Please email screenshot of this message to </source>
        <translation>Envíe una captura de pantalla de este mensaje a </translation>
    </message>
</context>
<context>
    <name>app::AddressBookDialog</name>
    <message>
        <source>Add Address Book</source>
        <translation>Añadir libreta de direcciones</translation>
    </message>
    <message>
        <source>The address book&apos;s URL on its CardDAV server (Nextcloud, iCloud, Fastmail, Radicale, ...), or your account&apos;s: every address book found there is read.</source>
        <translation>La URL de la libreta en su servidor CardDAV (Nextcloud, iCloud, Fastmail, Radicale, ...) o la de su cuenta: se lee cada libreta que haya allí.</translation>
    </message>
    <message>
        <source>&amp;URL:</source>
        <translation>&amp;URL:</translation>
    </message>
    <message>
        <source>U&amp;ser:</source>
        <translation>U&amp;suario:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Contraseña:</translation>
    </message>
    <message>
        <source>%1 is not the URL of an address book: it starts with https://.</source>
        <translation>%1 no es la URL de una libreta de direcciones: empieza por https://.</translation>
    </message>
</context>
<context>
    <name>app::EntryPreviewWindow</name>
    <message>
        <source>Preview - %1</source>
        <translation>Vista previa - %1</translation>
    </message>
    <message>
        <source>Contact %1</source>
        <translation>Contacto %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>No contact of this file is checked in the list.</source>
        <translation>Ningún contacto de este archivo está marcado en la lista.</translation>
    </message>
</context>
<context>
    <name>app::FileListView</name>
    <message>
        <source>Contact %1</source>
        <translation>Contacto %1</translation>
    </message>
    <message>
        <source>Show contacts whose name, organisation or e-mail holds...</source>
        <translation>Mostrar los contactos cuyo nombre, organización o correo contiene...</translation>
    </message>
    <message>
        <source>Shows only the contacts whose name, organisation or e-mail holds this text (case and accents ignored). Unchecked contacts are left out of converting, printing and the preview; hidden ones keep their check.</source>
        <translation>Muestra solo los contactos cuyo nombre, organización o correo contiene este texto (sin distinguir mayúsculas ni acentos). Los contactos sin marcar quedan fuera de la conversión, la impresión y la vista previa; los ocultos conservan su marca.</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>&amp;Vista previa</translation>
    </message>
    <message>
        <source>Add Address &amp;Book...</source>
        <translation>Añadir li&amp;breta de direcciones...</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>&amp;Add VCF File(s)</source>
        <translation>&amp;Añadir archivos VCF</translation>
    </message>
    <message>
        <source>Add All VCF File(s) &amp;In Folder</source>
        <translation>Añadir una &amp;carpeta entera</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>Vaciar &amp;lista</translation>
    </message>
    <message>
        <source>&amp;Load Sample/Example Files</source>
        <translation>Cargar &amp;ejemplos</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Opción de guardado</translation>
    </message>
    <message>
        <source>Save results &amp;to this folder:</source>
        <translation>Guardar en es&amp;ta carpeta:</translation>
    </message>
    <message>
        <source>Save results in folder of &amp;original file</source>
        <translation>Guardar en la carpeta &amp;original</translation>
    </message>
    <message>
        <source> VCF File(s)</source>
        <translation> Archivo(s) VCF</translation>
    </message>
    <message>
        <source>&amp;Stop Converting</source>
        <translation>&amp;Detener conversión</translation>
    </message>
    <message>
        <source>&amp;Start Converting</source>
        <translation>&amp;Iniciar conversión</translation>
    </message>
    <message>
        <source>The sample folder could not be opened. The sample files are in:
%1</source>
        <translation>No se pudo abrir la carpeta de ejemplos. Los archivos de ejemplo están en:
%1</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Archivo: %1</translation>
    </message>
    <message>
        <source>Contact: %1</source>
        <translation>Contacto: %1</translation>
    </message>
    <message>
        <source>Don&apos;t show further errors in this run</source>
        <translation>No mostrar más errores en esta conversión</translation>
    </message>
    <message>
        <source>Sheets written: %1</source>
        <translation>Hojas escritas: %1</translation>
    </message>
    <message>
        <source>Files with errors: %1</source>
        <translation>Archivos con errores: %1</translation>
    </message>
    <message>
        <source>The sheets were saved beside their source files.</source>
        <translation>Las hojas se guardaron junto a sus archivos de origen.</translation>
    </message>
    <message>
        <source>The sheets were saved in %1</source>
        <translation>Las hojas se guardaron en %1</translation>
    </message>
    <message>
        <source>%1, contact %2: %3</source>
        <translation>%1, contacto %2: %3</translation>
    </message>
    <message>
        <source>%1, contact %2: warning: %3</source>
        <translation>%1, contacto %2: aviso: %3</translation>
    </message>
    <message>
        <source>%1: warning: %2</source>
        <translation>%1: aviso: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>&amp;Open Output Folder</source>
        <translation>&amp;Abrir carpeta de salida</translation>
    </message>
    <message>
        <source>The folder could not be opened. It is:
%1</source>
        <translation>No se pudo abrir la carpeta. Está en:
%1</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Seleccione una carpeta:</translation>
    </message>
    <message>
        <source>Add File(s) - Hold Ctrl to select multiple files</source>
        <translation>Añadir archivos - mantenga pulsado Ctrl para elegir varios</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Arrastre y suelte archivos aquí. Haga doble clic en un elemento para quitarlo. Mueva la línea | a la derecha, fuera de la ventana, para ver los nombres completos.</translation>
    </message>
    <message>
        <source>Folder cannot be written to. Please select another folder.</source>
        <translation>No se puede escribir en la carpeta. Seleccione otra carpeta.</translation>
    </message>
    <message>
        <source>Print Calibration</source>
        <translation>Calibración de la impresión</translation>
    </message>
    <message>
        <source>Print the test page on plain paper at 100 % (no &quot;fit to page&quot;) and measure it:
- the cross should sit 20 mm from the left and 20 mm from the top edge of the paper;
  enter 20 minus what you measure to the right and down (e.g. 18.5 mm measured: 1.5);
- each long line should be 100 mm; enter 100 x 100 / what you measure as the scale.
The values apply to every print and PDF.</source>
        <translation>Imprima la página de prueba en papel normal al 100 % (sin «ajustar a la página») y mídala:
- la cruz debe quedar a 20 mm del borde izquierdo y a 20 mm del borde superior del papel;
  introduzca para derecha y abajo 20 menos lo medido (p. ej., 18,5 mm medidos: 1,5);
- cada línea larga debe medir 100 mm; introduzca como escala 100 x 100 / lo medido.
Los valores se aplican a cada impresión y a cada PDF.</translation>
    </message>
    <message>
        <source>Move the print &amp;right by:</source>
        <translation>Desplazar la impresión a la &amp;derecha:</translation>
    </message>
    <message>
        <source>Move the print &amp;down by:</source>
        <translation>Desplazar la impresión hacia a&amp;bajo:</translation>
    </message>
    <message>
        <source>&amp;Scale the print to:</source>
        <translation>&amp;Escalar la impresión al:</translation>
    </message>
    <message>
        <source>Print &amp;Test Page...</source>
        <translation>Imprimir página de &amp;prueba...</translation>
    </message>
    <message>
        <source>Quorlin print calibration (%1)
The cross should be 20 mm from the left and 20 mm from the top edge.
The two long lines should each be 100 mm long.
Now: right %2 mm, down %3 mm, scale %4 %.</source>
        <translation>Calibración de impresión de Quorlin (%1)
La cruz debe estar a 20 mm del borde izquierdo y a 20 mm del borde superior.
Las dos líneas largas deben medir 100 mm cada una.
Ahora: derecha %2 mm, abajo %3 mm, escala %4 %.</translation>
    </message>
    <message>
        <source>The printer could not be opened.</source>
        <translation>No se pudo abrir la impresora.</translation>
    </message>
    <message numerus="yes">
        <source>Printed %n page(s). Not everything could be printed as it is:
%1</source>
        <translation>
            <numerusform>%n página impresa. No todo se pudo imprimir tal cual:
%1</numerusform>
            <numerusform>%n páginas impresas. No todo se pudo imprimir tal cual:
%1</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: there is no such file or folder.</source>
        <translation>%1: no existe ese archivo o carpeta.</translation>
    </message>
    <message>
        <source>%1: not a file.</source>
        <translation>%1: no es un archivo.</translation>
    </message>
    <message>
        <source>%1: not a vCard file.</source>
        <translation>%1: no es un archivo vCard.</translation>
    </message>
    <message>
        <source>Not put into the list:
%1</source>
        <translation>No se añadió a la lista:
%1</translation>
    </message>
    <message numerus="yes">
        <source>Stopped after %L1 of %Ln sheet(s).</source>
        <translation>
            <numerusform>Detenido tras %L1 de %Ln hoja.</numerusform>
            <numerusform>Detenido tras %L1 de %Ln hojas.</numerusform>
        </translation>
    </message>
    <message>
        <source>Contact Files (%1)</source>
        <translation>Archivos de contactos (%1)</translation>
    </message>
    <message>
        <source>%1 Files (%2)</source>
        <translation>Archivos %1 (%2)</translation>
    </message>
    <message>
        <source>Name files after</source>
        <translation>Nombrar archivos según</translation>
    </message>
    <message>
        <source>Name each result after its source file (card.vcf gives card-1.bmp, ...) or after its contact (Ann Lee.bmp)</source>
        <translation>Nombrar cada resultado según su archivo de origen (card.vcf da card-1.bmp, ...) o según su contacto (Ann Lee.bmp)</translation>
    </message>
    <message>
        <source>source file</source>
        <translation>archivo de origen</translation>
    </message>
    <message>
        <source>contact name</source>
        <translation>nombre del contacto</translation>
    </message>
    <message>
        <source>Contacts chosen: %1 of %2</source>
        <translation>Contactos elegidos: %1 de %2</translation>
    </message>
    <message>
        <source>No contact is checked in the list.</source>
        <translation>No hay ningún contacto marcado en la lista.</translation>
    </message>
    <message numerus="yes">
        <source>Sent %n page(s) to %1.</source>
        <translation>
            <numerusform>%n página enviada a %1.</numerusform>
            <numerusform>%n páginas enviadas a %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Name files after:</source>
        <translation>&amp;Nombrar archivos según:</translation>
    </message>
    <message>
        <source>The design could not be read; the previous one is kept.

%1</source>
        <translation>No se pudo leer el diseño; se mantiene el anterior.

%1</translation>
    </message>
    <message numerus="yes">
        <source>%n design file(s) could not be read and are not in the design list: %1</source>
        <translation>
            <numerusform>%n archivo(s) de diseño no se pudieron leer y no están en la lista de diseños: %1</numerusform>
            <numerusform>%n archivo(s) de diseño no se pudieron leer y no están en la lista de diseños: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Address Book Password</source>
        <translation>Contraseña de la libreta de direcciones</translation>
    </message>
    <message>
        <source>Password for %1:</source>
        <translation>Contraseña para %1:</translation>
    </message>
    <message>
        <source>The filter only shows: Start Converting converts every checked contact, shown or not.</source>
        <translation>El filtro solo oculta: «Iniciar conversión» convierte cada contacto marcado, se muestre o no.</translation>
    </message>
    <message>
        <source>Export for Print Shop</source>
        <translation>Exportar para la imprenta</translation>
    </message>
    <message>
        <source>The design&apos;s own size</source>
        <translation>Tamaño propio del diseño</translation>
    </message>
    <message>
        <source>&amp;Crop marks outside the bleed</source>
        <translation>&amp;Marcas de corte fuera del sangrado</translation>
    </message>
    <message>
        <source>Convert to CMYK &amp;PDF/X-3 (Ghostscript)</source>
        <translation>Convertir a &amp;PDF/X-3 CMYK (Ghostscript)</translation>
    </message>
    <message>
        <source>Ghostscript and its CMYK profile are not installed</source>
        <translation>Ghostscript y su perfil CMYK no están instalados</translation>
    </message>
    <message>
        <source>&amp;Bleed on every side:</source>
        <translation>&amp;Sangrado en cada lado:</translation>
    </message>
    <message>
        <source>Card &amp;size:</source>
        <translation>&amp;Tamaño de la tarjeta:</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>Documentos PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Converted to PDF/X-3 by Ghostscript in %1 s.</source>
        <translation>Convertido a PDF/X-3 por Ghostscript en %1 s.</translation>
    </message>
    <message>
        <source>Nothing was exported.</source>
        <translation>No se exportó nada.</translation>
    </message>
    <message numerus="yes">
        <source>Exported %n page(s) to %1.</source>
        <translation>
            <numerusform>%n página(s) exportada(s) a %1.</numerusform>
            <numerusform>%n página(s) exportada(s) a %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>app::OutputChoices</name>
    <message>
        <source>6-card sheet</source>
        <translation>Hoja de 6 tarjetas</translation>
    </message>
    <message>
        <source>%1, %2 cards</source>
        <translation>%1, %2 tarjetas</translation>
    </message>
    <message>
        <source>File format of the results</source>
        <translation>Formato de archivo de los resultados</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Resolution of BMP and PNG pictures (PDF is always sharp)</source>
        <translation>Resolución de las imágenes BMP y PNG (el PDF siempre es nítido)</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolución</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 ppp</translation>
    </message>
    <message>
        <source>Card stock</source>
        <translation>Papel de tarjetas</translation>
    </message>
    <message>
        <source>Card stock the cards are placed on:
%1</source>
        <translation>Papel en el que se colocan las tarjetas:
%1</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>Im&amp;primir...</translation>
    </message>
    <message>
        <source>Print the listed contacts on the chosen card stock, at their true size</source>
        <translation>Imprimir los contactos de la lista en el papel elegido, a su tamaño real</translation>
    </message>
    <message>
        <source>%1, %2, %3 cards</source>
        <translation>%1, %2, %3 tarjetas</translation>
    </message>
    <message>
        <source>Search stocks</source>
        <translation>Buscar papel de tarjetas</translation>
    </message>
    <message>
        <source>Type a brand, a part number or a card size to find a stock.</source>
        <translation>Escriba una marca, un número de referencia o un tamaño de tarjeta para encontrar un papel de tarjetas.</translation>
    </message>
    <message>
        <source>Stock files left out:
%1</source>
        <translation>Archivos de papel de tarjetas omitidos:
%1</translation>
    </message>
    <message>
        <source>Classic</source>
        <translation>Clásico</translation>
    </message>
    <message>
        <source>Modern</source>
        <translation>Moderno</translation>
    </message>
    <message>
        <source>Address label</source>
        <translation>Etiqueta de dirección</translation>
    </message>
    <message>
        <source>Stock category</source>
        <translation>Categoría de hoja</translation>
    </message>
    <message>
        <source>Which card stocks the list shows</source>
        <translation>Qué hojas de tarjetas muestra la lista</translation>
    </message>
    <message>
        <source>All stocks</source>
        <translation>Todas las hojas</translation>
    </message>
    <message>
        <source>Business cards</source>
        <translation>Tarjetas de visita</translation>
    </message>
    <message>
        <source>Mail labels</source>
        <translation>Etiquetas de dirección</translation>
    </message>
    <message>
        <source>Other labels</source>
        <translation>Otras etiquetas</translation>
    </message>
    <message>
        <source>Card design</source>
        <translation>Diseño de tarjeta</translation>
    </message>
    <message>
        <source>Card design: what goes where on each card, its fonts and colours.
Your own designs go in %1</source>
        <translation>Diseño de tarjeta: qué va dónde en cada tarjeta, sus fuentes y colores.
Sus propios diseños van en %1</translation>
    </message>
    <message>
        <source>Design files left out:
%1</source>
        <translation>Archivos de diseño omitidos:
%1</translation>
    </message>
    <message>
        <source>Pa&amp;ges</source>
        <translation>Pá&amp;ginas</translation>
    </message>
    <message>
        <source>How the cards fill the pages: contacts side by side, the first card position, crop marks, cut line, QR codes</source>
        <translation>Cómo llenan las tarjetas las páginas: contactos uno junto a otro, primera posición, marcas de corte, línea de corte, códigos QR</translation>
    </message>
    <message>
        <source>Different contacts side &amp;by side</source>
        <translation>Contactos distintos &amp;uno junto a otro</translation>
    </message>
    <message>
        <source>C&amp;rop marks</source>
        <translation>&amp;Marcas de corte</translation>
    </message>
    <message>
        <source>C&amp;ut line on stock cards</source>
        <translation>Línea de corte en hojas de tar&amp;jetas</translation>
    </message>
    <message>
        <source>&amp;QR code on the back (a back page after each page)</source>
        <translation>Código &amp;QR en el reverso (una página de reverso tras cada página)</translation>
    </message>
    <message>
        <source>QR code on the &amp;front (where the design has room)</source>
        <translation>Código QR en el &amp;frente (donde el diseño tiene sitio)</translation>
    </message>
    <message>
        <source>The design&apos;s own bac&amp;k (where the design has one)</source>
        <translation>El &amp;reverso propio del diseño (si lo tiene)</translation>
    </message>
    <message>
        <source>Backs for s&amp;hort-edge duplex printing</source>
        <translation>Reversos para impresión a doble cara por el &amp;borde corto</translation>
    </message>
    <message>
        <source>Start at car&amp;d:</source>
        <translation>Empe&amp;zar en la tarjeta:</translation>
    </message>
    <message>
        <source>P&amp;rint...</source>
        <translation>Imp&amp;rimir...</translation>
    </message>
    <message>
        <source>Print Cali&amp;bration...</source>
        <translation>Cali&amp;bración de la impresión...</translation>
    </message>
    <message>
        <source>E&amp;xport for Print Shop...</source>
        <translation>Exportar para la im&amp;prenta...</translation>
    </message>
    <message>
        <source>No card stock matches &quot;%1&quot;.</source>
        <translation>Ninguna hoja coincide con «%1».</translation>
    </message>
    <message>
        <source>No card stock matches &quot;%1&quot;. Did you mean %2?</source>
        <translation>Ninguna hoja coincide con «%1». ¿Quería decir %2?</translation>
    </message>
</context>
<context>
    <name>app::SheetPreviewWindow</name>
    <message>
        <source>Print Preview</source>
        <translation>Vista previa de impresión</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Turns vCard and CSV files into printable sheets of business cards.</source>
        <translation>Convierte archivos vCard y CSV en hojas de tarjetas de visita para imprimir.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s version.</source>
        <translation>Muestra la versión del programa.</translation>
    </message>
    <message>
        <source>vCard and CSV files to put into the list; folders are searched for .vcf, .vcard and .csv files.</source>
        <translation>Archivos vCard y CSV para la lista; en las carpetas se buscan archivos .vcf, .vcard y .csv.</translation>
    </message>
</context>
</TS>
