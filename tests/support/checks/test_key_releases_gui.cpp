// Keys typed through the X server into a field: the watch of key releases must answer only once
// a key has been handled, and also for a key a handler swallows, since the tests that check that
// a key does nothing rely on it and would otherwise look before the key came.

#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::test;

namespace {

TEST(KeyReleases, AnswerOnceTheKeyIsHandledAlsoForASwallowedKey) {
    auto frame = std::make_unique<wxFrame>(nullptr, wxID_ANY, "Klawisze");
    auto* field = new wxTextCtrl(frame.get(), wxID_ANY);
    std::vector<int> handled;
    // The window swallows Q, as a window does with a key of its own.
    frame->Bind(wxEVT_CHAR_HOOK, [&handled](wxKeyEvent& event) {
        handled.push_back(event.GetKeyCode());
        if (event.GetKeyCode() != 'Q')
            event.Skip();
    });
    frame->Show();
    field->SetFocus();
    ASSERT_TRUE(waitFor([&] { return frame->IsActive() && wxWindow::FindFocus() == field; }))
        << "the field never held the keyboard";

    KeyReleases released;
    wxUIActionSimulator keys;
    const struct {
        int key;
        std::string text;
    } cases[] = {{'q', ""}, {'w', "w"}, {'e', "we"}};
    for (const auto& c : cases) {
        const std::size_t before = handled.size();
        ASSERT_TRUE(released.typed([&] { keys.Char(c.key); }, c.key)) << char(c.key);
        // Its press came first and is done with: the key reached the window, and the field
        // holds what it typed.
        EXPECT_GT(handled.size(), before) << char(c.key);
        EXPECT_EQ(field->GetValue().utf8_string(), c.text) << char(c.key);
    }
    // A letter counts once, whichever case it is asked in; a key never typed not at all.
    EXPECT_EQ(released.of('q'), 1);
    EXPECT_EQ(released.of('Q'), 1);
    EXPECT_EQ(released.of('r'), 0);

    // An Alt key comes up after the letter it went down with.
    const int letters = released.of('w');
    ASSERT_TRUE(released.typed([&] { keys.Char('w', wxMOD_ALT); }, WXK_ALT));
    EXPECT_EQ(released.of('w'), letters + 1);
}

} // namespace
