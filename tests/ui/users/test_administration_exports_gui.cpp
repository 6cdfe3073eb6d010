// The administration of users, groups and permissions as the program meets it: the built library
// in a toolkit host, the administrator logged in through the login window, and the dialogs of
// user_manager_dialog and access_manager_dialog driven through their controls against the
// suite's user tables.
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_drawing.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;

namespace {

using Strings = std::vector<std::string>;

// The fixed ids of the administration dialog.
enum {
    // The tests find the controls by these numbers, so they must equal the ids the dialog assigns.
    // If one side changes alone, FindWindow returns null and the window counts as incomplete or
    // the button as missing.
    closeId = 6000,
    objectTreeId = 6001,
    addUserId = 6002,
    removeUserId = 6003,
    modifyUserId = 6004,
    usersListId = 6005,
    addGroupId = 6006,
    removeGroupId = 6007,
    modifyGroupId = 6008,
    groupsListId = 6009,
    changePermissionsId = 6010,
    notebookId = 6011,
};

// Message boxes answered from a script of Yes and No (OK once it runs out), with their titles.
class AnsweringScript : public tavelon::test::ModalScript {
public:
    // Return codes such as wxID_YES, taken from the front, one for each message box.
    std::deque<int> answers;
    std::vector<std::string> titled;

protected:
    // Message boxes are answered here and recorded, using up one answer each. Other dialogs go on
    // to the base class, so a message box doesn't reach the steps queued for them.
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            boxes.push_back(box->GetMessage());
            titled.push_back((box->GetTitle() + ": " + box->GetMessage()).utf8_string());
            // Tests script the questions alone and rely on this for an error box that follows:
            // after two scripted Yes answers the third box gets OK.
            if (answers.empty())
                return wxID_OK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return ModalScript::Enter(dialog);
    }
};

// The administration dialog's controls, found by their ids.
struct AdminWindow {
    // A control that is missing or of another type becomes a null pointer here instead of failing
    // at once. The tree is null in the user manager, which has no objects to show.
    explicit AdminWindow(wxDialog* dialog)
        : dialog(dialog)
        , users(dynamic_cast<wxListCtrl*>(dialog->FindWindow(usersListId)))
        , groups(dynamic_cast<wxListCtrl*>(dialog->FindWindow(groupsListId)))
        , tree(dynamic_cast<wxTreeCtrl*>(dialog->FindWindow(objectTreeId)))
        , book(dynamic_cast<wxNotebook*>(dialog->FindWindow(notebookId))) {
        const auto texts = controlsOf<wxTextCtrl>(dialog);
        // The information box is recognised as the dialog's single text control. With none or
        // several the pointer stays null and complete() reports the window as unusable.
        info = texts.size() == 1 ? texts[0] : nullptr;
    }
    // Leaves the tree out, because one of the two dialogs has none; a test that needs it checks it
    // separately.
    bool complete() const { return users && groups && book && info; }

    wxWindow* button(int id) const { return dialog->FindWindow(id); }
    // A button that doesn't exist counts as disabled, so tests that care about the difference also
    // look at button().
    bool enabled(int id) const { return button(id) && button(id)->IsEnabled(); }
    // Modify and Remove of both pages, as "users modify/remove groups modify/remove".
    std::string pageButtons() const {
        // With one user chosen on the first page and nothing on the second the result is "11 00".
        auto flag = [this](int id) { return enabled(id) ? "1" : "0"; };
        return std::string(flag(modifyUserId)) + flag(removeUserId) + " " + flag(modifyGroupId) +
               flag(removeGroupId);
    }
    std::string text() const { return info->GetValue().utf8_string(); }

    // Reads the rows in the order displayed, so comparing the result also checks the sorting.
    static Strings rows(wxListCtrl* list) {
        Strings out;
        for (long i = 0; i < list->GetItemCount(); ++i)
            out.push_back(list->GetItemText(i).utf8_string());
        return out;
    }
    static int selected(wxListCtrl* list) { return list->GetSelectedItemCount(); }

