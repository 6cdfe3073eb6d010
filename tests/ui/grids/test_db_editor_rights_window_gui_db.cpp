// The table editor's access rights on a real display with the real user manager: what is
// registered, tools that follow the logged-in user's rights and fail closed, a login that applies
// them again, a logout that takes them away, clicks checked again, and editors without a name.
#include "tests/ui/grids/editor_window_fixture.h"
#include "tests/ui/users/recording_store.h"
#include "ui/grids/db_editor.h"
#include "ui/grids/sql_producer.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/users/access_manager_object.h"
#include "ui/users/password_hash.h"
#include "ui/users/user_manager.h"
#include "ui/widgets/button.h"
#include "ui/widgets/tool_bar.h"

#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::clickTool;
using tavelon::test::EditorWindowTest;
using tavelon::test::WhenShown;

namespace {

using Strings = std::vector<std::string>;

// anna may use every dialog; piotr, a cashier, every one but the printouts denied to cashiers.
class Users : public tavelon::ui::test::RecordingStore {
public:
    // SetUp dereferences both users when it puts them into groups, so neither account can go
    // without changing it. The record carries a hash, not the password, and checkPassword verifies
    // against that hash.
    void load() override {
        newUser("anna", "Anna", "Nowak", *hashPassword("tajne"));
        newUser("piotr", "Piotr", "Kowal", *hashPassword("tajne"));
    }
    // An unknown login has no record and is refused before any password is compared.
    bool checkPassword(const wxString& login, const wxString& password) override {
        const auto* record = user(login);
        return record && verifyPassword(record->password(), password);
    }
};

// Counts the emissions of addRecordRequested and leaves the flag passed by reference as it finds
// it.
struct Counter {
    void hit(bool&) { ++count; }
    int count = 0;
};

// Puts a real UserManager beside the editor window. A test makes the editor first, since protect
// reads that editor's functions and table, and then logs in and opens in whichever order it
// examines.
class EditorRights : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        db().execute("CREATE TABLE \"Rejestr\" (\"ID\" INTEGER PRIMARY KEY, \"Nazwa\" "
                     "VARCHAR(40))");
        db().execute("CREATE TABLE \"Rejestr_H\" (\"ID\" INTEGER, \"Nazwa\" VARCHAR(40))");
        for (const char* table : {"Rejestr", "Rejestr_H"}) {
            describe(table, "ID", "Type", "integer");
            describe(table, "Nazwa", "Type", "string");
        }
        // The key and the history table are what give this table's editor the Edit, Delete and
        // History tools, which the one over Slownik does not have.
        describe("Rejestr", "ID", "PrimaryKey", "1");
        describe("Rejestr", "#", "HistoryTable", "Rejestr_H");
        db().execute("INSERT INTO \"Rejestr\" VALUES (1, 'Biurko')");

