/*
 * Checks parallel::ThreadPool with work whose result shows whether each index ran exactly once and
 * whether worker ids were kept apart. unevenWork is the common yardstick: its output on one thread
 * must be reproduced with more threads, after a failed run, when thread starts fail and in a
 * forked child. Other tests put atomic counters around the ways a run can end early: a throwing
 * task, a cancel flag and a throwing progress callback. The rest cover nested calls, team's worker
 * ids and the limits of threadsFor.
 */
#include "parallel/threadPool.h"
#include "failingStarts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tasks of uneven cost, each writing its own slot from a worker's scratch:
// a worker id shared by two threads at once, or an index run twice or not
// at all, changes the result.
std::vector<double> unevenWork(parallel::ThreadPool &pool, int threads, std::size_t count)
{
    std::vector<double> out(count, -1);
    // One scratch vector per worker id, used without a lock; this holds only while ids stay below
    // threads and no two running tasks share one.
    std::vector<std::vector<double>> scratch(std::size_t(threads), std::vector<double>(64));
    std::vector<std::atomic<int>> runs(count);
    pool.run(count, threads, [&](std::size_t i, int worker) {
        EXPECT_GE(worker, 0);
        EXPECT_LT(worker, threads);
        std::vector<double> &mine = scratch[std::size_t(worker)];
        for (std::size_t k = 0; k < mine.size(); ++k)
            mine[k] = std::sin(double(i + k));
        // Between 1 and 400 terms: index 10 sums 371, index 11 only 8. The uneven cost makes
        // threads take indices in a varying pattern.
        double sum = 0;
        for (std::size_t k = 0; k < 1 + (i * 37) % 400; ++k)
            sum += mine[k % 64] * mine[(k + 1) % 64];
        out[i] = sum;
        ++runs[i];
    });
    // Read after run has returned, when no task is writing any more.
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(runs[i].load(), 1) << "index " << i;
    return out;
}

class PoolThreads : public testing::TestWithParam<int> {};

TEST_P(PoolThreads, GiveTheResultOfOneThread)
{
    parallel::ThreadPool one, many;
    // Doubles are compared exactly. That works because each element depends on its index alone and
    // is summed in the same order whichever thread computes it.
    const std::vector<double> alone = unevenWork(one, 1, 5000);
    EXPECT_EQ(unevenWork(many, GetParam(), 5000), alone);
    // Run again on the same workers: kept, not started anew.
    const int started = many.started();
    EXPECT_EQ(unevenWork(many, GetParam(), 5000), alone);
    EXPECT_EQ(many.started(), started);
    // The caller works too, so 7 threads need at most 6 started ones, and a single thread needs
    // none.
    EXPECT_LE(started, GetParam() - 1);
}

