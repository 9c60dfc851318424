/*
 * Drives parallel::makeInOrder with a make callback that fills a slot's buffer and a use callback
 * that reads it back, then compares the collected output with text computed beforehand. blockText
 * depends on the block number alone, so a check can recompute any block without sharing data with
 * the thread that made it. The parameterised tests repeat this over several Shape values, once for
 * a clean run and once with either callback throwing. The last two tests cover a pool that cannot
 * start threads and a slot count that is refused.
 */
#include "parallel/orderedPipeline.h"
#include "failingStarts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Block b's text; its length and its cost differ from block to block.
std::string blockText(std::size_t b)
{
    // The number of entries is 1 + (b * 7919) % 300: block 0 has one, block 1 has 120.
    // Neighbouring blocks therefore take different times to make and can finish out of order.
    std::string text;
    for (std::size_t k = 0; k < 1 + (b * 7919) % 300; ++k)
        text += std::to_string(b * 31 + k) + ',';
    return text + '\n';
}

// slots must be greater than held. Worker ids run from 0 to threads inclusive, so threads may be
// 0.
struct Shape {
    int threads;
    std::size_t slots, held;
};

class OrderedPipeline : public testing::TestWithParam<Shape> {};

// The consumer sees every block once, in order, from a slot nobody fills
// while the block is used or held; no more blocks are made ahead than
// there are slots.
TEST_P(OrderedPipeline, HandsEveryBlockInOrderFromASlotLeftAlone)
{
    const auto [threads, slots, held] = GetParam();
    // Far more blocks than the largest shape's 14 slots, so each slot is refilled many times.
    constexpr std::size_t count = 400;
    parallel::ThreadPool pool;
    std::vector<std::string> buffers(slots);
    std::atomic<std::size_t> made{0};
    std::atomic<std::size_t> used{0};
    std::size_t mostAhead = 0;
    std::string output, expected;
    for (std::size_t b = 0; b < count; ++b)
        expected += blockText(b);
    parallel::makeInOrder(
        count, threads, slots, held,
        [&](std::size_t b, std::size_t slot, int worker) {
            EXPECT_GE(worker, 0);
            EXPECT_LE(worker, threads);
            buffers[slot] = blockText(b);
            // used rises only at the end of the use callback, so a block being used still counts
            // as ahead.
            const std::size_t ahead = ++made - used.load();
            EXPECT_LE(ahead, slots) << "block " << b;
        },
        [&](std::size_t b, std::size_t slot) {
            // Slots go round in turn: with 3 slots, block 7 sits in slot 1. The check of held
            // blocks below finds earlier blocks by the same rule, and its back <= b keeps b - back
            // from wrapping at the first blocks.
            EXPECT_EQ(slot, b % slots);
            // The blocks still held keep their text until let go.
            for (std::size_t back = 1; back <= held && back <= b; ++back)
                EXPECT_EQ(buffers[(b - back) % slots], blockText(b - back)) << "block " << b;
            output += buffers[slot];
            // b blocks were used before this one, so the difference includes the block in hand.
            mostAhead = std::max(mostAhead, made.load() - b);
            ++used;
        },
        pool);
    EXPECT_EQ(output, expected);
    EXPECT_LE(mostAhead, slots);
}

TEST_P(OrderedPipeline, AFailureOfMakeOrUseStopsTheRestAndReachesTheCaller)
{
    const auto [threads, slots, held] = GetParam();
    parallel::ThreadPool pool;
    std::vector<std::string> buffers(slots);
    std::atomic<std::size_t> made{0};
    std::size_t used = 0;
    auto make = [&](std::size_t b, std::size_t slot, int) {
        ++made;
        buffers[slot] = blockText(b);
    };
    auto use = [&](std::size_t b, std::size_t) {
        if (b == 50)
            throw std::runtime_error("disk full");
        ++used;
    };
    EXPECT_THROW(parallel::makeInOrder(1000, threads, slots, held, make, use, pool),
                 std::runtime_error);
    // Block 50 throws before the count, leaving blocks 0 to 49.
    EXPECT_EQ(used, 50u);
    // Blocks 0 to 50 reached use, and at most one further block per slot may have been made.
    EXPECT_LE(made.load(), 51 + slots);

    used = 0;
    auto failing = [&](std::size_t b, std::size_t slot, int worker) {
        if (b == 30)
            throw std::invalid_argument("cannot format");
        make(b, slot, worker);
    };
    EXPECT_THROW(
        parallel::makeInOrder(
            1000, threads, slots, held, failing, [&](std::size_t, std::size_t) { ++used; }, pool),
        std::invalid_argument);
    // Block 30 is never made, so only 0 to 29 can be used; the failure may arrive before all of
    // those have been.
    EXPECT_LE(used, 30u);
}

// The last shape has fewer slots than threads and holds two of its three slots back.
INSTANTIATE_TEST_SUITE_P(, OrderedPipeline,
                         testing::Values(Shape{0, 1, 0}, Shape{1, 2, 0}, Shape{2, 3, 0},
                                         Shape{7, 8, 0}, Shape{2, 4, 1}, Shape{7, 14, 1},
                                         Shape{7, 3, 2}),
                         [](const auto &info) {
                             return std::to_string(info.param.threads) + "threads_" +
                                    std::to_string(info.param.slots) + "slots_" +
                                    std::to_string(info.param.held) + "held";
                         });

TEST(OrderedPipelineLimits, NoThreadToStartLeavesTheBlocksToTheCaller)
{
    // The first start already throws, so the caller makes all blocks itself, as worker 0.
    parallel::ThreadPool pool(failingAfter(0));
    std::vector<std::string> buffers(4);
    std::string output, expected;
    for (std::size_t b = 0; b < 100; ++b)
        expected += blockText(b);
    parallel::makeInOrder(
        100, 3, buffers.size(), 1,
        [&](std::size_t b, std::size_t slot, int worker) {
            EXPECT_EQ(worker, 0);
            buffers[slot] = blockText(b);
        },
        [&](std::size_t, std::size_t slot) { output += buffers[slot]; }, pool);
    EXPECT_EQ(output, expected);
}

TEST(OrderedPipelineLimits, RefusesSlotsThatCannotHoldTheHeldBlocks)
{
    // Two held blocks would fill both slots and leave none for the next block.
    EXPECT_THROW(
        parallel::makeInOrder(
            10, 2, 2, 2, [](std::size_t, std::size_t, int) {}, [](std::size_t, std::size_t) {}),
        std::invalid_argument);
}

} // namespace