        // The manager takes ownership of the store, so the plain pointer is fetched before the
        // move. It is valid only as long as manager_ lives.
        auto store = std::make_unique<Users>();
        store_ = store.get();
        manager_ = std::make_unique<UserManager>(std::move(store));
        ASSERT_EQ(UserManager::get(), manager_.get());
        // The login and logout end with nobody logged in, the state in which each test begins.
        ASSERT_TRUE(manager_->login("anna", "tajne"));
        manager_->logout();
        ASSERT_TRUE(manager_->addGroup("Wszyscy", ""));
        // The right is given on Dialogs, the parent under which editors are registered, so a group
        // holding it may use an editor's functions without a right for each one.
        ASSERT_TRUE(manager_->addRight("Wszyscy", "", "Dialogs", true));
        ASSERT_TRUE(manager_->addGroup("Kasjerzy", ""));
        ASSERT_TRUE(manager_->addRight("Kasjerzy", "", "Dialogs", true));
        store_->addUserToGroup(*store_->user("anna"), *store_->group("Wszyscy"));
        store_->addUserToGroup(*store_->user("piotr"), *store_->group("Kasjerzy"));
    }
    // The manager goes after the base's teardown, because a named editor has handlers connected to
    // its signals. store_ dangles from the reset on.
    void TearDown() override {
        EditorWindowTest::TearDown();
        manager_.reset();
    }

    // Registers the editor's objects, denies the printout to piotr, names the editor.
    void protect(const char* name) {
        // The object's name is the editor's name with a suffix, so Slownik gives Slownik_Print.
        // The denial on it outweighs the permission the group holds on Dialogs. The editor gets
        // its name last, when the objects and the denial are already in place.
        DbEditorDialog::registerInUserManager(manager_.get(), name, editor_->functions(), *table_);
        ASSERT_TRUE(manager_->addRight("Kasjerzy", "", wxString(name) + "_Print", false));
        editor_->setUserManagerObjectName(name);
    }

    // Each tool of the toolbar with whether it is enabled.
    std::map<int, bool> tools() const {
        // The map is keyed by tool id, so the order in the bar does not matter, while a tool too
        // many or too few breaks an equality. Through operator[] an absent id reads as false, so
        // it is the EXPECT_TRUE checks that also prove a tool is there.
        std::map<int, bool> result;
        wxToolBar* bar = editor_->toolBar()->toolBar();
        for (std::size_t i = 0; i < bar->GetToolsCount(); ++i) {
            const int id = bar->GetToolByPos(static_cast<int>(i))->GetId();
            result[id] = bar->GetToolEnabled(id);
        }
        return result;
    }
    // The whole toolbar expected over a table without a key: exactly these four tools, so an Edit,
    // Delete or History tool turning up fails the comparison too.
    static std::map<int, bool> keyless(bool add, bool filters, bool exportImport, bool print) {
        return {{idAddTool, add},
                {idFilterTool, filters},
                {idExportTool, exportImport},
                {idPrintTool, print}};
    }

    // Gives each child as name|caption in the order the store holds them, the mnemonic ampersand
    // included. An unregistered object gives an empty list, which fails a comparison instead of
    // crashing.
    Strings children(const char* name) const {
        Strings result;
        const AccessManagerObject* object = store_->accessObject(name);
        if (!object)
            return result;
        for (const AccessManagerObject* child : object->children())
            result.push_back((child->name() + "|" + child->caption()).utf8_string());
        return result;
    }

    Users* store_ = nullptr;
    std::unique_ptr<UserManager> manager_;
};

TEST_F(EditorRights, RegistersTheObjectsOfTheFunctionsTheEditorHas) {
    TableDefinition keyless(database(), "Slownik");
    // The same flags are passed for both tables, so the difference between four objects here and
    // seven below comes from the table definition alone.
    DbEditorDialog::registerInUserManager(manager_.get(), "Slownik", 0x3FF, keyless);
    ASSERT_NE(store_->accessObject("Slownik"), nullptr);
    EXPECT_EQ(store_->accessObject("Slownik")->parent(), store_->accessObject("Dialogs"));
    EXPECT_EQ(children("Slownik"),
              (Strings{"Slownik_Add|&Add", "Slownik_Filters|&Filters",
                       "Slownik_Export|E&xport / Import", "Slownik_Print|&Print"}));

    TableDefinition keyed(database(), "Rejestr");
    DbEditorDialog::registerInUserManager(manager_.get(), "Rejestr", 0x3FF, keyed);
    EXPECT_EQ(children("Rejestr"),
              (Strings{"Rejestr_Add|&Add", "Rejestr_Delete|&Delete", "Rejestr_Edit|&Edit",
                       "Rejestr_Filters|&Filters", "Rejestr_Export|E&xport / Import",
                       "Rejestr_History|&History", "Rejestr_Print|&Print"}));
    // The flags decide, not an editor: only adding and printing.
    DbEditorDialog::registerInUserManager(manager_.get(), "Maly", 0x022, keyless);
    EXPECT_EQ(children("Maly"), (Strings{"Maly_Add|&Add", "Maly_Print|&Print"}));
}

