#pragma once

// Chunks of rows written on a thread of their own while the caller makes the next one, so that
// the server writes one chunk while the caller reads and converts the next. At most two chunks
// wait, so the caller never runs far ahead of the server. The first write that is refused or
// throws stops the writer and the caller learns of it at its next call; chunks not yet written
// when the writer goes are dropped: the caller rolls its transaction back.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tavelon::odbc {

template <class Chunk>
class ChunkWriter {
public:
    // Runs on the writer's thread, once for every chunk, in the order they were handed over:
    // false when the chunk was refused (the function keeps why), an exception when the write
    // failed otherwise.
    using Write = std::function<bool(Chunk&)>;

    explicit ChunkWriter(Write write)
        : write_(std::move(write)) {
        thread_ = std::thread([this] { work(); });
    }
    // Drops the chunks not written yet; a write under way ends first.
    ~ChunkWriter() {
        drop();
        thread_.join();
    }
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // The chunk to the writer's thread; waits while two are still unwritten. False once a write
    // was refused or the chunks were dropped (the chunk is then dropped too); an exception a
    // write met is raised here.
    bool handOver(Chunk&& chunk) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return queue_.size() < kWaiting || stopped(); });
            if (!stopped())
                queue_.push_back(std::move(chunk));
        }
        changed_.notify_all();
        return !failed();
    }

    // Waits until every chunk handed over is written; false and exceptions as handOver.
    bool settle() {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return (queue_.empty() && !busy_) || stopped(); });
        }
        return !failed();
    }

    // Whether a write was refused or the chunks were dropped, without waiting; an exception a
    // write met is raised here.
    bool failed() {
        std::lock_guard lock(mutex_);
        if (!stopped())
            return false;
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
        return true;
    }

    // Gives up without waiting: the chunks not written yet are dropped and the writer's thread
    // ends once a write under way ends.
    void drop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
    }

    // A chunk already written, to be filled again and spare its buffers' allocation; none when
    // no written chunk waits.
    std::optional<Chunk> reuse() {
        std::lock_guard lock(mutex_);
        if (spare_.empty())
            return std::nullopt;
        std::optional<Chunk> chunk(std::move(spare_.back()));
        spare_.pop_back();
        return chunk;
    }

private:
    static constexpr std::size_t kWaiting = 2;

    // Under the lock.
    bool stopped() const { return failed_ || stopping_; }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (stopping_)
                return;
            Chunk chunk = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            changed_.notify_all();
            bool written = false;
            std::exception_ptr error;
            try {
                written = write_(chunk);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            busy_ = false;
            if (spare_.size() < kWaiting)
                spare_.push_back(std::move(chunk));
            if (!written) {
                error_ = error;
                failed_ = true;
            }
            changed_.notify_all();
            if (failed_)
                return;
        }
    }

    Write write_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> queue_;
    std::vector<Chunk> spare_;
    bool busy_ = false;
    bool stopping_ = false;
    bool failed_ = false;
    // Set by the thread with failed_, raised once on the caller's.
    std::exception_ptr error_;
    std::thread thread_;
};

} // namespace tavelon::odbc
