/*
 * Checks that the app's translations load by locale and apply where text is displayed. English
 * locales install no translator, and each shipped language is found, with a regional variant
 * falling back to its base language. Under LANGUAGE=de, the main window's captions, the engine's
 * texts passed through ShownText and the real message boxes all appear in German, while stored
 * settings values and output file names stay unchanged. A local helper strips installed
 * translators between cases, so each check starts with none. The German test temporarily swaps the
 * fixture's recording message sink for a MessageBoxSink and puts it back before checking results.
 */
#include "AppTestSupport.h"

#include "MessageBoxSink.h"
#include "ShownTexts.h"
#include "Translations.h"

#include "report/ErrorReport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace {

// Reaches only translators that are children of qApp, which is how the tests find what
// InstallTranslations installed.
void RemoveTranslations()
{
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        // Uninstalled before being freed, so later translate calls see only what the next case
        // installs.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

}  // namespace

// English is the program's own language: no translation is loaded for it,
// also when another language follows it in the user's list.
TEST(Translations, EnglishLoadsNothing)
{
    const QStringList folders{QStringLiteral(QUORLIN_BUILD_TRANSLATIONS_DIR)};
    for (const char* name : {"en_US", "en_GB", "C"}) {
        SCOPED_TRACE(name);
        // InstallTranslations returns the code of the language it loaded, or an empty string when
        // it loaded nothing.
        EXPECT_EQ(app::InstallTranslations(*qApp, QLocale(QString::fromLatin1(name)), folders), QString());
    }
    EXPECT_TRUE(qApp->findChildren<QTranslator*>().isEmpty());
    // With no translator installed, ShownText returns its input unchanged, including a formatted
    // error report.
    EXPECT_EQ(app::ShownText(QStringLiteral("Done.")), QStringLiteral("Done."));
    const QString report = report::FormatErrorReport(QStringLiteral("Bad"), QStringLiteral("in X "), 124);
    EXPECT_EQ(app::ShownText(report), report);

    // Each shipped language is found, a regional variant falls back to it.
    for (const auto& [locale, language] : {std::pair{"fr_FR", "fr"}, std::pair{"es_MX", "es"}, std::pair{"de_AT", "de"}}) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(app::InstallTranslations(*qApp, QLocale(QString::fromLatin1(locale)), folders),
                  QString::fromLatin1(language));
        // Some change to "Done." proves that the found file actually took effect.
        EXPECT_NE(app::ShownText(QStringLiteral("Done.")), QStringLiteral("Done."));
        // Cleared after each locale so its translator cannot answer for the next one.
        RemoveTranslations();
    }
}

// Run by ctest as "app_german" with LANGUAGE=de: the window speaks German,
// the engine's texts are translated where the window shows them, and what
// goes into settings and files stays the same.
class GermanWindowTest : public AppTest {};

