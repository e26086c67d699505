#include "ShownTexts.h"

#include "batch/BatchConverter.h"
#include "report/ErrorReport.h"
#include "settings/SampleFiles.h"

#include <QCoreApplication>
#include <QLatin1StringView>

#include <string_view>

namespace app {
namespace {

constexpr const char* kContext = "ShownText";

// The engine's fixed texts the window shows whole. Each must stay equal to
// its source constant; the entries are literals so that lupdate finds them.
constexpr const char* kWholeTexts[] = {
    QT_TRANSLATE_NOOP("ShownText", "No files added."),
    QT_TRANSLATE_NOOP("ShownText", "Folder does not exist. Please select another folder."),
    QT_TRANSLATE_NOOP("ShownText", "Done."),
    QT_TRANSLATE_NOOP("ShownText", "Progress Bar"),
    QT_TRANSLATE_NOOP("ShownText", "Application Error"),
    QT_TRANSLATE_NOOP("ShownText",
                      "Would you like this software to open the folder where these sample files are stored (so "
                      "that you can view them before working with them)?"),
};
constexpr const char* kProcessing = QT_TRANSLATE_NOOP("ShownText", "Processing: ");
constexpr const char* kAtLine = QT_TRANSLATE_NOOP("ShownText", "at line ");
constexpr const char* kPleaseEmail = QT_TRANSLATE_NOOP("ShownText", "Please email screenshot of this message to ");

QString Translate(const char* source)
{
    return QCoreApplication::translate(kContext, source);
}

// "<description>\n<prefix>at line <n>\n\nPlease email screenshot of this
// message to <address>" with its two fixed pieces translated; the
// description and the prefix stay as they are.
QString TranslateErrorReport(const QString& text)
{
    const QString tail = QStringLiteral("\n\n") + QLatin1StringView(kPleaseEmail) + report::SupportAddress();
    if (!text.endsWith(tail))
        return text;
    QString head = text.chopped(tail.size());
    const qsizetype lineStart = head.lastIndexOf(QLatin1Char('\n')) + 1;
    const qsizetype at = head.lastIndexOf(QLatin1StringView(kAtLine));
    if (at < lineStart)
        return text;
    head.replace(at, qsizetype(qstrlen(kAtLine)), Translate(kAtLine));
    return head + QStringLiteral("\n\n") + Translate(kPleaseEmail) + report::SupportAddress();
}

}  // namespace

QString ShownText(const QString& text)
{
    for (const char* whole : kWholeTexts) {
        if (text == QLatin1StringView(whole))
            return Translate(whole);
    }
    // The missing folder's message names the folder on a line of its own.
    const QLatin1StringView noFolder(batch::kNoFolderText);
    if (text.startsWith(noFolder) && text.mid(noFolder.size()).startsWith(QLatin1Char('\n')))
        return Translate(batch::kNoFolderText) + text.mid(noFolder.size());
    if (text.startsWith(QLatin1StringView(kProcessing)))
        return Translate(kProcessing) + text.mid(qsizetype(qstrlen(kProcessing)));
    return TranslateErrorReport(text);
}

// The table must follow the engine's texts.
static_assert(std::string_view(batch::kNoFilesText) == "No files added.");
static_assert(std::string_view(batch::kNoFolderText) == "Folder does not exist. Please select another folder.");
static_assert(std::string_view(batch::kDoneText) == "Done.");
static_assert(std::string_view(batch::kIdleProgressText) == "Progress Bar");
static_assert(std::string_view(batch::kProcessingText) == "Processing: ");
static_assert(std::string_view(report::kErrorReportCaption) == "Application Error");
static_assert(std::string_view(settings::kOpenSampleFolderQuestion)
              == "Would you like this software to open the folder where these sample files are stored (so that "
                 "you can view them before working with them)?");

}  // namespace app
