#pragma once

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace app {

// Lets worker threads run functions on the user-interface thread: either
// posted (the worker goes on at once) or waited for (the worker stops until
// the function has run, as a one-thread program would stop on a modal box).
//
// Shutdown() releases every waiting worker and turns later waits into
// no-ops, so the user-interface thread can join a worker without a deadlock
// even when the worker is about to wait for it.
class GuiBridge {
public:
    explicit GuiBridge(QObject* guiContext) : m_context(guiContext) {}
    GuiBridge(const GuiBridge&) = delete;
    GuiBridge& operator=(const GuiBridge&) = delete;

    // Queues `function` on the context's thread. Dropped when the context is
    // gone before it runs.
    void Post(std::function<void()> function);

    // Runs `function` on the context's thread and waits for it to finish.
    // Runs it directly when called on that thread. Returns false, without
    // waiting, once Shutdown() has been called.
    bool CallAndWait(std::function<void()> function);

    void Shutdown();
    // Makes the bridge usable again after a Shutdown().
    void Reopen();
    bool IsShutDown() const;

private:
    QPointer<QObject> m_context;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_shutdown = false;
};

}  // namespace app
