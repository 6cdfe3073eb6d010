/*
 * Checks a fixed-size text buffer meant to be written through its raw pointer: what it holds at
 * the start, and what its flags say once a write has ended. Each flag case takes a fresh buffer,
 * writes first and asks afterwards, so no row sees bytes left by another.
 */
#include "platform/guarded_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

using tavelon::platform::GuardedBuffer;

namespace {

TEST(GuardedBuffer, StartsWithTheGivenTextAndZerosAndRefusesOneThatDoesNotFit) {
    GuardedBuffer buffer(8, "abc");
    EXPECT_EQ(buffer.written(), "abc");
    EXPECT_TRUE(buffer.kept());
    EXPECT_EQ(std::string(buffer.data() + 3, 5), std::string(5, '\0'));
    EXPECT_EQ(GuardedBuffer(8, "1234567").written(), "1234567");
    // The terminator counts towards the size: seven letters fill eight bytes, eight would need
    // nine.
    EXPECT_THROW(GuardedBuffer(8, "12345678"), std::length_error);
}

TEST(GuardedBuffer, TellsAMissingTerminatorFromAWriteIntoTheGuard) {
    struct Case {
        std::size_t bytes;
        bool terminated, overrun;
    };
    // What a function writes: that many letters, then its terminator.
    const Case cases[] = {{0, true, false},
                          {7, true, false},
                          {8, false, false},
                          {9, false, true},
                          {8 + GuardedBuffer::guard - 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        GuardedBuffer buffer(8);
        std::memset(buffer.data(), 'x', c.bytes);
        // After eight letters the terminator would land at offset 8, in the guard, and that row
        // would no longer be a missing terminator alone.
        if (c.bytes < 8)
            buffer.data()[c.bytes] = '\0';
        EXPECT_EQ(buffer.terminated(), c.terminated);
        EXPECT_EQ(buffer.overrun(), c.overrun);
        EXPECT_EQ(buffer.kept(), c.terminated && !c.overrun);
        EXPECT_EQ(buffer.written(), std::string(std::min<std::size_t>(c.bytes, 8), 'x'));
    }
}

} // namespace
