#include "app/QueuedUiThread.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace quillon {
namespace {

TEST(QueuedUiThread, CallsFromWorkersRunOnTheOwnerOneAtATimeAndSendWaitsForThem)
{
    QueuedUiThread ui;
    const auto owner = std::this_thread::get_id();
    int total = 0; // touched only on the owner thread, so no lock
    bool allOnOwner = true;
    ui.ServeWhile([&] {
        std::vector<std::thread> workers;
        for (int w = 0; w < 8; ++w) {
            workers.emplace_back([&] {
                for (int i = 0; i < 100; ++i) {
                    int seen = -1;
                    ui.Send([&] {
                        allOnOwner = allOnOwner && std::this_thread::get_id() == owner;
                        seen = ++total;
                    });
                    EXPECT_GT(seen, 0); // the call has run when Send returns
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
    });
    EXPECT_EQ(total, 800);
    EXPECT_TRUE(allOnOwner);

    bool inline_ = false;
    ui.Send([&] { inline_ = true; }); // on the owner itself: at once
    EXPECT_TRUE(inline_);
}

} // namespace
} // namespace quillon
