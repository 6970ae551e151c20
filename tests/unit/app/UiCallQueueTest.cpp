#include "app/UiCallQueue.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;

TEST(UiCallQueue, CallsRunInTheOrderTheyCameAndEachOneWakesTheThread)
{
    std::vector<int> order; // touched only by the thread that runs the calls
    int wakeUps = 0;        // counted under the queue's lock
    UiCallQueue queue([&] { ++wakeUps; });
    std::thread sender([&] {
        queue.Post([&] { order.push_back(1); });
        queue.Post([&] { order.push_back(2); });
        queue.SendAndWait([&] { order.push_back(3); });
        EXPECT_EQ(order.size(), 3u); // a sent call has run when SendAndWait returns
    });
    while (order.size() < 3)
        queue.RunCalls(std::chrono::steady_clock::now() + 1s, true);
    sender.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(wakeUps, 3);
}

TEST(UiCallQueue, APostedCallThatNeverRanIsFreedWithTheQueue)
{
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = captured;
    {
        UiCallQueue queue;
        queue.Post([captured] { ++*captured; });
        captured.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace quillon
