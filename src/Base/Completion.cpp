#include "Base/Completion.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <deque>

namespace mivo {

namespace {

// Resumptions queued and not yet run, oldest first; on the main thread only.
std::deque<std::coroutine_handle<>>& readyWaiters()
{
    static std::deque<std::coroutine_handle<>> waiters;
    return waiters;
}

void resumeOldest()
{
    std::deque<std::coroutine_handle<>>& waiters = readyWaiters();
    if (waiters.empty())
        return;
    const std::coroutine_handle<> waiter = waiters.front();
    waiters.pop_front();
    waiter.resume();
}

// Runs while the application object is being destroyed, with its event queue
// still usable: resumed coroutines may queue further resumptions, which are run
// too. The bound only stops a pair of coroutines that wake each other forever.
void deliverQueuedResumptions()
{
    constexpr int kMaximumRounds = 1000;
    for (int round = 0; !readyWaiters().empty() && round < kMaximumRounds; ++round) {
        // Replies posted meanwhile (a completion resolved from a queued call)
        // queue further resumptions; deliver them too, so no caller is left
        // suspended, and its frame leaked, when the application goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        resumeQueuedNow();
    }
}

} // namespace

void resumeFromEventLoop(std::coroutine_handle<> waiter)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        waiter.resume();
        return;
    }
    // Post routines run once, with the application object they were added for.
    static QPointer<QCoreApplication> registeredWith;
    if (registeredWith != app) {
        registeredWith = app;
        qAddPostRoutine(deliverQueuedResumptions);
    }
    readyWaiters().push_back(waiter);
    // Each call resumes the oldest waiter left, if resumeQueuedNow() has not.
    QMetaObject::invokeMethod(app, &resumeOldest, Qt::QueuedConnection);
}

void resumeQueuedNow()
{
    // Those queued meanwhile wait for their turn of the loop.
    for (size_t count = readyWaiters().size(); count > 0 && !readyWaiters().empty(); --count)
        resumeOldest();
}

} // namespace mivo