TEST_P(PoolThreads, TheFirstFailureReachesTheCallerOnceAllHaveStopped)
{
    const int threads = GetParam();
    parallel::ThreadPool pool;
    std::atomic<bool> firstThrown{false};
    std::atomic<int> running{0}, started{0};
    try {
        // Task 0 throws while the other tasks already taken wait for it, so the order of failures
        // is known. Each task ends in an exception, so a thread that goes on to a second task
        // shows up in started.
        pool.run(10000, threads, [&](std::size_t i, int) {
            ++started;
            ++running;
            if (i == 0) {
                firstThrown = true;
                // Lowered before the throw, since nothing after it in the task runs.
                --running;
                throw std::runtime_error("first");
            }
            // Later tasks fail too, but only after the first has.
            while (!firstThrown)
                std::this_thread::yield();
            // firstThrown is set just before the throw, so the wait gives the pool time to record
            // that failure first. It also keeps tasks running long enough for a run that returned
            // too early to leave running above zero.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            --running;
            throw std::logic_error("later");
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        // std::logic_error is not a std::runtime_error, so a later failure reaching the caller
        // would miss this handler and fail the test.
        EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_EQ(running.load(), 0) << "returned while tasks still ran";
    EXPECT_LE(started.load(), threads) << "tasks started after the failure";
    // The pool is whole afterwards.
    EXPECT_EQ(unevenWork(pool, threads, 300), unevenWork(pool, 1, 300));
}

TEST_P(PoolThreads, ACancelFlagOrACancellingProgressStopsEarly)
{
    const int threads = GetParam();
    parallel::ThreadPool pool;
    std::atomic<bool> cancel{false};
    std::atomic<int> started{0};
    // A cancelled run returns false instead of throwing. Tasks already under way may finish, so
    // the bound leaves slack: with 7 threads, fewer than 134 of the 100000 may start.
    EXPECT_FALSE(pool.run(
        100000, threads,
        [&](std::size_t i, int) {
            ++started;
            if (i == 20)
                cancel = true;
        },
        {}, &cancel));
    EXPECT_LT(started.load(), 20 + 2 * threads + 100);

    started = 0;
    // Not derived from std::exception, so the test also shows that the callback's own type comes
    // through run.
    struct Cancelled {};
    EXPECT_THROW(pool.run(
                     100000, threads,
                     [&](std::size_t, int) {
                         ++started;
                         // Slows the tasks so that progress can be reported and the run stopped
                         // well before half of them have started.
                         std::this_thread::sleep_for(std::chrono::microseconds(50));
                     },
                     [](std::size_t done) {
                         if (done >= 10)
                             throw Cancelled{};
                     }),
                 Cancelled);
    EXPECT_LT(started.load(), 50000);

    // The flag is still set from the first run and would cancel this one too. A flag that is given
    // but stays clear must yield true.
    cancel = false;
    EXPECT_TRUE(pool.run(
        1000, threads, [](std::size_t, int) {}, {}, &cancel));
}

TEST_P(PoolThreads, ProgressRunsOnTheCallerAndOnlyGrows)
{
    parallel::ThreadPool pool;
    const auto caller = std::this_thread::get_id();
    // A plain variable is enough because the callback runs on the calling thread alone. The same
    // count may be reported twice, hence GE below.
    std::size_t last = 0;
    pool.run(
        2000, GetParam(), [](std::size_t, int) {},
        [&](std::size_t done) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_GE(done, last);
            EXPECT_LE(done, 2000u);
            last = done;
        });
}

INSTANTIATE_TEST_SUITE_P(, PoolThreads, testing::Values(1, 2, 7),
                         [](const auto &info) { return std::to_string(info.param) + "threads"; });

// Thread starts that fail leave the work to the threads there are, down to
// the caller's own: the result is whole, nothing aborts.
class FailedStarts : public testing::TestWithParam<int> {};

TEST_P(FailedStarts, LeaveTheWorkToTheThreadsThereAre)
{
    const int good = GetParam();
    parallel::ThreadPool one;
    parallel::ThreadPool pool(failingAfter(good));
    const std::vector<double> alone = unevenWork(one, 1, 3000);
    EXPECT_EQ(unevenWork(pool, 7, 3000), alone);
    // Seven threads would need six starts, but only good of them succeed; the second run must
    // still give the full result.
    EXPECT_EQ(pool.started(), good);
    EXPECT_EQ(unevenWork(pool, 7, 3000), alone);

    std::vector<int> workers;
    std::mutex lock;
    // team calls the function once for each worker there is, the caller included. With two good
    // starts the ids are 0, 1 and 2.
    pool.team(7, [&](int worker) {
        std::lock_guard guard(lock);
        workers.push_back(worker);
    });
    // Workers arrive in any order, so the ids are sorted before the comparison.
    std::sort(workers.begin(), workers.end());
    std::vector<int> expected(std::size_t(good) + 1);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(workers, expected);
}

INSTANTIATE_TEST_SUITE_P(, FailedStarts, testing::Values(0, 2),
                         [](const auto &info) { return std::to_string(info.param) + "started"; });

TEST(ThreadPool, ACallFromInsideATaskRunsThereWithoutWaiting)
{
    parallel::ThreadPool pool;
    std::vector<std::size_t> sums(8);
    pool.run(sums.size(), 4, [&](std::size_t i, int) {
        // The inner call asks for four threads yet stays on the current one as worker 0, whatever
        // the outer worker's id. That is why sums[i] needs no lock; each sum is 0 + 1 + ... + 99 =
        // 4950.
        pool.run(100, 4, [&](std::size_t k, int worker) {
            EXPECT_EQ(worker, 0);
            sums[i] += k;
        });
    });
    EXPECT_EQ(sums, std::vector<std::size_t>(8, 4950));
}

// A forked child (a helper process measuring its own memory, say) has
// none of its parent's workers: the pool starts its own there.
TEST(ThreadPool, WorksInAForkedChild)
{
    parallel::ThreadPool pool;
    const std::vector<double> alone = unevenWork(pool, 1, 2000);
    // Gives the pool live workers before the fork. fork copies only the calling thread, so the
    // child's pool object remembers workers that do not exist there.
    EXPECT_EQ(unevenWork(pool, 4, 2000), alone);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::alarm(20); // a hang ends the child instead of the test run
        std::vector<double> out(2000);
        // Each task makes a nested run of i + 1 elements and keeps the last, which equals element
        // i of a longer run. The child reports through its exit status, since its test
        // expectations are not seen by the parent; three started threads plus the caller make
        // four.
        pool.run(out.size(), 4,
                 [&](std::size_t i, int) { out[i] = unevenWork(pool, 1, i + 1)[i]; });
        ::_exit(out.back() == alone.back() && pool.started() == 3 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(ThreadPool, ThreadsForARequest)
{
    // A positive request is kept up to a ceiling of 256, and 0 means the hardware's count under
    // the same ceiling.
    EXPECT_EQ(parallel::threadsFor(3), 3);
    EXPECT_EQ(parallel::threadsFor(100000), 256);
    EXPECT_EQ(parallel::threadsFor(0), std::min(parallel::hardwareThreads(), 256));
    EXPECT_GE(parallel::hardwareThreads(), 1);
}

} // namespace