TEST_F(GermanWindowTest, CaptionsAreGermanUnderLanguageDe)
{
    if (qgetenv("LANGUAGE") != "de")
        GTEST_SKIP() << "runs as the ctest test app_german, with LANGUAGE=de";
    // Under this environment the system locale must resolve to German; otherwise the rest of the
    // test is meaningless.
    ASSERT_EQ(app::InstallTranslations(*qApp, QLocale::system(), {QStringLiteral(QUORLIN_BUILD_TRANSLATIONS_DIR)}),
              QStringLiteral("de"));
    app::MainWindow& window = OpenWindow();

    // Expected captions keep the & mnemonic markers, because the translations place their own
    // shortcut letters.
    const std::pair<const char*, const char*> captions[] = {
        {"PushButton4", "VCF-Datei(en) &hinzufügen"}, {"PushButton7", "Ganzen O&rdner hinzufügen"},
        {"PushButton8", "&Liste leeren"},             {"PushButton6", "&Beispieldateien laden"},
        {"PushButton1", "&Umwandlung starten"},
    };
    for (const auto& [name, caption] : captions) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Find<QPushButton>(name)->text(), QString::fromUtf8(caption));
    }
    EXPECT_EQ(Find<QRadioButton>("Option1")->text(), QStringLiteral("In &diesem Ordner speichern:"));
    EXPECT_EQ(Find<QGroupBox>("Frame3")->title(), QStringLiteral("Speicheroption"));
    EXPECT_EQ(List().headerItem()->text(0), QStringLiteral(" VCF-Datei(en)"));
    EXPECT_EQ(window.ProgressText(), QStringLiteral("Fortschrittsanzeige"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorlin"));

    // A stopped run's headline follows the sheet count's number.
    const char* stopped = "Stopped after %L1 of %Ln sheet(s).";
    // The count passed as n picks the plural form for %Ln, and arg then fills %L1: n=1 gives
    // "Bogen", while n=3 with arg(2) gives "Angehalten nach 2 von 3 Bögen."
    EXPECT_EQ(QCoreApplication::translate("app::MainWindow", stopped, nullptr, 1).arg(0),
              QStringLiteral("Angehalten nach 0 von 1 Bogen."));
    EXPECT_EQ(QCoreApplication::translate("app::MainWindow", stopped, nullptr, 3).arg(2),
              QStringLiteral("Angehalten nach 2 von 3 Bögen."));

    // The engine's texts, where the window shows them.
    EXPECT_EQ(app::ShownText(QStringLiteral("Done.")), QStringLiteral("Fertig."));
    EXPECT_EQ(app::ShownText(QStringLiteral("Processing: a.vcf")), QStringLiteral("Verarbeitung: a.vcf"));
    // The missing folder's message, its folder kept as given.
    const QString noFolder = app::ShownText(QStringLiteral("Folder does not exist. Please select another folder.\n/x/Done."));
    EXPECT_FALSE(noFolder.startsWith(QStringLiteral("Folder does not exist."))) << qPrintable(noFolder);
    EXPECT_TRUE(noFolder.endsWith(QStringLiteral(".\n/x/Done."))) << qPrintable(noFolder);
    const QString shown = app::ShownText(report::FormatErrorReport(QStringLiteral("Bad Base64 string."),
                                                                   QStringLiteral("in Quorlin2021/08/31.Form1.PushButton1_Click "), 124));
    // The report's message and location stay as given, and only the line label becomes "in Zeile".
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Bad Base64 string.\nin Quorlin2021/08/31.Form1.PushButton1_Click in Zeile 124\n\n")))
        << qPrintable(shown);

    // Settings keys, values and output names do not change with the language.
    QTest::mouseClick(Find<QRadioButton>("Option2"), Qt::LeftButton);
    // Settings hold the literal "False"/"True" whatever the UI language is.
    EXPECT_EQ(Store().Read(QStringLiteral("Option1"), QString()), QStringLiteral("False"));
    EXPECT_EQ(Store().Read(QStringLiteral("Option2"), QString()), QStringLiteral("True"));
    const QString card = Write(QStringLiteral("in/a.vcf"), "BEGIN:VCARD\r\nN:B;A;;;\r\nEND:VCARD\r\n");
    SetEntries({card});
    QSignalSpy finished(&window, &app::MainWindow::BatchFinished);
    window.StartConverting();
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    // The output name is derived from the input name, so a.bmp appears next to a.vcf in German
    // too.
    EXPECT_EQ(FilesIn(Path(QStringLiteral("in"))), (QStringList{QStringLiteral("a.bmp"), QStringLiteral("a.vcf")}));
    ASSERT_FALSE(m_messages.Boxes().isEmpty());
    // The recording sink receives the engine's English text, which shows that translation happens
    // only at display time.
    EXPECT_EQ(m_messages.Boxes().last().text, QStringLiteral("Done.")) << "the seam carries the engine's own text";
    EXPECT_EQ(m_messages.Boxes().last().detailed.informativeText.split(QLatin1Char('\n')).first(),
              QStringLiteral("Geschriebene Bögen: 1"));
    CloseWindow();

    // The real boxes show the engine's texts in German.
    app::MessageBoxSink sink;
    report::SetMessageSink(&sink);
    QStringList seen;
    QTimer answerer;
    answerer.setInterval(10);
    // Polls every 10 ms for visible message boxes, records "title | text" and presses OK so each
    // Show call below can return.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                seen << box->windowTitle() + QStringLiteral(" | ") + box->text();
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    answerer.start();
    report::ShowPlainMessage(QStringLiteral("No files added."));
    report::DetailedMessage done;
    done.text = QStringLiteral("Done.");
    report::Messages().ShowDetailed(done);
    report::ShowErrorReport(QStringLiteral("Bad"), QStringLiteral("in X "), 124);
    answerer.stop();
    // Restores the fixture's recording sink so later code records messages instead of opening real
    // boxes.
    report::SetMessageSink(&m_messages);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], QStringLiteral("Quorlin | Keine Dateien hinzugefügt."));
    EXPECT_EQ(seen[1], QStringLiteral("Quorlin | Fertig."));
    // Error reports get their own title and a translated closing request after the kept message
    // and location.
    EXPECT_TRUE(seen[2].startsWith(QStringLiteral("Anwendungsfehler | Bad\nin X in Zeile 124\n\nBitte senden Sie")))
        << qPrintable(seen[2]);
    // Leaves the process without translators so later tests run in English.
    RemoveTranslations();
}