TEST_F(EditorRights, TheToolsFollowTheLoggedInUsersRights) {
    make("Slownik");
    protect("Slownik");
    // The login comes before the first opening, so the rights are in force when the tools are
    // first shown. Add, Filters and Export come from the right on Dialogs, and Print is off
    // through its own denial.
    ASSERT_TRUE(manager_->login("piotr", "tajne"));
    open();
    EXPECT_EQ(tools(), keyless(true, true, true, false));
    // The disabled Print is checked again when it is pressed anyway: nothing opens.
    WhenShown<ReportDialog> watcher({});
    clickTool(editor_->toolBar(), idPrintTool);
    EXPECT_FALSE(watcher.leftOpen) << "a report window was shown";
}

TEST_F(EditorRights, RightsFailClosedAndALoginAppliesThemWhenShownElseAtTheNextOpen) {
    make("Slownik");
    protect("Slownik");
    open();
    EXPECT_EQ(tools(), keyless(false, false, false, false)) << "nobody is logged in";
    Counter adds;
    editor_->addRecordRequested.connect(&adds, &Counter::hit);
    clickTool(editor_->toolBar(), idAddTool);
    EXPECT_EQ(adds.count, 0) << "a click on a function nobody may use does nothing";

    ASSERT_TRUE(manager_->login("piotr", "tajne"));
    EXPECT_EQ(tools(), keyless(true, true, true, false)) << "shown: applied at once";

    manager_->logout();
    EXPECT_EQ(tools(), keyless(false, false, false, false)) << "a logout takes them away";

    editor_->Hide();
    // A login leaves the tools of a hidden editor alone, so they keep the state the logout gave
    // them. The next open applies anna's rights, and Print comes on because her group has no
    // denial.
    ASSERT_TRUE(manager_->login("anna", "tajne"));
    EXPECT_EQ(tools(), keyless(false, false, false, false)) << "hidden: not yet";
    open();
    EXPECT_EQ(tools(), keyless(true, true, true, true));
}

TEST_F(EditorRights, EditStaysOffWhereTheRowsAreNoRecordsWhateverTheRights) {
    make("Rejestr");
    protect("Rejestr");
    ASSERT_TRUE(manager_->login("anna", "tajne"));
    open();
    std::map<int, bool> shown = tools();
    EXPECT_TRUE(shown[idEditTool]);
    EXPECT_TRUE(shown[idDeleteTool]);
    EXPECT_TRUE(shown[idHistoryTool]);

    // Without the key column the rows name no record.
    auto& units = editor_->sqlProducer()->units();
    // Erasing invalidates the iterator, so the loop has to end right there.
    for (auto it = units.begin(); it != units.end(); ++it)
        if (it->displayName() == "ID") {
            units.erase(it);
            break;
        }
    refresh();
    shown = tools();
    EXPECT_FALSE(shown[idEditTool]);
    EXPECT_FALSE(shown[idDeleteTool]);
    // The new login runs the rights handler again with a user who may do everything. Edit must
    // still stay off: it needs both the right and rows that stand for records, while Add needs no
    // record.
    manager_->logout();
    ASSERT_TRUE(manager_->login("anna", "tajne"));
    shown = tools();
    EXPECT_FALSE(shown[idEditTool]) << "a login does not override the editor's own rule";
    EXPECT_TRUE(shown[idAddTool]);
}

TEST_F(EditorRights, AnEditorWithoutANameNeverAsks) {
    make("Slownik");
    // Without a name there is no object to ask about, so the tools are on with nobody logged in,
    // and piotr's login and logout change nothing.
    open();
    EXPECT_EQ(tools(), keyless(true, true, true, true)) << "nobody is logged in";
    EXPECT_EQ(editor_->userManagerObjectName(), "");
    ASSERT_TRUE(manager_->login("piotr", "tajne"));
    manager_->logout();
    EXPECT_EQ(tools(), keyless(true, true, true, true));
}

