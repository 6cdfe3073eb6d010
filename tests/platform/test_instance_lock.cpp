/*
 * Checks a file lock that admits one holder at a time, against a rival in another process and one
 * in the same process. The rival process is forked, takes the lock and reports through a pipe, so
 * the parent tries its own lock after the file is known to be held.
 */
#include "platform/instance_lock.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tavelon::platform::InstanceLock;

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    // A child process that takes the lock, reports it through a pipe and waits to be killed.
    pid_t startHolder() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // Made after the fork, so the lock belongs to the child alone and ends with it.
            InstanceLock lock;
            char held = lock.tryAcquire(file_) ? '1' : '0';
            (void)!::write(fds[1], &held, 1);
            // The child must not return, or it would run on through its copy of the test program.
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char held = 0;
        // Blocks until the child has tried the lock, which rules out a race with the parent's
        // attempt.
        EXPECT_EQ(::read(fds[0], &held, 1), 1);
        ::close(fds[0]);
        EXPECT_EQ(held, '1');
        return pid;
    }

    tavelon::test::TemporaryFolder folder_{"tavelon-lock"};
    // Built from folder_, so it must stay declared after it.
    fs::path file_ = folder_ / "tavelon.lock";
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstProcessEnds) {
    pid_t holder = startHolder();
    InstanceLock lock;
    EXPECT_FALSE(lock.tryAcquire(file_));
    // Killed, not closed: the lock must still go with the process.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(lock.tryAcquire(file_));
    EXPECT_TRUE(lock.held());
}

TEST_F(InstanceLockTest, ReleasedLockCanBeTakenAgain) {
    InstanceLock first;
    ASSERT_TRUE(first.tryAcquire(file_));
    InstanceLock second;
    EXPECT_FALSE(second.tryAcquire(file_));
    first.release();
    EXPECT_TRUE(second.tryAcquire(file_));
}

TEST_F(InstanceLockTest, LinkInPlaceOfTheFileIsNotFollowed) {
    fs::path target = folder_ / "victim";
    fs::create_symlink(target, file_);
    InstanceLock lock;
    EXPECT_THROW(lock.tryAcquire(file_), std::runtime_error);
    // The link's target does not exist beforehand; an open that followed the link and created the
    // file would leave it here.
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
