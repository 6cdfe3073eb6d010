#include "platform/odbc/chunk_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using tavelon::odbc::ChunkWriter;

namespace {

// A chunk of numbered rows.
using Chunk = std::vector<int>;

// What the writer's thread did, read by the test's thread under the lock.
struct Written {
    std::mutex lock;
    std::vector<int> rows;
    std::size_t chunks = 0;

    void add(const Chunk& chunk) {
        std::lock_guard guard(lock);
        rows.insert(rows.end(), chunk.begin(), chunk.end());
        ++chunks;
    }
    std::vector<int> taken() {
        std::lock_guard guard(lock);
        return rows;
    }
    std::size_t count() {
        std::lock_guard guard(lock);
        return chunks;
    }
};

// Closed until opened; the writer's thread waits at it.
class Gate {
public:
    void open() {
        {
            std::lock_guard guard(lock_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void pass() {
        std::unique_lock guard(lock_);
        opened_.wait(guard, [this] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

TEST(ChunkWriterTest, WritesEveryChunkInTheOrderHandedOverAndKeepsAtMostTwoWaiting) {
    Written written;
    ChunkWriter<Chunk> writer([&](Chunk& chunk) {
        written.add(chunk);
        return true;
    });
    std::vector<int> expected;
    std::size_t mostAhead = 0;
    for (int c = 0; c < 300; ++c) {
        Chunk chunk = writer.reuse().value_or(Chunk());
        chunk.clear();
        for (int r = 0; r < 3; ++r) {
            chunk.push_back(c * 3 + r);
            expected.push_back(c * 3 + r);
        }
        ASSERT_TRUE(writer.handOver(std::move(chunk)));
        // Two waiting and one being written at the most.
        mostAhead = std::max(mostAhead, static_cast<std::size_t>(c + 1) - written.count());
    }
    ASSERT_TRUE(writer.settle());
    EXPECT_EQ(written.taken(), expected);
    EXPECT_LE(mostAhead, 3u);
    EXPECT_FALSE(writer.failed());
}

TEST(ChunkWriterTest, RefusedChunkStopsTheWriterAndIsToldAtTheNextCall) {
    Written written;
    ChunkWriter<Chunk> writer([&](Chunk& chunk) {
        written.add(chunk);
        return chunk.front() != 2;
    });
    bool refused = false;
    int handed = 0;
    for (; handed < 50 && !refused; ++handed)
        refused = !writer.handOver(Chunk{handed});
    if (!refused)
        refused = !writer.settle();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(writer.failed());
    // Nothing after the refused chunk is written, however many were handed over meanwhile.
    EXPECT_EQ(written.taken(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(writer.handOver(Chunk{99}));
    EXPECT_FALSE(writer.settle());
    EXPECT_EQ(written.count(), 3u);
}

TEST(ChunkWriterTest, ExceptionOfAWriteIsRaisedOnceOnTheCallersThread) {
    Written written;
    ChunkWriter<Chunk> writer([&](Chunk& chunk) {
        if (chunk.front() == 1)
            throw std::runtime_error("connection lost");
        written.add(chunk);
        return true;
    });
    ASSERT_TRUE(writer.handOver(Chunk{0}));
    try {
        // The exception comes with the hand-over that finds it or with the settle after.
        if (writer.handOver(Chunk{1}) && writer.handOver(Chunk{2}))
            writer.settle();
        FAIL() << "the write's exception did not reach the caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "connection lost");
    }
    // Raised once: afterwards the writer only says it failed.
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.settle());
    EXPECT_EQ(written.taken(), (std::vector<int>{0}));
}

// A writer whose write of chunk 0 waits at a gate, so that chunks queue up behind it.
class GatedWriting : public ::testing::Test {
protected:
    std::unique_ptr<ChunkWriter<Chunk>> startWriting() {
        auto writer = std::make_unique<ChunkWriter<Chunk>>([this](Chunk& chunk) {
            if (chunk.front() == 0) {
                writing_.set_value();
                gate_.pass();
            }
            written_.add(chunk);
            return true;
        });
        EXPECT_TRUE(writer->handOver(Chunk{0}));
        writing_.get_future().wait();
        return writer;
    }

    Written written_;
    Gate gate_;

private:
    std::promise<void> writing_;
};

TEST_F(GatedWriting, DroppedChunksAreNeverWritten) {
    {
        const auto writer = startWriting();
        // Chunk 0 is being written: these two wait behind it.
        ASSERT_TRUE(writer->handOver(Chunk{1}));
        ASSERT_TRUE(writer->handOver(Chunk{2}));
        writer->drop();
        gate_.open();
        EXPECT_FALSE(writer->handOver(Chunk{3}));
        EXPECT_FALSE(writer->settle());
    }
    // The write under way ended; the waiting chunks went with the writer.
    EXPECT_EQ(written_.taken(), (std::vector<int>{0}));
}

TEST_F(GatedWriting, DestroyedWithChunksWaitingEndsWithoutWritingMore) {
    auto writer = startWriting();
    ASSERT_TRUE(writer->handOver(Chunk{1}));
    // Destroyed on another thread while chunk 0 is being written: the destruction waits for that
    // write only, whatever order the gate and the destruction meet in.
    auto destroyed = std::async(std::launch::async, [&] { writer.reset(); });
    gate_.open();
    destroyed.get();
    const std::vector<int> rows = written_.taken();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 0);
    EXPECT_LE(rows.size(), 2u);
}

} // namespace
