#pragma once

// The text buffer handed to an outside library's function: the size the function was promised,
// then a guard zone that takes what a careless function writes past it, checked afterwards so
// the overrun is seen and lands in no other memory. What to do about a broken promise (cut the
// answer or refuse it) is the caller's choice.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavelon::platform {

class GuardedBuffer {
public:
    static constexpr std::size_t guard = 64 * 1024;

    // A buffer of contract zero bytes starting with initial, which must be shorter than the
    // contract (its terminator included); throws std::length_error otherwise.
    explicit GuardedBuffer(std::size_t contract, std::string_view initial = {});

    char* data() { return bytes_.data(); }
    std::size_t contract() const { return contract_; }

    // A terminator inside the contract.
    bool terminated() const;
    // Some byte of the guard zone was written.
    bool overrun() const;
    // The function kept its promise: terminated, guard untouched.
    bool kept() const { return terminated() && !overrun(); }
    // The bytes before the terminator, or the whole contract when there is none.
    std::string_view written() const;

private:
    std::size_t contract_;
    std::vector<char> bytes_;
};

} // namespace tavelon::platform