    // Selects the row of that text as a click does.
    static void select(wxListCtrl* list, const char* text) {
        // Starting at -1 searches from the first row. The assertion below leaves just this helper
        // when the text is missing; the calling step carries on with its old selection.
        const long row = list->FindItem(-1, wxString::FromUTF8(text));
        ASSERT_NE(row, -1) << text;
        // Changing the state makes the control send its selection event, so the dialog updates its
        // buttons and text as it would for a user.
        list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    // Page 0 holds the users and page 1 the groups. SetSelection sends the page change events,
    // unlike ChangeSelection, and the tests depend on the dialog reacting to them.
    void page(int index) const { book->SetSelection(static_cast<size_t>(index)); }

    wxTreeItemId item(const char* text) const {
        return find(tree->GetRootItem(), wxString::FromUTF8(text));
    }
    // Stops with a failure on an unknown text, since selecting an invalid item would not be a
    // meaningful step.
    void selectObject(const char* text) const {
        const wxTreeItemId id = item(text);
        ASSERT_TRUE(id.IsOk()) << text;
        tree->SelectItem(id);
    }
    // The tree as text, children in braces.
    std::string treeText(const wxTreeItemId& id) const {
        // Three nested objects come out as "System{Dialogs{Raporty}}", and an item without
        // children as its bare text. Each level of the recursion needs its own cookie, because the
        // toolkit keeps the position among the siblings in it.
        std::string out = tree->GetItemText(id).utf8_string();
        wxTreeItemIdValue cookie;
        std::string inner;
        for (wxTreeItemId child = tree->GetFirstChild(id, cookie); child.IsOk();
             child = tree->GetNextChild(id, cookie))
            inner += (inner.empty() ? "" : ",") + treeText(child);
        return inner.empty() ? out : out + "{" + inner + "}";
    }

    wxDialog* dialog;
    wxListCtrl* users;
    wxListCtrl* groups;
    wxTreeCtrl* tree;
    wxNotebook* book;
    wxTextCtrl* info = nullptr;

private:
    // Searches depth first and returns the first item with that text. An invalid id is handed
    // straight back, so an empty tree and a text not found both end in an id whose IsOk() is
    // false.
    wxTreeItemId find(const wxTreeItemId& id, const wxString& text) const {
        if (!id.IsOk() || tree->GetItemText(id) == text)
            return id;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(id, cookie); child.IsOk();
             child = tree->GetNextChild(id, cookie))
            if (wxTreeItemId found = find(child, text); found.IsOk())
                return found;
        return wxTreeItemId();
    }
};

// A test runs start(), logIn(), one administer() with its step, and stop(). What the step sees is
// copied into locals, because the controls are gone once the dialog closes; the comparisons follow
// after stop().
class AdministrationInHost : public tavelon::test::LibraryHostTest {
protected:
    std::filesystem::path libraryPath() const override {
        return tavelon::test::builtFile("libtavelon_ui.so");
    }

    void SetUp() override {
        LibraryHostTest::SetUp();
        // The tables that name users and groups are emptied before the users and groups
        // themselves.
        for (const char* table : {"PERMISSIONS", "GROUP_MEMBERS", "GROUPS", "USERS"})
            db().execute(std::string("DELETE FROM \"") + table + "\"");
        // Biuro holds anna and jan, belongs to Nadrzedna and holds Pod; Kadry holds nobody.
        db().execute("INSERT INTO \"USERS\" VALUES ('Administrator', '', 'System administrator', "
                     "''), ('anna', 'Anna', 'Nowak', ''), ('jan', 'Jan', 'Lis', ''), "
                     "('solo', 'Ewa', 'Sowa', '')");
        db().execute("INSERT INTO \"GROUPS\" VALUES ('Administrators', ''), ('Biuro', "
                     "'Dział biura'), ('Kadry', ''), ('Nadrzedna', ''), ('Pod', '')");
        db().execute("INSERT INTO \"GROUP_MEMBERS\" VALUES ('Administrators', 'User', "
                     "'Administrator'), ('Biuro', 'User', 'anna'), ('Biuro', 'User', 'jan'), "
                     "('Nadrzedna', 'Group', 'Biuro'), ('Biuro', 'Group', 'Pod')");
        // Nadrzedna's Deny on System is meant to reach Biuro, which belongs to it, and to outweigh
        // Biuro's own Allow on Dialogs. This gives the access test a group whose effective and
        // assigned access differ.
        db().execute("INSERT INTO \"PERMISSIONS\" VALUES ('Administrators', 'Group', 'System', "
                     "'Allow'), ('Nadrzedna', 'Group', 'System', 'Deny'), ('Biuro', 'Group', "
                     "'Dialogs', 'Allow')");
    }
    void TearDown() override {
        // CASCADE also drops the trigger that uses the function. If it stayed, it would refuse the
        // deletion of Biuro when the next SetUp empties the tables. IF EXISTS covers the tests
        // that never create it.
        db().execute("DROP FUNCTION IF EXISTS \"odmowa\"() CASCADE");
        LibraryHostTest::TearDown();
    }

