#pragma once

// How far the read of a grid's result has come, and the count the window shows beside the grid,
// shared by both editions: the rows are shown from the first chunk on and grow while the rest
// are read.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavelon::platform {

struct ReadProgress {
    enum Phase : std::uint8_t {
        Idle,      // nothing read yet
        Reading,   // rows shown, more being read
        Complete,  // every row read
        Cancelled, // the user stopped the read: the rows read stay
        Broken,    // the read failed after its first rows (a lost connection): they stay
    };
    Phase phase = Idle;
    std::size_t rows = 0;
};

// Rows of the first chunk, shown at once: more than a screen holds at any size.
constexpr std::size_t kFirstReadRows = 256;
// Rows of each later chunk.
constexpr std::size_t kReadChunkRows = 16384;

// The count of rows as the window shows it beside the grid, in Polish; "" while idle.
std::string readProgressText(const ReadProgress& progress);

} // namespace tavelon::platform
