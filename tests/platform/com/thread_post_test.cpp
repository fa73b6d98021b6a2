// Posting calls to a thread through the process's dispatcher.
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/thread_post.h"

using twr::com::CoPostToThread;
using twr::com::SetThreadDispatcher;

namespace {

// One call as the dispatcher received it: the thread it is meant for and the work itself, kept
// unrun until the test runs it by hand.
struct Posted {
    std::thread::id thread;
    std::function<void()> call;
};

TEST(ThreadPostTest, WithoutDispatcherNothingIsPosted) {
    // An empty function leaves the process without a dispatcher, whatever was set before.
    SetThreadDispatcher({});
    bool ran = false;
    EXPECT_FALSE(CoPostToThread(std::this_thread::get_id(), [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(ThreadPostTest, DispatcherGetsTheCallForItsThreadFromAnotherThread) {
    std::vector<Posted> queue;  // the "message loop" of this thread
    const auto self = std::this_thread::get_id();
    SetThreadDispatcher([&queue, self](std::thread::id thread, std::function<void()> call) {
        if (thread != self) return false;  // serves this thread only
        queue.push_back({thread, std::move(call)});
        return true;
    });

    std::vector<std::thread::id> ranOn;
    bool posted = false, refused = true;
    // The join comes before the checks, so the plain bools and the vector are read after the
    // worker has ended and need no lock.
    std::thread([&] {
        posted = CoPostToThread(self, [&] { ranOn.push_back(std::this_thread::get_id()); });
        refused = !CoPostToThread(std::this_thread::get_id(), [] {});
    }).join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(refused);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_TRUE(ranOn.empty());  // queued, not run by the poster
    queue.front().call();
    EXPECT_EQ(ranOn, std::vector<std::thread::id>{self});

    // The dispatcher holds a reference to the local queue, so it has to be taken away before the
    // test returns.
    SetThreadDispatcher({});
    EXPECT_FALSE(CoPostToThread(self, [] {}));
    EXPECT_EQ(queue.size(), 1u);
}

}  // namespace
