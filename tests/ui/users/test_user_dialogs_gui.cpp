// The user and group dialogs run modally on a real display over the real user tables, driven
// through their controls from inside their loops.
#include "tavelon/test/polish_catalogue.h"
#include "tavelon/test/window_controls.h"
#include "tests/ui/users/recording_store.h"
#include "tests/ui/users/user_tables_fixture.h"
#include "ui/users/group_edit_dialog.h"
#include "ui/users/password_hash.h"
#include "ui/users/user_edit_dialog.h"

#include "platform/prompter.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::clickButton;
using tavelon::test::Strings;
using tavelon::ui::UserManagerGroupDialog;
using tavelon::ui::UserManagerSqlDataProvider;
using tavelon::ui::UserManagerUserDialog;

// Has to differ from wxID_OK and wxID_CANCEL, so that a dialog left open fails the comparison of
// its result instead of passing for a normal close.
constexpr int timedOut = -2;

// Common ground of the dialog tests. A test fills the tables, loads a store from them, opens a
// dialog on it, and checks the table rows and the message boxes after the loop has ended. The
// steps mostly just note what they see in local variables, which are compared afterwards.
class UserDialogs : public tavelon::test::UserTablesTest {
protected:
    void SetUp() override {
        UserTablesTest::SetUp();
        // Installed after the base setup and removed before the base teardown, in mirrored order.
        // While it is in place, message boxes are collected instead of waiting for a click that
        // nobody would make.
        prompter_ = std::make_unique<ScopedPrompter>(prompter);
    }
    void TearDown() override {
        prompter_.reset();
        UserTablesTest::TearDown();
    }

    // Runs the dialog modally; once it is shown, steps runs inside its loop. A dialog still
    // open after the steps, or fifteen seconds on, ends with timedOut.
    static int run(wxDialog& dialog, const std::function<void()>& steps) {
        return tavelon::test::runModal(dialog, steps, std::chrono::seconds(15), timedOut);
    }

    // Gives null if the id is absent or belongs to another kind of control, for instance when a
    // provider replaces the password fields. Most callers use the result directly, so the field
    // must exist in the mode under test.
    static wxTextCtrl* field(wxDialog& dialog, int id) {
        return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    }
    // Also used on the group dialog, although the id is taken from the user dialog: both dialogs
    // must keep the same id for their membership list, or mark() and items() break for groups.
    static wxCheckListBox* membership(wxDialog& dialog) {
        return dynamic_cast<wxCheckListBox*>(
            dialog.FindWindow(UserManagerUserDialog::membershipId));
    }
    static bool okEnabled(wxDialog& dialog) { return dialog.FindWindow(wxID_OK)->IsEnabled(); }
    static wxString value(wxDialog& dialog, int id) {
        wxTextCtrl* text = field(dialog, id);
        // A missing field yields "(none)", which cannot be mistaken for an empty field when a test
        // expects "".
        return text ? text->GetValue() : wxString("(none)");
    }
    // The text field that follows the labelled one of a row: name and surname have no fixed id.
    static wxTextCtrl* fieldAfter(wxDialog& dialog, int id, int step) {
        // Children are listed in creation order, so this depends on the order in which the dialog
        // creates its fields. seen stays -1 until the id turns up, becomes 0 there and then counts
        // text fields only, skipping labels. From loginId, step 1 gives the first name and step 2
        // the surname.
        wxWindowList& children = dialog.GetChildren();
        int seen = -1;
        for (wxWindow* child : children) {
            if (child->GetId() == id)
                seen = 0;
            else if (seen >= 0 && dynamic_cast<wxTextCtrl*>(child) && ++seen == step)
                return dynamic_cast<wxTextCtrl*>(child);
        }
        return nullptr;
    }

