/*
 * Lays out one block as the promised bytes followed by a zone filled with a known byte. After the
 * outside function returns, the queries read that block to see what it wrote.
 */
#include "platform/guarded_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tavelon::platform {

namespace {

constexpr char guardByte = static_cast<char>(0xA5);

} // namespace

GuardedBuffer::GuardedBuffer(std::size_t contract, std::string_view initial)
    : contract_(contract)
    , bytes_(contract + guard, guardByte) {
    // One byte stays free for the terminator: a contract of 8 takes at most 7 bytes, and a
    // contract of 0 takes nothing.
    if (initial.size() >= contract)
        throw std::length_error("the text does not fit the outside function's buffer");
    std::fill_n(bytes_.begin(), contract, '\0');
    std::copy(initial.begin(), initial.end(), bytes_.begin());
}

bool GuardedBuffer::terminated() const {
    return std::memchr(bytes_.data(), 0, contract_) != nullptr;
}

bool GuardedBuffer::overrun() const {
    return std::any_of(bytes_.begin() + static_cast<std::ptrdiff_t>(contract_), bytes_.end(),
                       [](char c) { return c != guardByte; });
}

std::string_view GuardedBuffer::written() const {
    // The search stops at the contract, so guard bytes never become part of the answer.
    return std::string_view(bytes_.data(), ::strnlen(bytes_.data(), contract_));
}

} // namespace tavelon::platform
