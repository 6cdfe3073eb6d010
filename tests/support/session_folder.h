#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tavelon::test {

// Gives each test a session folder (XDG_RUNTIME_DIR) of its own, so the per-user runtime
// folder is fresh; the process's own setting comes back afterwards.
class SessionFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved_ = old;
        char pattern[] = "/tmp/tavelon-session-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        std::filesystem::remove_all(base_);
    }

    std::filesystem::path base_;
    std::string saved_;
};

} // namespace tavelon::test
