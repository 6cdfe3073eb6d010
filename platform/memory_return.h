#pragma once

// The memory a bulk run freed, given back to the system. The allocator keeps freed blocks for
// later allocations, and only those at the top of its heap go back by themselves: after a
// report or an export over a million rows the program stayed hundreds of megabytes larger
// than the grid it shows.

namespace tavelon::platform {

// Returns the free pages of every heap of the process to the system.
void returnFreedMemory();

// Returns the freed memory when it goes, on every way out of a run: made first in the run, so
// that it goes after everything the run held.
class FreedMemoryReturn {
public:
    FreedMemoryReturn() = default;
    ~FreedMemoryReturn() { returnFreedMemory(); }
    FreedMemoryReturn(const FreedMemoryReturn&) = delete;
    FreedMemoryReturn& operator=(const FreedMemoryReturn&) = delete;
};

} // namespace tavelon::platform
