// The toolkit's base started once for a test program without windows: posted events need an
// application object. Including this header registers it.
#pragma once

#include <wx/init.h>

#include <gtest/gtest.h>

#include <memory>

namespace tavelon::test {

class ToolkitBase : public ::testing::Environment {
public:
    void SetUp() override {
        initializer_ = std::make_unique<wxInitializer>();
        ASSERT_TRUE(initializer_->IsOk());
    }
    void TearDown() override { initializer_.reset(); }

private:
    std::unique_ptr<wxInitializer> initializer_;
};

// One registration per program, whichever of its files include this.
[[maybe_unused]] inline const auto* const toolkitBase =
    ::testing::AddGlobalTestEnvironment(new ToolkitBase);

} // namespace tavelon::test
