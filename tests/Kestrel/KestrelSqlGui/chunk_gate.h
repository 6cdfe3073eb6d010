#pragma once

// A gate for a producer's reading thread: it stops after each chunk of rows it hands over until
// the test opens the gate, so that what the user sees between two chunks is looked at without
// timing anything.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace tavelon::test {

// Holds the reading thread after each chunk it hands over until opened; remembers the counts.
class ChunkGate {
public:
    void pass(std::size_t rows) {
        std::unique_lock guard(lock_);
        counts_.push_back(rows);
        changed_.notify_all();
        changed_.wait(guard, [&] { return open_; });
    }
    void open() {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::size_t> counts() const {
        std::lock_guard guard(lock_);
        return counts_;
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::size_t> counts_;
    bool open_ = false;
};

} // namespace tavelon::test