    // Sets or clears the mark of the named group as a click does.
    static void mark(wxDialog& dialog, const char* group, bool checked) {
        // Check() changes the mark but sends no event, so the handler that notes pending
        // memberships would never hear of it. The event is therefore built by hand and sent after
        // the mark is set, with the index that tells the handler which item changed.
        wxCheckListBox* list = membership(dialog);
        const int index = list->FindString(wxString::FromUTF8(group), true);
        // An ASSERT in a helper leaves just the helper. The failure is recorded, but the steps
        // that called it carry on.
        ASSERT_NE(index, wxNOT_FOUND) << group;
        list->Check(static_cast<unsigned>(index), checked);
        wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(index);
        list->ProcessWindowEvent(event);
    }
    // Picks an item of a read-only combo box as a click does.
    static void pick(wxDialog& dialog, int id, const char* item) {
        auto* combo = dynamic_cast<wxComboBox*>(dialog.FindWindow(id));
        ASSERT_NE(combo, nullptr);
        const int index = combo->FindString(wxString::FromUTF8(item), true);
        ASSERT_NE(index, wxNOT_FOUND) << item;
        // SetSelection() is silent too, so the selection is made first and the event follows,
        // carrying both index and text as a real pick would.
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetEventObject(combo);
        event.SetInt(index);
        event.SetString(combo->GetString(static_cast<unsigned>(index)));
        combo->ProcessWindowEvent(event);
    }
    // One line per group with its mark in front, in list order, so a single comparison covers what
    // is offered, how it is sorted and what is marked.
    static Strings items(wxDialog& dialog) {
        Strings out;
        wxCheckListBox* list = membership(dialog);
        for (unsigned i = 0; i < list->GetCount(); ++i)
            out.push_back((list->IsChecked(i) ? "[x] " : "[ ] ") +
                          list->GetString(i).utf8_string());
        return out;
    }
    Strings boxes() const {
        Strings out;
        for (const auto& call : prompter.calls())
            out.push_back(call.caption + ": " + call.text);
        return out;
    }

    // Adds groups with an empty description directly to the table. Tests call it before
    // loadedStore(), so that the store finds the groups when it loads.
    void groups(std::initializer_list<const char*> names) {
        for (const char* name : names)
            db().execute("INSERT INTO \"GROUPS\" VALUES (?, '')", {name});
    }

    // Must stay declared before prompter_, which refers to it: members are destroyed in reverse
    // order, so this one goes last.
    RecordingPrompter prompter;

private:
    std::unique_ptr<ScopedPrompter> prompter_;
};