TEST_F(EditorRights, ADeletedEditorLeavesNoHandlerWithTheManager) {
    // The counts are taken before the editor exists, so the difference afterwards is the editor's
    // own connections.
    const std::size_t logins = manager_->userLoggedIn.size();
    const std::size_t logouts = manager_->beforeLogout.size();
    make("Slownik");
    protect("Slownik");
    editor_->setUserManagerObjectName("Slownik");
    EXPECT_EQ(manager_->userLoggedIn.size(), logins + 1) << "named twice, connected once";
    editor_->Destroy();
    editor_ = nullptr;
    // Destroy only schedules the deletion of a top-level window; it is processing the pending
    // events that deletes the editor and lets its handlers go.
    tavelon::test::processPending();
    EXPECT_EQ(manager_->userLoggedIn.size(), logins);
    EXPECT_EQ(manager_->beforeLogout.size(), logouts);
    // Both signals fire once more with the editor gone; a handler left behind would be called on a
    // deleted object here.
    ASSERT_TRUE(manager_->login("anna", "tajne"));
    manager_->logout();
}

} // namespace

namespace {

// No user manager at all: a named editor's protected tools stay off, an unnamed one's on.
using EditorWithoutUserManager = EditorWindowTest;

TEST_F(EditorWithoutUserManager, ANamedEditorFailsClosed) {
    // Holds only if no earlier test left its manager behind, which is why EditorRights resets its
    // own in TearDown.
    ASSERT_EQ(UserManager::get(), nullptr);
    make("Slownik");
    editor_->setUserManagerObjectName("Slownik");
    open();
    wxToolBar* bar = editor_->toolBar()->toolBar();
    for (int id : {int(idAddTool), int(idFilterTool), int(idExportTool), int(idPrintTool)}) {
        ASSERT_NE(bar->FindById(id), nullptr) << id;
        EXPECT_FALSE(bar->GetToolEnabled(id)) << id;
    }
    EXPECT_TRUE(editor_->refreshButton()->IsEnabled()) << "refreshing is no protected function";
}

} // namespace

namespace {

struct Clicks {
    void hit(wxCommandEvent&) { ++count; }
    int count = 0;
};

TEST_F(EditorRights, ACustomButtonFollowsTheObjectOfItsUntranslatedCaption) {
    make("Slownik");
    // The tool id is also the id of the menu event the click sends, so 3000 serves for the button,
    // the Bind and the tools() lookup.
    editor_->addCustomButton(3000, wxBitmap(), "Labels", "Print labels");
    protect("Slownik");
    // Whoever adds the button registers its object.
    manager_->registerAccessManagerObject("Slownik", "Slownik_Labels", -1, "Labels");
    // The object is found by the editor's name, an underscore and the caption, here
    // Slownik_Labels. Denying it works like the denial of Print.
    ASSERT_TRUE(manager_->addRight("Kasjerzy", "", "Slownik_Labels", false));
    Clicks clicks;
    editor_->Bind(wxEVT_MENU, &Clicks::hit, &clicks, 3000);

    ASSERT_TRUE(manager_->login("piotr", "tajne"));
    open();
    EXPECT_FALSE(tools()[3000]);
    // The click is sent although the tool is disabled; the count of 0 shows that it does not reach
    // the bound handler.
    clickTool(editor_->toolBar(), 3000);
    EXPECT_EQ(clicks.count, 0);

    // The editor stays shown through the change of user, so anna's rights apply without another
    // open. The final count of 1 is her click alone.
    manager_->logout();
    ASSERT_TRUE(manager_->login("anna", "tajne"));
    EXPECT_TRUE(tools()[3000]);
    clickTool(editor_->toolBar(), 3000);
    EXPECT_EQ(clicks.count, 1);
}

} // namespace
