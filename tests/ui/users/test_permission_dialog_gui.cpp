// The permission dialog on a real display: what it offers for the value it is opened with, what
// OK gives for the choice made, and how its close box ends it.
#include "tavelon/test/window_controls.h"
#include "ui/users/permission_choice_dialog.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using tavelon::test::clickButton;
using tavelon::test::runModal;
using tavelon::ui::PermissionValue;
using tavelon::ui::pvAllow;
using tavelon::ui::pvDeny;
using tavelon::ui::pvNeutral;
using tavelon::ui::UserManagerPermissionDialog;

constexpr int timedOut = -2;

// Runs the dialog modally; once it is shown, step runs inside its loop. A dialog still open
// after the step, or fifteen seconds on, ends with timedOut.
int run(wxDialog& dialog, const std::function<void()>& step) {
    return runModal(dialog, step, std::chrono::seconds(15), timedOut);
}

struct ChoiceCase {
    const char* name;
    int opened;
    const char* shown;
    const char* chosen; // nullptr: OK at once
    PermissionValue result;
};

class PermissionDialog : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PermissionDialog, OffersTheValueAndGivesTheChoice) {
    const ChoiceCase& c = GetParam();
    UserManagerPermissionDialog dialog(c.opened, nullptr, wxID_ANY, "Permission change");
    std::string shown;
    bool onlyOk = false;
    const int result = run(dialog, [&] {
        shown = dialog.choice()->GetValue().utf8_string();
        onlyOk = dialog.FindWindow(wxID_CANCEL) == nullptr;
        if (c.chosen)
            dialog.choice()->SetStringSelection(c.chosen);
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(onlyOk);
    EXPECT_EQ(dialog.permission(), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PermissionDialog,
    ::testing::Values(ChoiceCase{"DenyKept", pvDeny, "Deny", nullptr, pvDeny},
                      ChoiceCase{"AllowKept", pvAllow, "Allow", nullptr, pvAllow},
                      ChoiceCase{"NeutralKept", pvNeutral, "Neutral", nullptr, pvNeutral},
                      ChoiceCase{"OutsideGivesNeutral", 7, "", nullptr, pvNeutral},
                      ChoiceCase{"NegativeGivesNeutral", -1, "", nullptr, pvNeutral},
                      ChoiceCase{"AllowToNeutral", pvAllow, "Allow", "Neutral", pvNeutral},
                      ChoiceCase{"NeutralToDeny", pvNeutral, "Neutral", "Deny", pvDeny}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PermissionDialogClose, TheCloseBoxEndsWithCancel) {
    UserManagerPermissionDialog dialog(pvAllow, nullptr, wxID_ANY, "Permission change");
    const int result = run(dialog, [&] { dialog.Close(); });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(result, 5101);
}

} // namespace