    // The order is fixed: the toolkit first, then the user manager, its parent, and the object.
    // The caption "&Raporty" is given with an ampersand that the tree later shows without.
    void start() {
        ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
        bound<decltype(create_user_manager)>("create_user_manager")();
        bound<decltype(set_user_manager_parent)>("set_user_manager_parent")();
        bound<decltype(register_access_manager_object)>("register_access_manager_object")(
            "Dialogs", "Raporty", nullptr, "&Raporty");
    }
    // Undoes start() in reverse, so the user manager is deleted while the toolkit is still
    // running.
    void stop() {
        bound<decltype(delete_user_manager)>("delete_user_manager")();
        bound<decltype(close_wx)>("close_wx")();
    }

    // The administrator, whose stored password is empty, logs in through the login window.
    void logIn() {
        // The step has to be queued before the login export is called, because that call returns
        // after the window has closed.
        script_.add([](wxDialog* dialog) {
            const auto combos = controlsOf<wxComboBox>(dialog);
            ASSERT_EQ(combos.size(), 1u);
            combos[0]->SetValue("Administrator");
            for (wxBitmapButton* button : controlsOf<wxBitmapButton>(dialog))
                if (button->GetId() != wxID_OK) {
                    clickButton(button);
                    break;
                }
            clickButton(dialog->FindWindow(wxID_OK));
        });
        // The export writes the login name into the first buffer, which is checked below along
        // with the result 1 for a successful login.
        char name[loginBufferSize] = {};
        char password[loginBufferSize] = {};
        ASSERT_EQ(bound<decltype(login_dialog)>("login_dialog")(name, password), 1);
        ASSERT_STREQ(name, "Administrator");
    }

    // Runs one of the two exports with the step acting on its dialog; the step ends it.
    void administer(bool access, std::function<void(AdminWindow&)> step) {
        // The login window has already been counted, so the number is remembered here and compared
        // with the one after the call.
        const int before = script_.windows;
        // Queued ahead of the export, which shows its dialog and doesn't return until that dialog
        // ends. The step is copied into the queued function.
        script_.add([this, step](wxDialog* dialog) {
            title_ = dialog->GetTitle().utf8_string();
            AdminWindow window(dialog);
            // An incomplete window is reported as a failure, but the dialog is still closed below;
            // otherwise the export would wait on it.
            if (window.complete())
                step(window);
            else
                ADD_FAILURE() << "the administration dialog lacks a control";
            // Also reached when an assertion leaves the step early, as that returns from the step
            // alone. If the step has already ended the dialog there is nothing left to click.
            if (dialog->IsModal())
                clickButton(dialog->FindWindow(closeId));
        });
        if (access)
            bound<decltype(access_manager_dialog)>("access_manager_dialog")();
        else
            bound<decltype(user_manager_dialog)>("user_manager_dialog")();
        // Without a dialog the step never runs, and the locals it should fill would just be empty.
        // This names the real cause.
        EXPECT_GT(script_.windows, before) << "no dialog was shown";
        // A step left over means that a nested dialog a test was waiting for never opened.
        EXPECT_EQ(script_.stepsLeft(), 0u);
        EXPECT_FALSE(script_.timedOut);
    }

    // A nested dialog's step, run when the command opens it.
    void then(std::function<void(wxDialog*)> step) { script_.add(std::move(step)); }

