// Gives the test process a runtime folder and a state folder of its own, so that the program's
// log of this process (in the state folder) is private to it and can be read back.

#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class PrivateRuntimeFolder : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<tavelon::test::TemporaryFolder>("kestrel-base-tests");
        ::setenv("XDG_RUNTIME_DIR", folder_->path().c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder_->path() / "state").c_str(), 1);
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<tavelon::test::TemporaryFolder> folder_;
};

// GoogleTest owns the environment.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);

} // namespace
