/*
 * Checks that output formatted in blocks reaches a sink in block order, and that a failure in the
 * sink or the formatter comes back to the caller with its own exception type. The expected bytes
 * are built in one pass on the test's own thread and compared with what the block writers deliver.
 * The same expectations are run for each value of the thread parameter, 0 included.
 */
#include "output/orderedBlocks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Each item's text has a length of its own, so a block out of place shows.
void formatItems(std::size_t begin, std::size_t end, BlockBuffer &out)
{
    for (std::size_t i = begin; i < end; ++i) {
        const std::string text = std::to_string(i * 7919) + (i % 3 ? "," : ";\n");
        // commit is given the end of the written text, here exactly the reserved size. Item 0
        // gives "0;" and a newline, item 1 gives "7919,".
        char *p = out.reserve(text.size());
        text.copy(p, text.size());
        out.commit(p + text.size());
    }
}

// Takes limit bytes, then fails as a full disk would.
class FailingSink : public ByteSink {
public:
    explicit FailingSink(std::size_t limit) : m_limit(limit) {}
    void write(const char *, std::size_t size) override
    {
        // Tested before counting, so a write that just fills the limit passes and a refused one
        // leaves m_taken unchanged.
        if (m_taken + size > m_limit)
            throw std::runtime_error("disk full");
        m_taken += size;
    }

private:
    std::size_t m_limit, m_taken = 0;
};

// The 17 extra items exercise the tail after nine full blocks.
constexpr std::size_t kCount = 9 * kItemsPerBlock + 17;

} // namespace

class OrderedBlocks : public testing::TestWithParam<int> {};

TEST_P(OrderedBlocks, GiveTheBytesOfOneThreadAndProgressOnTheCaller)
{
    BlockBuffer whole;
    formatItems(0, kCount, whole);
    StringSink sink;
    // Counted without a lock, which is sound only while the callback runs on the calling thread,
    // as checked below.
    std::size_t done = 0;
    const auto caller = std::this_thread::get_id();
    writeBlocksInOrder(
        kCount, sink, formatItems,
        [&](std::size_t items) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            done += items;
        },
        GetParam());
    EXPECT_TRUE(sink.bytes == std::string(whole.data(), whole.size()));
    EXPECT_EQ(done, kCount);
}

TEST_P(OrderedBlocks, StopOnAFailureOfTheSinkOrTheFormat)
{
    FailingSink sink(500000); // about half the text
    EXPECT_THROW(writeBlocksInOrder(
                     kCount, sink, formatItems, [](std::size_t) {}, GetParam()),
                 std::runtime_error);

    StringSink memory;
    // invalid_argument does not derive from runtime_error, so this expectation cannot be met by
    // the kind of failure tested above.
    auto failing = [](std::size_t begin, std::size_t end, BlockBuffer &out) {
        if (begin >= 4 * kItemsPerBlock)
            throw std::invalid_argument("cannot format");
        formatItems(begin, end, out);
    };
    EXPECT_THROW(writeBlocksInOrder(
                     kCount, memory, failing, [](std::size_t) {}, GetParam()),
                 std::invalid_argument);
}

// Blocks of sizes of their own up to the capacity, as the grid's bands are.
TEST_P(OrderedBlocks, SizedBlocksGiveTheBytesOfOneThreadAndStopOnAFailure)
{
    constexpr std::size_t kBlocks = 37, kCapacity = 5000;
    auto make = [](std::size_t block, char *out) {
        // The remainder is at most 4999, so the size never passes kCapacity. Block 0 gets 1 byte,
        // block 1 gets 761 + 1 = 762.
        const std::size_t size = (block * 2654435761u) % kCapacity + (block == 5 ? 0 : 1);
        for (std::size_t i = 0; i < size; ++i)
            out[i] = char('a' + (block + i) % 26);
        return size;
    };
    std::string whole(kCapacity, '\0');
    std::string expected;
    // make fills the front of whole before append copies from it, so one buffer serves every block
    // in turn.
    for (std::size_t b = 0; b < kBlocks; ++b)
        expected.append(whole.data(), make(b, whole.data()));
    StringSink sink;
    std::size_t written = 0;
    writeSizedBlocks(
        kBlocks, kCapacity, sink, make, [&] { ++written; }, GetParam());
    EXPECT_TRUE(sink.bytes == expected);
    EXPECT_EQ(written, kBlocks);

    FailingSink full(expected.size() / 2);
    EXPECT_THROW(writeSizedBlocks(
                     kBlocks, kCapacity, full, make, [] {}, GetParam()),
                 std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedBlocks, testing::Values(1, 2, 3, 8, 0));