    // A row is its columns joined by bars, such as "jan|User|Raporty|Allow"; an empty column
    // leaves nothing between or after its bar.
    Strings rows(const std::string& table) { return tableLines(table); }
    // A snapshot of the four tables, for showing that a refused command changed nothing in them.
    std::vector<Strings> allRows() {
        return {rows("USERS"), rows("GROUPS"), rows("GROUP_MEMBERS"), rows("PERMISSIONS")};
    }
    Strings permissionsOf(const std::string& name) {
        Strings out;
        // The bar belongs to the prefix so that "jan|" doesn't also match a longer name beginning
        // with jan.
        for (const std::string& row : rows("PERMISSIONS"))
            if (row.starts_with(name + "|"))
                out.push_back(row);
        return out;
    }

    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
    // Lives for the whole test, so its window count and recorded boxes add up over the login and
    // the dialogs that follow.
    AnsweringScript script_;
    // The title of the dialog last run by administer(), kept because the dialog is gone when it is
    // compared.
    std::string title_;
};

TEST_F(AdministrationInHost, UserManagerModeShowsListsAndInformationTexts) {
    start();
    logIn();
    Strings boxLabels;
    bool infoRightOfBook = false;
    bool noObjects = false;
    Strings users, groups, texts;
    std::string atStart, withUser, afterPageChange;
    administer(false, [&](AdminWindow& w) {
        // The controls for objects must be absent in this mode, not merely disabled, so the
        // pointers themselves are tested.
        noObjects = !w.tree && !w.button(changePermissionsId);
        for (wxStaticBox* box : controlsOf<wxStaticBox>(w.dialog))
            boxLabels.push_back(box->GetLabelText().utf8_string());
        // Measured once the window manager has placed the dialog and its layout has followed:
        // on a loaded machine the first layout may still be the one before the final size.
        EXPECT_TRUE(tavelon::test::waitUntilPlaced(*w.dialog));
        // Compares screen positions, since the two controls need not share a parent. The
        // information box has to begin to the right of the notebook's right edge.
        infoRightOfBook = tavelon::test::waitFor([&w] {
            return w.info->GetScreenPosition().x >
                   w.book->GetScreenPosition().x + w.book->GetSize().x;
        });
        users = AdminWindow::rows(w.users);
        groups = AdminWindow::rows(w.groups);
        // Taken before anything is selected: no button enabled and an empty text, "00 00 []".
        atStart = w.pageButtons() + " [" + w.text() + "]";
        AdminWindow::select(w.users, "anna");
        texts.push_back(w.text());
        withUser = w.pageButtons();
        AdminWindow::select(w.users, "solo");
        texts.push_back(w.text());
        // Changing the page must clear the users' selection, switch off their buttons and empty
        // the text, so that nothing describes a row the user can't see.
        w.page(1);
        afterPageChange = w.pageButtons() + " " + std::to_string(AdminWindow::selected(w.users)) +
                          " [" + w.text() + "]";
        AdminWindow::select(w.groups, "Biuro");
        texts.push_back(w.text());
        AdminWindow::select(w.groups, "Kadry");
        texts.push_back(w.text());
    });
    stop();

    EXPECT_EQ(title_, "User manager");
    EXPECT_TRUE(noObjects);
    EXPECT_EQ(boxLabels, (Strings{"Users/Groups", "Info"}));
    EXPECT_TRUE(infoRightOfBook);
    EXPECT_EQ(users, (Strings{"Administrator", "anna", "jan", "solo"}));
    EXPECT_EQ(groups, (Strings{"Administrators", "Biuro", "Kadry", "Nadrzedna", "Pod"}));
    EXPECT_EQ(atStart, "00 00 []");
    EXPECT_EQ(withUser, "11 00");
    EXPECT_EQ(afterPageChange, "00 00 0 []");
    // The texts follow the order of the selections. solo is in no group, so its text has no GROUPS
    // section, and Kadry has neither members nor a description.
    EXPECT_EQ(texts,
              (Strings{"USER: \"anna\" Anna Nowak\n\nGROUPS: Biuro", "USER: \"solo\" Ewa Sowa",
                       "GROUP: Biuro (Dział biura)\n\nUSERS: anna, jan\n\nPARENT GROUPS: "
                       "Nadrzedna\n\nSUB GROUPS: Pod",
                       "GROUP: Kadry ()"}));
}

