#pragma once

#include <algorithm>
#include <cstddef>

namespace tavelon::accounting {

// Chunk sizes that start small, so that the first write waits for few rows, and grow by half
// up to the largest, which spares the server a statement for every few rows.
class ChunkSizes {
public:
    explicit ChunkSizes(int largest)
        : largest_(static_cast<std::size_t>(largest < 1 ? 1 : largest))
        , size_(std::max<std::size_t>(1, largest_ / 16)) {}

    std::size_t current() const { return size_; }
    void grow() { size_ = std::min(largest_, std::max(size_ + 1, size_ + size_ / 2)); }

private:
    std::size_t largest_;
    std::size_t size_;
};

} // namespace tavelon::accounting
