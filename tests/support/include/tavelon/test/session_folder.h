#pragma once

#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace tavelon::test {

// Gives each test a session folder (XDG_RUNTIME_DIR) of its own, so the per-user runtime
// folder is fresh; the process's own setting comes back afterwards.
class SessionFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved_ = old;
        folder_ = std::make_unique<TemporaryFolder>("tavelon-session");
        base_ = folder_->path();
        ::setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        folder_.reset();
    }

    std::unique_ptr<TemporaryFolder> folder_;
    std::filesystem::path base_;
    std::string saved_;
};

} // namespace tavelon::test
