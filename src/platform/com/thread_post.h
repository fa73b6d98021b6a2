// Posting a call to another thread's apartment. A server that raises events from a thread of its
// own hands each event to the thread that registered for it; that thread runs the call from its
// message loop. The program installs the dispatcher that knows how to reach its threads (the
// main program: the Qt event loop of the window thread). Without a dispatcher, or when the
// dispatcher does not serve the thread, nothing is posted and the server keeps the event until
// that thread next calls in.
#pragma once
#include <functional>
#include <thread>

namespace twr::com {

// Queues call to run later on thread; true when it was queued. Must be safe to call from any
// thread; it must not run the call before it returns.
using ThreadDispatcher = std::function<bool(std::thread::id thread, std::function<void()> call)>;

// Installs the process's dispatcher (an empty one removes it). Returns once no post through the
// previous dispatcher is still in progress, so the program may tear down what it used.
void SetThreadDispatcher(ThreadDispatcher dispatcher);

// Hands call to the dispatcher for thread; false (and call dropped) when there is no dispatcher
// or it does not serve that thread.
bool CoPostToThread(std::thread::id thread, std::function<void()> call);

}  // namespace twr::com
