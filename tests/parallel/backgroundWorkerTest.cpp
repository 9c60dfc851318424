#include "parallel/backgroundWorker.h"
#include "failingStarts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace {

// With a thread of its own and without one (its start failed), the jobs
// run one at a time in order and a failure surfaces once, at the next call.
class BackgroundWorker : public testing::TestWithParam<bool> {};

TEST_P(BackgroundWorker, RunsJobsInOrderAndReportsAFailureOnce)
{
    const bool threaded = GetParam();
    parallel::BackgroundWorker worker(threaded ? parallel::ThreadPool::Starter{} : failingAfter(0));
    EXPECT_EQ(worker.threaded(), threaded);
    const auto caller = std::this_thread::get_id();
    std::string log;
    for (int i = 0; i < 20; ++i)
        worker.start([&log, i, caller, threaded] {
            EXPECT_EQ(std::this_thread::get_id() == caller, !threaded);
            log += std::to_string(i) + ' ';
        });
    worker.finish();
    EXPECT_EQ(log, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 ");

    try {
        worker.start([] { throw std::runtime_error("disk full"); });
        worker.finish();
        FAIL() << "the failure was lost";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
    EXPECT_NO_THROW(worker.finish());
    worker.start([&log] { log = "after"; });
    worker.finish();
    EXPECT_EQ(log, "after");
}

INSTANTIATE_TEST_SUITE_P(, BackgroundWorker, testing::Bool(),
                         [](const auto &info) { return info.param ? "OwnThread" : "NoThread"; });

} // namespace
