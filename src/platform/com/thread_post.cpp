#include "platform/com/thread_post.h"

#include <mutex>
#include <utility>

namespace twr::com {

namespace {

std::mutex& DispatcherMutex() {
    static std::mutex m;
    return m;
}

ThreadDispatcher& Dispatcher() {
    static ThreadDispatcher d;
    return d;
}

}  // namespace

void SetThreadDispatcher(ThreadDispatcher dispatcher) {
    ThreadDispatcher old;
    {
        std::lock_guard lock(DispatcherMutex());
        old = std::exchange(Dispatcher(), std::move(dispatcher));
    }
    // old is destroyed outside the lock: its captures may be anything.
}

bool CoPostToThread(std::thread::id thread, std::function<void()> call) {
    if (!call) return false;
    // The lock is held while posting so that removing the dispatcher waits for a post under way.
    std::lock_guard lock(DispatcherMutex());
    if (!Dispatcher()) return false;
    return Dispatcher()(thread, std::move(call));
}

}  // namespace twr::com
