/*
 * Routes Qt warnings to the innermost capture of the calling thread. Each capture pushes itself
 * onto a per-thread chain and pops back to the outer one when destroyed, so captures must end in
 * reverse order of creation.
 */
#include "report/QtMessageCapture.h"

#include <QtGlobal>

#include <cstdio>
#include <mutex>

namespace report {
namespace {

thread_local QtMessageCapture* t_capture = nullptr;
QtMessageHandler g_previous = nullptr;
std::once_flag g_installed;

}  // namespace

struct QtMessageRouting {
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (t_capture && (type == QtWarningMsg || type == QtCriticalMsg)) {
            try {
                // If appending throws, the message falls through to the handlers below instead of
                // being lost.
                t_capture->m_messages.append(message);
                return;
            } catch (...) {
                // No memory to keep it: let it through instead.
            }
        }
        if (g_previous)
            g_previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
};

QtMessageCapture::QtMessageCapture() : m_outer(t_capture)
{
    // call_once installs the handler once per process and keeps the handler it replaced, so
    // uncaptured messages can be forwarded to it.
    std::call_once(g_installed, [] { g_previous = qInstallMessageHandler(&QtMessageRouting::Handle); });
    t_capture = this;
}

QtMessageCapture::~QtMessageCapture()
{
    t_capture = m_outer;
}

}  // namespace report
