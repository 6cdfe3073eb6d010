#include "platform/memory_return.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

// The process's resident pages, in bytes.
long long residentBytes() {
    long long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * 4096;
}

// Many small blocks freed below one that stays, as a run's rows are freed below what the
// program keeps: the allocator holds their pages until the run's end gives them back.
TEST(FreedMemoryReturn, TheRunsFreedBlocksLeaveTheProcessAtItsEnd) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own pages";
#endif
    constexpr int kBlocks = 64 * 1024;
    constexpr int kBlockBytes = 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::unique_ptr<char[]> kept;
    long long held = 0;
    {
        const tavelon::platform::FreedMemoryReturn atEnd;
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(std::make_unique<char[]>(kBlockBytes));
            blocks.back()[0] = 1;
        }
        kept = std::make_unique<char[]>(kBlockBytes);
        blocks.clear();
        blocks.shrink_to_fit();
        held = residentBytes();
    }
    const long long after = residentBytes();
    // Most of the 64 MiB freed went back to the system.
    EXPECT_LT(after, held - 32LL * 1024 * 1024) << held << " then " << after;
}

} // namespace