// The lists show their names without an empty heading above them, and a user or group chosen
// with the mouse is described in the information box at once.
TEST_F(AdministrationInHost, AClickedRowIsDescribedAndTheListsHaveNoEmptyHeading) {
    start();
    logIn();
    Strings headings;
    std::string clickedUser, clickedGroup;
    administer(false, [&](AdminWindow& w) {
        // The clicks below go to screen coordinates, so the dialog has to be at its final place
        // first.
        tavelon::test::waitUntilPlaced(*w.dialog);
        const auto click = [&w](wxListCtrl* list, const char* text) {
            const long row = list->FindItem(-1, wxString::FromUTF8(text));
            wxRect rect;
            // Without a rectangle there is nowhere to click, so the helper reports the row and
            // gives up instead of pressing the mouse at some other place.
            if (row < 0 || !list->GetItemRect(row, rect)) {
                ADD_FAILURE() << "no row " << text;
                return;
            }
            // A point 10 pixels in from the row's left edge and halfway down it, converted because
            // the simulated mouse works in screen coordinates.
            const wxPoint point =
                list->ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2));
            wxUIActionSimulator mouse;
            mouse.MouseMove(point);
            // The pointer moves asynchronously. Pressing before it has arrived could click
            // whatever lies under the old position.
            EXPECT_TRUE(tavelon::test::waitFor([&] { return wxGetMousePosition() == point; }))
                << "the pointer never came over " << text;
            mouse.MouseClick();
            // Waits for the click to take effect, and checks both that one row is selected and
            // that it is the intended one.
            EXPECT_TRUE(tavelon::test::waitFor([list, row] {
                return list->GetSelectedItemCount() == 1 &&
                       list->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
            })) << "the click on "
                << text << " did not choose its row";
        };
        // A heading shows up as a visible child window of the list whose class name contains
        // "Header". None may be found in either list.
        for (wxListCtrl* list : {w.users, w.groups})
            for (wxWindow* child : list->GetChildren())
                if (child->IsShown() &&
                    wxString(child->GetClassInfo()->GetClassName()).Contains("Header"))
                    headings.push_back(list == w.users ? "users" : "groups");
        click(w.users, "anna");
        clickedUser = w.text();
        w.page(1);
        // Clicked where the user sees it: the page's list on the screen.
        EXPECT_TRUE(tavelon::test::waitUntilDrawn(*w.groups)) << "the groups' page never showed";
        click(w.groups, "Kadry");
        clickedGroup = w.text();
    });
    stop();
    EXPECT_EQ(headings, Strings{});
    EXPECT_EQ(clickedUser, "USER: \"anna\" Anna Nowak\n\nGROUPS: Biuro");
    EXPECT_EQ(clickedGroup, "GROUP: Kadry ()");
}

TEST_F(AdministrationInHost, AccessManagerShowsEffectiveAndAssignedAccess) {
    start();
    logIn();
    std::string tree, userOnRoot, userOnObject, groupOnObject, buttonAfterPageChange;
    bool disabledAtStart = false;
    bool rootAtStart = false;
    bool enabledWithBoth = false;
    administer(true, [&](AdminWindow& w) {
        // complete() doesn't cover the tree, so it is checked here before its first use.
        ASSERT_NE(w.tree, nullptr);
        tree = w.treeText(w.tree->GetRootItem());
        disabledAtStart = !w.enabled(changePermissionsId);
        // The toolkit's single-selection tree always holds one item: the root to start with.
        rootAtStart = w.tree->GetSelection() == w.tree->GetRootItem();
        // Just a user is chosen, but the tree already has its root selected, so the text describes
        // access to System at once.
        AdminWindow::select(w.users, "solo");
        userOnRoot = w.text();
        w.selectObject("Raporty");
        userOnObject = w.text();
        enabledWithBoth = w.enabled(changePermissionsId);
        // The users' row is dropped with the page while the object stays selected. The string
        // records the page buttons, the permission button and the text in one comparison.
        w.page(1);
        buttonAfterPageChange = w.pageButtons() + " " +
                                (w.enabled(changePermissionsId) ? "enabled" : "disabled") + " [" +
                                w.text() + "]";
        // On the second page the group is chosen first and the object after it, the same order as
        // for the user above; the text must follow the later change of object.
        AdminWindow::select(w.groups, "Biuro");
        w.selectObject("Dialogs");
        groupOnObject = w.text();
    });
    stop();

    EXPECT_EQ(title_, "Access manager");
    EXPECT_EQ(tree, "System{Dialogs{Raporty}}");
    EXPECT_TRUE(disabledAtStart);
    EXPECT_TRUE(rootAtStart);
    // solo is in no group and has no entry, so nothing decides its access: the effective result is
    // DENIED and the assigned one NEUTRAL.
    EXPECT_EQ(userOnRoot, "Access to System for user solo:\neffective: DENIED\nassigned: "
                          "NEUTRAL\n\nUSER: \"solo\" Ewa Sowa");
    EXPECT_EQ(userOnObject, "Access to Raporty for user solo:\neffective: DENIED\nassigned: "
                            "NEUTRAL\n\nUSER: \"solo\" Ewa Sowa");
    EXPECT_TRUE(enabledWithBoth);
    EXPECT_EQ(buttonAfterPageChange, "00 00 enabled []");
    EXPECT_EQ(groupOnObject, "Access to Dialogs for group Biuro:\neffective: DENIED\nassigned: "
                             "ALLOWED\n\nGROUP: Biuro (Dział biura)\n\nUSERS: anna, jan\n\nPARENT "
                             "GROUPS: Nadrzedna\n\nSUB GROUPS: Pod");
}

