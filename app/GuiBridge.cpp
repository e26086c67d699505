/*
 * Runs functions on the context object's thread for worker threads. Post queues one and returns at
 * once; CallAndWait queues one and blocks on m_changed until it has run or Shutdown() sets
 * m_shutdown, both flags guarded by m_mutex. Reopen clears the flag for later calls.
 */
#include "GuiBridge.h"

#include <QMetaObject>
#include <QThread>

#include <memory>

namespace app {

void GuiBridge::Post(std::function<void()> function)
{
    QObject* context = m_context.data();
    if (!context)
        return;
    QMetaObject::invokeMethod(context, std::move(function), Qt::QueuedConnection);
}

bool GuiBridge::CallAndWait(std::function<void()> function)
{
    QObject* context = m_context.data();
    if (!context)
        return false;
    // On the context's own thread a queued call could only run after this wait ends, so it runs
    // directly instead.
    if (QThread::currentThread() == context->thread()) {
        function();
        return true;
    }

    // Shared, so the flag outlives this call when Shutdown() releases the waiter before the queued
    // function runs.
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return false;
    }
    QMetaObject::invokeMethod(
        context,
        [this, done, function = std::move(function)] {
            // A worker released by Shutdown() no longer waits for the answer.
            if (IsShutDown())
                return;
            function();
            {
                std::lock_guard lock(m_mutex);
                *done = true;
            }
            m_changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return *done || m_shutdown; });
    // False when Shutdown() released the wait before the function finished.
    return *done;
}

void GuiBridge::Shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
    }
    m_changed.notify_all();
}

void GuiBridge::Reopen()
{
    std::lock_guard lock(m_mutex);
    m_shutdown = false;
}

bool GuiBridge::IsShutDown() const
{
    std::lock_guard lock(m_mutex);
    return m_shutdown;
}

}  // namespace app
