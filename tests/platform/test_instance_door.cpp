// The running copy's door: a knock of this user is answered and heard once; what is not the
// one request is not heard; no door, or a path that cannot be one, answers nothing; the socket
// goes with the door.

#include "platform/instance_door.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

using tavelon::platform::InstanceDoor;
using tavelon::platform::instanceDoorPath;
using tavelon::platform::knockOnInstanceDoor;

namespace {

TEST(InstanceDoor, AKnockIsHeardAndAnsweredAndOtherTalkIsNot) {
    tavelon::test::TemporaryFolder folder("tavelon-door");
    const auto path = instanceDoorPath(folder / "tavelon-0123456789abcdef.lock");
    EXPECT_EQ(path.filename(), "tavelon-0123456789abcdef.door");
    std::atomic<int> knocks{0};
    {
        InstanceDoor door(path, [&knocks] { ++knocks; });
        // Something other than the request: a visitor who says something else and goes.
        const int other = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::connect(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::write(other, "delete\n", 7), 7);
        ::close(other);
        // Visitors are taken in turn: the knock is answered after the other one was dropped.
        EXPECT_TRUE(knockOnInstanceDoor(path));
        EXPECT_EQ(knocks.load(), 1);
        EXPECT_TRUE(knockOnInstanceDoor(path));
        EXPECT_EQ(knocks.load(), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the socket stays after the door";
    EXPECT_FALSE(knockOnInstanceDoor(path));
    EXPECT_EQ(knocks.load(), 2);
}

TEST(InstanceDoor, ADoorLeftByACopyThatEndedIsReplaced) {
    tavelon::test::TemporaryFolder folder("tavelon-door");
    const auto path = folder / "tavelon.door";
    {
        // A socket file no one listens on any more.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    EXPECT_FALSE(knockOnInstanceDoor(path));
    std::atomic<int> knocks{0};
    InstanceDoor door(path, [&knocks] { ++knocks; });
    EXPECT_TRUE(knockOnInstanceDoor(path));
    EXPECT_EQ(knocks.load(), 1);
}

TEST(InstanceDoor, APathTooLongForASocketIsRefused) {
    const std::filesystem::path path = "/tmp/" + std::string(200, 'd') + ".door";
    EXPECT_THROW(InstanceDoor(path, [] {}), std::runtime_error);
    EXPECT_FALSE(knockOnInstanceDoor(path));
}

} // namespace