TEST_F(AdministrationInHost, PermissionChangesWriteOneRowOrNone) {
    start();
    logIn();
    // Each change opens the permission dialog; the step records what it offered first.
    Strings offered;
    // Queues the answer for the next permission dialog. choice is captured by value because the
    // step runs after this helper has returned; offered lives on in the test.
    const auto choose = [&](const char* choice) {
        then([&offered, choice](wxDialog* dialog) {
            const auto combos = controlsOf<wxComboBox>(dialog);
            ASSERT_EQ(combos.size(), 1u);
            // Read before the new choice is set, so it shows what the dialog opened with. That is
            // the result of the change before: Neutral, then Allow, then Deny.
            offered.push_back(combos[0]->GetValue().utf8_string());
            combos[0]->SetStringSelection(choice);
            clickButton(dialog->FindWindow(wxID_OK));
        });
    };
    std::vector<Strings> after;
    std::string textAfter;
    administer(true, [&](AdminWindow& w) {
        AdminWindow::select(w.users, "jan");
        w.selectObject("Raporty");
        choose("Allow");
        clickButton(w.button(changePermissionsId));
        // Read while the administration dialog is still open, which shows that a change is stored
        // at once and not on closing.
        after.push_back(permissionsOf("jan"));
        // The expected " enabled" means that the text is empty after a change while the button
        // stays usable. The next two changes go ahead without choosing jan or Raporty again.
        textAfter = w.text() + (w.enabled(changePermissionsId) ? " enabled" : " disabled");
        choose("Deny");
        clickButton(w.button(changePermissionsId));
        after.push_back(permissionsOf("jan"));
        choose("Neutral");
        clickButton(w.button(changePermissionsId));
        after.push_back(permissionsOf("jan"));
        w.selectObject("Dialogs");
        w.selectObject("Raporty");
    });
    stop();

    EXPECT_EQ(offered, (Strings{"Neutral", "Allow", "Deny"}));
    ASSERT_EQ(after.size(), 3u);
    // The second change replaces the row instead of adding another, and Neutral leaves no row for
    // jan at all.
    EXPECT_EQ(after[0], Strings{"jan|User|Raporty|Allow"});
    EXPECT_EQ(after[1], Strings{"jan|User|Raporty|Deny"});
    EXPECT_EQ(after[2], Strings{});
    EXPECT_EQ(textAfter, " enabled");
    // No message box may appear: a change that succeeds is not announced.
    EXPECT_TRUE(script_.titled.empty());
}