TEST_F(UserDialogs, ANewUserWithTwoGroups) {
    groups({"A", "B", "C"});
    auto store = loadedStore();
    // A null provider brings up the password fields, and the empty login selects add mode.
    UserManagerUserDialog dialog(*store, nullptr, "", nullptr, wxID_ANY, "New user");
    bool disabledAtStart = true;
    bool disabledWithoutConfirmation = true;
    const int result = run(dialog, [&] {
        disabledAtStart = !okEnabled(dialog);
        field(dialog, UserManagerUserDialog::loginId)->SetValue("jan");
        fieldAfter(dialog, UserManagerUserDialog::loginId, 1)
            ->SetValue(wxString::FromUTF8("Łukasz"));
        fieldAfter(dialog, UserManagerUserDialog::loginId, 2)->SetValue("Nowak");
        field(dialog, UserManagerUserDialog::passwordId)->SetValue(wxString::FromUTF8("Hasło 1"));
        // Checked between the two password fields, when login, names and password are filled and
        // the confirmation alone is missing.
        disabledWithoutConfirmation = !okEnabled(dialog);
        field(dialog, UserManagerUserDialog::confirmationId)
            ->SetValue(wxString::FromUTF8("Hasło 1"));
        mark(dialog, "C", true);
        mark(dialog, "A", true);
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_TRUE(disabledAtStart);
    EXPECT_TRUE(disabledWithoutConfirmation);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(boxes(), Strings{});
    const Strings users = rows("USERS");
    ASSERT_EQ(users.size(), 1u);
    // The size is asserted first because an empty table would make users[0] invalid. The row is
    // compared only up to the hash's prefix; checkPassword() below then proves that the hash
    // belongs to the typed text, blank and ł included.
    EXPECT_TRUE(users[0].starts_with("jan|Łukasz|Nowak|$argon2id$")) << users[0];
    EXPECT_EQ(rows("GROUP_MEMBERS"), (Strings{"A|User|jan", "C|User|jan"}));
    EXPECT_TRUE(store->checkPassword("jan", wxString::FromUTF8("Hasło 1")));
}

TEST_F(UserDialogs, ATakenLoginKeepsTheDialogOpenUntilCorrected) {
    groups({"A", "B"});
    db().execute("INSERT INTO \"USERS\" VALUES ('anna', '', '', '')");
    auto store = loadedStore();
    UserManagerUserDialog dialog(*store, nullptr, "", nullptr, wxID_ANY, "New user");
    bool openAfterFirstOk = false;
    Strings boxesAfterFirstOk;
    const int result = run(dialog, [&] {
        field(dialog, UserManagerUserDialog::loginId)->SetValue("anna");
        field(dialog, UserManagerUserDialog::passwordId)->SetValue("x");
        field(dialog, UserManagerUserDialog::confirmationId)->SetValue("x");
        mark(dialog, "B", true);
        clickButton(&dialog, wxID_OK);
        openAfterFirstOk = dialog.IsModal() && dialog.IsShown();
        // Copied now, while the first OK is the only one clicked, so the later comparison cannot
        // mix in a box from the second.
        boxesAfterFirstOk = boxes();
        // Only the login is corrected. The passwords and the mark on B stay as they were, so the
        // refused attempt must not have used up the pending join: it is written for jan at the
        // second OK, and anna gains no membership.
        field(dialog, UserManagerUserDialog::loginId)->SetValue("jan");
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_TRUE(openAfterFirstOk);
    EXPECT_EQ(boxesAfterFirstOk, Strings{"User add error: Selected login name is used already"});
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(rows("GROUP_MEMBERS"), Strings{"B|User|jan"});
    EXPECT_EQ(rows("USERS").size(), 2u);
}

TEST_F(UserDialogs, AModifyOpensWithEmptyPasswordsAndKeepsTheStoredHash) {
    groups({"A", "B"});
    {
        // The seeding store lives in its own block and is gone before the dialog's store is
        // loaded, so the hash under test really comes from the tables and not from a model still
        // in memory.
        auto store = loadedStore();
        auto anna = std::make_unique<tavelon::ui::UserManagerUser>(
            "anna", "Anna", "Nowak", *tavelon::ui::hashPassword("tajne"), nullptr);
        ASSERT_TRUE(store->addUser(anna).ok);
        // Fetches the user from the store again and does not touch the unique_ptr once it has been
        // handed to addUser().
        ASSERT_TRUE(store->addUserToGroup(*store->user("anna"), *store->group("B")).ok);
    }
    const Strings before = rows("USERS");
    // Begins after the seeding, so that its INSERTs are not counted among the statements of the
    // dialog.
    recordStatements();
    auto store = loadedStore();
    UserManagerUserDialog dialog(*store, nullptr, "anna", nullptr, wxID_ANY, "Modify user");
    // "?" is a value no field here shows, so an empty string seen later must have been read from
    // the dialog.
    wxString password = "?";
    wxString confirmation = "?";
    wxString login;
    bool loginLocked = false;
    bool enabled = false;
    Strings marks;
    const int result = run(dialog, [&] {
        password = value(dialog, UserManagerUserDialog::passwordId);
        confirmation = value(dialog, UserManagerUserDialog::confirmationId);
        login = value(dialog, UserManagerUserDialog::loginId);
        loginLocked = !field(dialog, UserManagerUserDialog::loginId)->IsEnabled();
        enabled = okEnabled(dialog);
        marks = items(dialog);
        // OK is clicked with nothing changed. The empty pair keeps the password, so the row must
        // come out identical to the copy taken before, and the original password must still be
        // accepted.
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(password, "");
    EXPECT_EQ(confirmation, "");
    EXPECT_EQ(login, "anna");
    EXPECT_TRUE(loginLocked);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(marks, (Strings{"[ ] A", "[x] B"}));
    EXPECT_EQ(result, wxID_OK);
    // One UPDATE, which writes the stored hash back unchanged; no membership statement.
    const Strings sent = statements();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].starts_with("UPDATE \"USERS\" SET \"First name\"='Anna'")) << sent[0];
    EXPECT_EQ(rows("USERS"), before);
    EXPECT_TRUE(store->checkPassword("anna", "tajne"));
}

TEST_F(UserDialogs, AModifyOfAUserWithoutPasswordNeedsOne) {
    // The last column, the password, is empty, so this user cannot keep one and OK waits for a
    // typed pair.
    db().execute("INSERT INTO \"USERS\" VALUES ('gosc', '', '', '')");
    auto store = loadedStore();
    UserManagerUserDialog dialog(*store, nullptr, "gosc", nullptr, wxID_ANY, "Modify user");
    bool enabledAtStart = true;
    const int result = run(dialog, [&] {
        enabledAtStart = okEnabled(dialog);
        field(dialog, UserManagerUserDialog::passwordId)->SetValue("nowe");
        field(dialog, UserManagerUserDialog::confirmationId)->SetValue("nowe");
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_FALSE(enabledAtStart);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(rows("USERS")[0].starts_with("gosc|||$argon2id$"));
}

TEST_F(UserDialogs, TwoJoinsWhoseFirstIsRefused) {
    groups({"A", "B", "C"});
    db().execute("INSERT INTO \"USERS\" VALUES ('anna', '', '', '')");
    db().execute("INSERT INTO \"GROUP_MEMBERS\" VALUES ('C', 'User', 'anna')");
    // The condition is tested against the new row, so only the insert for group A fails. The row
    // for C is already in the table and the one for B is accepted.
    refuse("GROUP_MEMBERS", "INSERT", "NEW.\"Group name\" = 'A'");
    auto store = loadedStore();
    UserManagerUserDialog dialog(*store, nullptr, "anna", nullptr, wxID_ANY, "Modify user");
    const int result = run(dialog, [&] {
        // anna is stored without a password here, so OK stays disabled until a pair is typed.
        field(dialog, UserManagerUserDialog::passwordId)->SetValue("x");
        field(dialog, UserManagerUserDialog::confirmationId)->SetValue("x");
        // B is marked before A, but joins are written in ascending order, so the refused A comes
        // first. B must still be written after it, one box appears, and the dialog closes with
        // wxID_OK because the account itself was saved.
        mark(dialog, "B", true);
        mark(dialog, "A", true);
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(boxes(), Strings{"User modify error: Error adding user to group"});
    EXPECT_EQ(rows("GROUP_MEMBERS"), (Strings{"B|User|anna", "C|User|anna"}));
}

TEST_F(UserDialogs, AnAccountOfTheAuthenticationProviderIsAddedWithoutPassword) {
    groups({"A"});
    // Must run before loadedStore() so that the loaded store works with a maximum of 4.
    // "Żółtowska" is then saved as "Żółt", four characters although seven bytes in UTF-8.
    change("UPDATE \"_USERSD\" SET \"Value\" = '4' WHERE \"Section\" = 'Last name' AND \"Key\" "
           "= 'Max'",
           "UPDATE \"_USERSD\" SET \"Value\" = '64' WHERE \"Section\" = 'Last name' AND \"Key\" "
           "= 'Max'");
    // Declared before the dialog, which keeps using it through the pointer passed in, so it is
    // destroyed after the dialog.
    tavelon::ui::test::RecordingStore provider;
    provider.newUser("ewa", "Ewa", wxString::FromUTF8("Żółtowska"), "sekret");
    provider.newUser("adam", "Adam", "Lis", "");
    provider.newGroup("Kadry", "")->linkUser(*provider.user("ewa"));
    provider.group("Kadry")->linkUser(*provider.user("adam"));
    provider.newGroup("Puste", "");
    auto store = loadedStore();
    UserManagerUserDialog dialog(*store, &provider, "", nullptr, wxID_ANY, "New user");
    bool noPasswordField = false;
    bool disabledBeforePick = false;
    Strings logins;
    const int result = run(dialog, [&] {
        noPasswordField = dialog.FindWindow(UserManagerUserDialog::passwordId) == nullptr;
        // The group comes first because picking it fills the list of logins. A group alone does
        // not identify an account, so OK is still disabled at this point.
        pick(dialog, UserManagerUserDialog::sourceGroupId, "Kadry");
        disabledBeforePick = !okEnabled(dialog);
        auto* choice =
            dynamic_cast<wxComboBox*>(dialog.FindWindow(UserManagerUserDialog::loginChoiceId));
        // Read after the group is picked; the list holds the members of Kadry in sorted order,
        // although ewa was linked first.
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            logins.push_back(choice->GetString(i).utf8_string());
        pick(dialog, UserManagerUserDialog::loginChoiceId, "ewa");
        mark(dialog, "A", true);
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_TRUE(noPasswordField);
    EXPECT_TRUE(disabledBeforePick);
    EXPECT_EQ(logins, (Strings{"adam", "ewa"}));
    EXPECT_EQ(result, wxID_OK);
    // The password column stays empty even though the provider's account has a password: it is not
    // copied into the tables.
    EXPECT_EQ(rows("USERS"), Strings{"ewa|Ewa|Żółt|"});
    EXPECT_EQ(rows("GROUP_MEMBERS"), Strings{"A|User|ewa"});
}

TEST_F(UserDialogs, ANewGroupJoinsAParent) {
    groups({"Rodzic", "Inna"});
    auto store = loadedStore();
    // Has to exist before the dialog is built, because labels get their translated text on
    // construction. It also stays alive until the test ends.
    const tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    UserManagerGroupDialog dialog(*store, "", nullptr, wxID_ANY, "New group");
    bool disabledForBlanks = false;
    Strings offered;
    Strings labels;
    const int result = run(dialog, [&] {
        // Labels are collected in creation order, so the comparison below fixes their sequence
        // along with their wording.
        for (wxWindow* child : dialog.GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                labels.push_back(label->GetLabel().utf8_string());
        offered = items(dialog);
        field(dialog, UserManagerGroupDialog::nameId)->SetValue("   ");
        disabledForBlanks = !okEnabled(dialog);
        // The trailing blank is part of the name and has to reach both tables unchanged, while a
        // name of blanks alone is refused just before.
        field(dialog, UserManagerGroupDialog::nameId)->SetValue(wxString::FromUTF8("Księgowość "));
        mark(dialog, "Rodzic", true);
        clickButton(&dialog, wxID_OK);
    });
    // A group's name is labelled as a name, never as a person's first name.
    EXPECT_EQ(labels, (Strings{"Nazwa:", "Opis:", "Członkostwo:"}));
    EXPECT_EQ(offered, (Strings{"[ ] Inna", "[ ] Rodzic"}));
    EXPECT_TRUE(disabledForBlanks);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(rows("GROUPS"), (Strings{"Inna|", "Księgowość |", "Rodzic|"}));
    EXPECT_EQ(rows("GROUP_MEMBERS"), Strings{"Rodzic|Group|Księgowość "});
}

TEST_F(UserDialogs, AGroupModifyOffersNoGroupBelowIt) {
    groups({"Góra", "Środek", "Dół1", "Dół2", "Obok"});
    // Each row reads parent, kind, member, which gives the chain Góra, Środek, Dół1, Dół2. Obok
    // stands apart.
    db().execute("INSERT INTO \"GROUP_MEMBERS\" VALUES ('Góra', 'Group', 'Środek'), "
                 "('Środek', 'Group', 'Dół1'), ('Dół1', 'Group', 'Dół2')");
    auto store = loadedStore();
    UserManagerGroupDialog dialog(*store, wxString::FromUTF8("Środek"), nullptr, wxID_ANY,
                                  "Modify group");
    Strings offered;
    bool nameLocked = false;
    const int result = run(dialog, [&] {
        // Środek itself and both groups below it are missing from the list, since joining one of
        // them would close a cycle. Góra is marked because it already is a parent, and Obok is
        // free to join.
        offered = items(dialog);
        nameLocked = !field(dialog, UserManagerGroupDialog::nameId)->IsEnabled();
        mark(dialog, "Obok", true);
        clickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(offered, (Strings{"[x] Góra", "[ ] Obok"}));
    EXPECT_TRUE(nameLocked);
    EXPECT_EQ(result, wxID_OK);
    // One row is new, Obok with Środek. The mark on Góra was not touched, so its row is neither
    // removed nor written twice.
    EXPECT_EQ(rows("GROUP_MEMBERS"), (Strings{"Dół1|Group|Dół2", "Góra|Group|Środek",
                                              "Obok|Group|Środek", "Środek|Group|Dół1"}));
}

// However long a label, every field of the new user's form starts in one line, right of every
// label, and no label is cut.
TEST_F(UserDialogs, TheFieldsOfANewUserStartInOneLine) {
    groups({"A"});
    auto store = loadedStore();
    UserManagerUserDialog dialog(*store, nullptr, "", nullptr, wxID_ANY, "New user");
    std::vector<int> lefts;
    int rightmostLabel = 0;
    Strings cut;
    const int result = run(dialog, [&] {
        // Positions and sizes mean little until the layout has been applied, so nothing is
        // measured before that.
        tavelon::test::waitUntilPlaced(dialog);
        for (wxWindow* child : dialog.GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                rightmostLabel = std::max(rightmostLabel, label->GetRect().GetRight());
                // A label narrower than its best size has less room than its text needs, which
                // shows as cut text. Its wording is kept so that a failure names the label
                // concerned.
                if (label->GetSize().x < label->GetBestSize().x)
                    cut.push_back(label->GetLabel().utf8_string());
            } else if (dynamic_cast<wxTextCtrl*>(child) || dynamic_cast<wxCheckListBox*>(child)) {
                lefts.push_back(child->GetPosition().x);
            }
        }
        // Closes the dialog without saving. Otherwise it would stay open after the steps and end
        // with timedOut.
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // Six fields: login, first name, surname, password, confirmation and the membership list. The
    // count is asserted first, since lefts[0] below needs at least one entry and a field that was
    // not found would otherwise go unnoticed.
    ASSERT_EQ(lefts.size(), 6u);
    EXPECT_EQ(std::count(lefts.begin(), lefts.end(), lefts[0]), 6)
        << ::testing::PrintToString(lefts);
    // Strictly less: the last pixel column of the widest label must lie left of the column where
    // the fields begin.
    EXPECT_LT(rightmostLabel, lefts[0]);
    EXPECT_EQ(cut, Strings{});
}

} // namespace