TEST_F(AdministrationInHost, RemovingGroupsAsksOnceOrTwice) {
    start();
    logIn();
    std::vector<Strings> listed;
    std::string afterRemoval;
    Strings keptAfterNo;
    administer(false, [&](AdminWindow& w) {
        w.page(1);
        // Pod only belongs to Biuro: one question.
        AdminWindow::select(w.groups, "Pod");
        // Assigning replaces whatever is left in the queue, so each removal starts with exactly
        // the answers it needs.
        script_.answers = {wxID_YES};
        clickButton(w.button(removeGroupId));
        listed.push_back(AdminWindow::rows(w.groups));
        // Biuro has users: No at the second question keeps it.
        AdminWindow::select(w.groups, "Biuro");
        script_.answers = {wxID_YES, wxID_NO};
        clickButton(w.button(removeGroupId));
        // Read from the table straight after the No, to show that the group was kept in the
        // database as well as in the list.
        keptAfterNo = rows("GROUPS");
        listed.push_back(AdminWindow::rows(w.groups));
        // Biuro is still selected after the No, so the button can be pressed again without
        // choosing the row.
        script_.answers = {wxID_YES, wxID_YES};
        clickButton(w.button(removeGroupId));
        listed.push_back(AdminWindow::rows(w.groups));
        // A removal leaves no row selected, both pages' buttons disabled and the text empty: "00
        // 00 0 []".
        afterRemoval = w.pageButtons() + " " + std::to_string(AdminWindow::selected(w.groups)) +
                       " [" + w.text() + "]";
    });
    stop();

    EXPECT_EQ(script_.titled,
              (Strings{"Group removal confirmation: Really remove group:Pod?",
                       "Group removal confirmation: Really remove group:Biuro?",
                       "Group removal confirmation: Group Biuro has ancestors.\nDo you still want "
                       "to remove it?",
                       "Group removal confirmation: Really remove group:Biuro?",
                       "Group removal confirmation: Group Biuro has ancestors.\nDo you still want "
                       "to remove it?"}));
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], (Strings{"Administrators", "Biuro", "Kadry", "Nadrzedna"}));
    EXPECT_EQ(listed[1], listed[0]);
    EXPECT_EQ(keptAfterNo,
              (Strings{"Administrators|", "Biuro|Dział biura", "Kadry|", "Nadrzedna|"}));
    EXPECT_EQ(listed[2], (Strings{"Administrators", "Kadry", "Nadrzedna"}));
    EXPECT_EQ(afterRemoval, "00 00 0 []");
    EXPECT_EQ(rows("GROUPS"), (Strings{"Administrators|", "Kadry|", "Nadrzedna|"}));
    // The four member rows that named Biuro are gone: those placing anna, jan and Pod in it and
    // the one placing it in Nadrzedna. Its permission on Dialogs goes too, while Nadrzedna keeps
    // its own.
    EXPECT_EQ(rows("GROUP_MEMBERS"), Strings{"Administrators|User|Administrator"});
    EXPECT_EQ(rows("PERMISSIONS"),
              (Strings{"Administrators|Group|System|Allow", "Nadrzedna|Group|System|Deny"}));
}

TEST_F(AdministrationInHost, ARefusedRemovalShowsTheErrorAndLeavesEveryRow) {
    // Makes the database itself refuse: the trigger fires before the row of Biuro is deleted, and
    // its exception aborts the statement. Other groups are not affected.
    db().execute("CREATE FUNCTION \"odmowa\"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "RAISE EXCEPTION 'refused'; END $$");
    db().execute("CREATE TRIGGER \"odmowa\" BEFORE DELETE ON \"GROUPS\" FOR EACH ROW WHEN "
                 "(OLD.\"Name\" = 'Biuro') EXECUTE FUNCTION \"odmowa\"()");
    const std::vector<Strings> before = allRows();
    start();
    logIn();
    Strings listed;
    std::string state;
    administer(false, [&](AdminWindow& w) {
        w.page(1);
        AdminWindow::select(w.groups, "Biuro");
        // Answers the two questions; the error box that follows finds the queue empty and is
        // closed with OK.
        script_.answers = {wxID_YES, wxID_YES};
        clickButton(w.button(removeGroupId));
        listed = AdminWindow::rows(w.groups);
        state = w.pageButtons() + " " + std::to_string(AdminWindow::selected(w.groups));
    });
    stop();

    ASSERT_EQ(script_.titled.size(), 3u);
    EXPECT_EQ(script_.titled[2], "Group removal error: Error removing group");
    EXPECT_EQ(listed, (Strings{"Administrators", "Biuro", "Kadry", "Nadrzedna", "Pod"}));
    // After a refusal the row stays selected with both its buttons enabled, unlike after a
    // successful removal.
    EXPECT_EQ(state, "00 11 1");
    // Compares the members and permissions too, so a removal that had already deleted some of them
    // must have been undone.
    EXPECT_EQ(allRows(), before);
}

TEST_F(AdministrationInHost, AddedUserAndGroupAppearInTheListsAndTables) {
    start();
    logIn();
    Strings users, groups;
    administer(false, [&](AdminWindow& w) {
        // Queued before the click on Add, since the new user dialog opens and closes within that
        // click.
        then([](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), "New user");
            const auto texts = controlsOf<wxTextCtrl>(dialog);
            ASSERT_GE(texts.size(), 5u);
            texts[0]->SetValue("bartek");
            // The password fields are recognised by their style, not by position, and get the same
            // value, so a repeated password matches.
            for (wxTextCtrl* text : texts)
                if (text->HasFlag(wxTE_PASSWORD))
                    text->SetValue("Haslo-1");
            clickButton(dialog->FindWindow(wxID_OK));
        });
        clickButton(w.button(addUserId));
        // bartek must stand between anna and jan right after the dialog closes, so the list is
        // both refreshed and sorted.
        users = AdminWindow::rows(w.users);
        w.page(1);
        then([](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), "New group");
            const auto texts = controlsOf<wxTextCtrl>(dialog);
            ASSERT_GE(texts.size(), 2u);
            texts[0]->SetValue("Archiwum");
            texts[1]->SetValue("Stare akta");
            clickButton(dialog->FindWindow(wxID_OK));
        });
        clickButton(w.button(addGroupId));
        groups = AdminWindow::rows(w.groups);
    });
    stop();

    EXPECT_EQ(users, (Strings{"Administrator", "anna", "bartek", "jan", "solo"}));
    EXPECT_EQ(groups,
              (Strings{"Administrators", "Archiwum", "Biuro", "Kadry", "Nadrzedna", "Pod"}));
    const Strings stored = rows("USERS");
    ASSERT_EQ(stored.size(), 5u);
    // The two names were left empty, which gives the three bars in a row. The password must be
    // stored as an Argon2id hash and not as typed.
    EXPECT_TRUE(stored[2].starts_with("bartek|||$argon2id$")) << stored[2];
    EXPECT_EQ(rows("GROUPS")[1], "Archiwum|Stare akta");
    EXPECT_TRUE(script_.titled.empty());
}

TEST_F(AdministrationInHost, WithoutARootObjectNothingCanBeChanged) {
    start();
    logIn();
    // Taking away System removes the root of the object tree, so the dialog has to fall back to
    // its placeholder item.
    bound<decltype(unregister_access_manager_object)>("unregister_access_manager_object")("System");
    std::string root, state;
    // The login is already counted at this point, so the access manager should add exactly one
    // window.
    const int before = script_.windows;
    int opened = 0;
    administer(true, [&](AdminWindow& w) {
        root = w.tree->GetItemText(w.tree->GetRootItem()).utf8_string();
        AdminWindow::select(w.users, "anna");
        // Selects the placeholder on purpose: a user and a tree item are then both chosen, yet the
        // button must stay disabled and the text empty.
        w.tree->SelectItem(w.tree->GetRootItem());
        state = (w.enabled(changePermissionsId) ? "enabled [" : "disabled [") + w.text() + "]";
        // Counted around the click alone, to show that pressing the disabled button opens no
        // permission dialog.
        const int windows = script_.windows;
        clickButton(w.button(changePermissionsId));
        opened = script_.windows - windows;
    });
    stop();

    EXPECT_EQ(root, "NO ROOT FOUND!");
    EXPECT_EQ(state, "disabled []");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(script_.windows, before + 1);
    EXPECT_EQ(permissionsOf("anna"), Strings{});
}

// Before the user manager exists, and after it exists with nobody logged in.
TEST_F(AdministrationInHost, NobodyLoggedInOpensNothing) {
    ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
    // The exports are called with the toolkit running but without a user manager, and must return
    // without showing a window.
    bound<decltype(user_manager_dialog)>("user_manager_dialog")();
    bound<decltype(access_manager_dialog)>("access_manager_dialog")();
    bound<decltype(create_user_manager)>("create_user_manager")();
    bound<decltype(set_user_manager_parent)>("set_user_manager_parent")();
    bound<decltype(user_manager_dialog)>("user_manager_dialog")();
    bound<decltype(access_manager_dialog)>("access_manager_dialog")();
    // Neither a dialog nor a message box may appear, so the refusal is silent in both situations.
    EXPECT_EQ(script_.windows, 0);
    EXPECT_TRUE(script_.boxes.empty());
    // start() was not used here, but the same user manager and toolkit were set up by hand and
    // need the same closing.
    stop();
}

} // namespace
