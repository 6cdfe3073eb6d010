// The login as the program meets it: the built library in a toolkit host, its user manager made
// through the exports over the suite's user tables, the login window driven through its controls
// while login_dialog runs it, and the access exports answering afterwards.
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::controlsOf;

namespace {

using Strings = std::vector<std::string>;
// Compared for exact equality in incorrectBoxes(), so a box whose text differs by a single
// character is not counted.
const char* const incorrect = "Incorrect user name or password";

// What one run of the login window showed.
struct Seen {
    std::string title;
    Strings logins;
    // The start values are read before anything is typed or clicked; passwordStep and the fields
    // from there to redPrompt are read once the login has been confirmed.
    std::string loginAtStart;
    bool loginStepAtStart = false;
    bool passwordStepAtStart = false;
    bool passwordStep = false;
    // Kept apart from passwordStep because the second step can be shown while its field is hidden,
    // as happens for an administrator without a password.
    bool passwordField = false;
    std::string prompt;
    bool redPrompt = false;
    bool hasPicture = false;
};

// The login window's controls, found by kind.
struct LoginWindow {
    // A control that is not found leaves its pointer null instead of stopping the search, so
    // callers have to ask complete() before they use any of them.
    explicit LoginWindow(wxDialog* dialog)
        : dialog(dialog) {
        const auto combos = controlsOf<wxComboBox>(dialog);
        EXPECT_EQ(combos.size(), 1u);
        combo = combos.empty() ? nullptr : combos[0];
        for (wxTextCtrl* text : controlsOf<wxTextCtrl>(dialog))
            if (text->HasFlag(wxTE_PASSWORD))
                password = text;
        ok = dialog->FindWindow(wxID_OK);
        // The second step's button carries wxID_OK, so the id tells the two apart; a bitmap button
        // with any other id is taken for the one confirming the login.
        for (wxBitmapButton* button : controlsOf<wxBitmapButton>(dialog))
            if (button->GetId() != wxID_OK)
                firstOk = button;
        // The prompt is looked for among the labels beside the password field, which therefore has
        // to be found first. With several labels there, the last one listed wins.
        if (password)
            for (wxStaticText* label : controlsOf<wxStaticText>(password->GetParent()))
                prompt = label;
    }
    bool complete() const { return combo && password && ok && firstOk && prompt; }

    // These are borrowed pointers to controls of the dialog, good only while it exists. That is
    // why a LoginWindow is built anew inside each scripted step and not kept in the fixture.
    wxDialog* dialog;
    wxComboBox* combo = nullptr;
    wxTextCtrl* password = nullptr;
    wxWindow* ok = nullptr;
    wxWindow* firstOk = nullptr;
    wxStaticText* prompt = nullptr;
};

// A test first prepares rows, calls start(), queues its attempts, and only then calls login(),
// which blocks in login_dialog while the queued steps drive the windows. Results are read from the
// return value, the two buffers, seen_, script_ and the tables.
class LoginInHost : public tavelon::test::LibraryHostTest {
protected:
    std::filesystem::path libraryPath() const override {
        return tavelon::test::builtFile("libtavelon_ui.so");
    }

    // With all four tables empty, a test that inserts no user meets the library in its first
    // start, where the administrator is made.
    void SetUp() override {
        LibraryHostTest::SetUp();
        for (const char* table : {"PERMISSIONS", "GROUP_MEMBERS", "GROUPS", "USERS"})
            db().execute(std::string("DELETE FROM \"") + table + "\"");
    }
    // An initial password left in the settings would reach the next test's first start and change
    // its prompt from the warning to a password request.
    void TearDown() override {
        db().execute("DELETE FROM \"_SETTINGS\" WHERE \"Section\" = 'Users'");
        // SetUp() deletes from USERS, so the table has to be back before another test begins.
        if (dropped_)
            db().execute("CREATE TABLE \"USERS\" (\"Login\" VARCHAR(64) NOT NULL PRIMARY KEY, "
                         "\"First name\" VARCHAR(64) NOT NULL DEFAULT '', \"Last name\" "
                         "VARCHAR(64) NOT NULL DEFAULT '', \"Password\" VARCHAR(128) NOT NULL "
                         "DEFAULT '')");
        LibraryHostTest::TearDown();
    }

    // The program's start: the library, its user manager and its parent.
    void start() {
        // decltype takes the function type from the declaration in tavelon_ui.h, so the symbol
        // looked up by name is called with the signature the header gives.
        ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
        bound<decltype(create_user_manager)>("create_user_manager")();
        bound<decltype(set_user_manager_parent)>("set_user_manager_parent")();
    }
    // Undoes start() in reverse: the user manager goes while the toolkit is still up, then the
    // toolkit is closed.
    void stop() {
        bound<decltype(delete_user_manager)>("delete_user_manager")();
        bound<decltype(close_wx)>("close_wx")();
    }

    // login_dialog with both buffers holding an earlier text.
    int login() {
        // The old text makes the checks for empty buffers mean something: a refused login has to
        // clear them, whereas zeroed buffers would look right even if login_dialog never wrote to
        // them.
        std::strcpy(name_, "poprzedni");
        std::strcpy(password_, "poprzednie");
        return bound<decltype(login_dialog)>("login_dialog")(name_, password_);
    }
    int access(const char* object) {
        return bound<decltype(check_object_access)>("check_object_access")(object);
    }

    // One attempt: the login typed (or left as offered), the first step confirmed, the password
    // typed when asked for and the second step confirmed.
    void attempt(const char* typedLogin, const char* typedPassword) {
        // Nothing runs here; the step is kept until login_dialog opens a window. It captures the
        // two pointers and not the text, so the strings must live until login() returns, as
        // literals do.
        script_.add([this, typedLogin, typedPassword](wxDialog* dialog) {
            LoginWindow window(dialog);
            ASSERT_TRUE(window.complete());
            Seen s;
            s.title = dialog->GetTitle().utf8_string();
            for (const wxString& item : window.combo->GetStrings())
                s.logins.push_back(item.utf8_string());
            s.loginAtStart = window.combo->GetValue().utf8_string();
            // Each step is a panel of the one dialog, so its visibility is asked of the parent of
            // a control lying on it.
            s.loginStepAtStart = window.combo->GetParent()->IsShown();
            s.passwordStepAtStart = window.ok->GetParent()->IsShown();
            // A null login keeps the one the window offers, while an empty string would overwrite
            // it.
            if (typedLogin)
                window.combo->SetValue(wxString::FromUTF8(typedLogin));
            clickButton(window.firstOk);
            s.passwordStep =
                window.ok->GetParent()->IsShown() && !window.combo->GetParent()->IsShown();
            s.passwordField = window.password->IsShown();
            s.prompt = window.prompt->GetLabel().utf8_string();
            s.redPrompt = window.prompt->GetForegroundColour() == *wxRED;
            // On a first start without a password the field is hidden and typedPassword goes
            // unused.
            if (s.passwordField)
                window.password->SetValue(wxString::FromUTF8(typedPassword));
            // Noted before the last click, because that click can end the window; no control is
            // touched after it.
            seen_.push_back(s);
            clickButton(window.ok);
        });
    }
    // One attempt as typed at the keyboard: Enter takes the login offered, the password is
    // typed into the field that then holds the focus, and Enter takes it. Notes what the keys
    // left undone.
    void typedAttempt(const char* typedPassword) {
        // Faults are collected as text rather than asserted on the spot, so the test can compare
        // the list with an empty one and its failure names the key that did not work. Nothing is
        // added to seen_ here.
        script_.add([this, typedPassword](wxDialog* dialog) {
            LoginWindow window(dialog);
            ASSERT_TRUE(window.complete());
            if (const std::string fault = tavelon::test::typeKey(*dialog, WXK_RETURN);
                !fault.empty())
                keyFaults_.push_back("login name: " + fault);
            // The key travels through the X server, so its effect has to be waited for.
            // IsShownOnScreen also requires the parents to be shown, which IsShown on the button
            // alone would not.
            if (!tavelon::test::waitFor([&] { return window.ok->IsShownOnScreen(); }, 10000))
                keyFaults_.push_back("Enter did not take the login name");
            // Without a password yet the field stays hidden and there is nothing to type.
            if (window.password->IsShown()) {
                // The simulator types into whichever control has the focus, so the text arriving
                // in the field proves that Enter moved the focus there. Waiting for the full text
                // keeps the next Enter from overtaking the last letters.
                wxUIActionSimulator().Text(typedPassword);
                tavelon::test::waitFor([&] { return window.password->GetValue() == typedPassword; },
                                       10000);
            }
            if (const std::string fault =
                    tavelon::test::keyClosingFault(*dialog, WXK_RETURN, "Enter");
                !fault.empty())
                keyFaults_.push_back("password: " + fault);
            // If Enter left the window open, it is ended here so that login_dialog can go on and
            // the test fails with a message instead of hanging.
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
    }
    // The empty Seen keeps seen_ in step with the windows: after attempt, closeWindow, attempt,
    // the third window is still seen_[2].
    void closeWindow() {
        script_.add([this](wxDialog* dialog) {
            seen_.push_back({});
            dialog->Close();
        });
    }

    Strings rows(const std::string& table) { return tableLines(table); }
    // The text "(none)" tells a missing user from one whose stored password is empty.
    std::string storedPassword(const std::string& login) {
        auto rs =
            db().query("SELECT \"Password\" FROM \"USERS\" WHERE \"Login\" = '" + login + "'");
        return rs.rowCount() ? rs.at(0, 0).toString() : "(none)";
    }
    int incorrectBoxes() const {
        return static_cast<int>(
            std::count(script_.boxes.begin(), script_.boxes.end(), wxString(incorrect)));
    }

    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
    tavelon::test::ModalScript script_;
    std::vector<Seen> seen_;
    Strings keyFaults_;
    // login_dialog is given no length, so both buffers take their size from the library's own
    // constant.
    char name_[loginBufferSize] = {};
    char password_[loginBufferSize] = {};
    // Set by the test that drops USERS, so that TearDown() knows to create the table again.
    bool dropped_ = false;
};

TEST_F(LoginInHost, FirstStartMakesTheAdministratorAndWarnsAboutThePassword) {
    start();
    attempt(nullptr, "");
    EXPECT_EQ(login(), 1);
    stop();

    ASSERT_EQ(seen_.size(), 1u);
    const Seen& s = seen_[0];
    EXPECT_EQ(s.title, "Welcome");
    EXPECT_EQ(s.logins, Strings{"Administrator"});
    EXPECT_EQ(s.loginAtStart, "Administrator");
    EXPECT_TRUE(s.loginStepAtStart);
    EXPECT_FALSE(s.passwordStepAtStart);
    EXPECT_TRUE(s.passwordStep);
    EXPECT_FALSE(s.passwordField);
    EXPECT_EQ(s.prompt, "Warning! You should set your password!");
    EXPECT_TRUE(s.redPrompt);
    // The password warning is part of the login window, so no message box may accompany it.
    EXPECT_TRUE(script_.boxes.empty());
    EXPECT_FALSE(script_.timedOut);
    EXPECT_STREQ(name_, "Administrator");
    EXPECT_STREQ(password_, "");

    // The columns are login, first name, last name and password, so the empty places mean no first
    // name and no password.
    EXPECT_EQ(rows("USERS"), Strings{"Administrator||System administrator|"});
    EXPECT_EQ(rows("GROUPS"), Strings{"Administrators|System administrators"});
    EXPECT_EQ(rows("GROUP_MEMBERS"), Strings{"Administrators|User|Administrator"});
    // The right is granted to the group, and the administrator has it only through the membership
    // row above.
    EXPECT_EQ(rows("PERMISSIONS"), Strings{"Administrators|Group|System|Allow"});
}

TEST_F(LoginInHost, AccessIsCheckedForTheLoggedInUserOnly) {
    start();
    auto registerObject =
        bound<decltype(register_access_manager_object)>("register_access_manager_object");
    // The same name is registered twice, the second time with an empty first argument and another
    // caption. The checks below expect this to count as one object, which a single unregistration
    // removes.
    registerObject("Dialogs", "Raporty", nullptr, "Raporty");
    registerObject("", "Raporty", nullptr, "Inny podpis");
    EXPECT_EQ(access("Raporty"), 0);
    EXPECT_EQ(access("System"), 0);

    attempt(nullptr, "");
    ASSERT_EQ(login(), 1);
    // A first start stores a permission for System alone, so a yes for these two is not backed by
    // a row of their own.
    EXPECT_EQ(access("Raporty"), 1);
    EXPECT_EQ(access("Dialogs"), 1);
    EXPECT_EQ(access("Nieznany"), 0);
    bound<decltype(unregister_access_manager_object)>("unregister_access_manager_object")(
        "Raporty");
    EXPECT_EQ(access("Raporty"), 0);
    stop();
    // The export must still answer, with a refusal, after the manager and the toolkit are gone.
    EXPECT_EQ(access("System"), 0);
}

TEST_F(LoginInHost, ThreeWrongPasswordsGiveThreeMessagesAndEmptyBuffers) {
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('Users', 'InitialAdministratorPassword', "
                 "'start')");
    start();
    attempt(nullptr, "zle");
    attempt(nullptr, "gorzej");
    // The right password with a blank added must fail too: passwords are compared without
    // trimming.
    attempt(nullptr, "start ");
    EXPECT_EQ(login(), 0);
    EXPECT_EQ(incorrectBoxes(), 3);
    ASSERT_EQ(seen_.size(), 3u);
    // A wrong password leads to a new window that starts again at the login step, not back to the
    // password step of the old one.
    for (const Seen& s : seen_) {
        EXPECT_TRUE(s.loginStepAtStart);
        EXPECT_TRUE(s.passwordField);
        EXPECT_EQ(s.prompt, "Please enter your password:");
    }
    EXPECT_STREQ(name_, "");
    EXPECT_STREQ(password_, "");
    EXPECT_EQ(access("System"), 0);
    const std::string stored = storedPassword("Administrator");
    // rfind with position 0 can match only at the beginning, giving 0 for a hash and npos
    // otherwise. The initial password is thus stored hashed although nobody has logged in.
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
    stop();
}

TEST_F(LoginInHost, ARightPasswordAtTheThirdAttempt) {
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('Users', 'InitialAdministratorPassword', "
                 "'start')");
    start();
    attempt(nullptr, "zle");
    attempt(nullptr, "gorzej");
    attempt(nullptr, "start");
    EXPECT_EQ(login(), 1);
    EXPECT_EQ(incorrectBoxes(), 2);
    EXPECT_STREQ(name_, "Administrator");
    // The caller gets back the password as typed, not the hash that is stored.
    EXPECT_STREQ(password_, "start");
    stop();
}

// The whole login at the keyboard, keys typed through the X server into the active window.
TEST_F(LoginInHost, EnterTakesTheLoginNameThenThePassword) {
    db().execute("INSERT INTO \"_SETTINGS\" VALUES ('Users', 'InitialAdministratorPassword', "
                 "'start')");
    start();
    typedAttempt("start");
    EXPECT_EQ(login(), 1);
    EXPECT_EQ(keyFaults_, Strings{});
    EXPECT_STREQ(name_, "Administrator");
    EXPECT_STREQ(password_, "start");
    stop();
}

// The first start at the keyboard: no password to type under the warning, Enter goes on.
TEST_F(LoginInHost, EnterPassesTheWarningOfTheFirstStart) {
    start();
    typedAttempt("");
    EXPECT_EQ(login(), 1);
    EXPECT_EQ(keyFaults_, Strings{});
    EXPECT_STREQ(name_, "Administrator");
    stop();
}

TEST_F(LoginInHost, ClosingAtTheSecondAttemptEndsAtOnce) {
    db().execute("INSERT INTO \"USERS\" VALUES ('anna', 'Anna', 'Nowak', 'tajne')");
    start();
    attempt("anna", "zle");
    closeWindow();
    // Must never run: it holds the right password, so if closing the second window did not end the
    // login, the result would be 1 and the window count 3.
    attempt("anna", "tajne");
    EXPECT_EQ(login(), 0);
    EXPECT_EQ(incorrectBoxes(), 1);
    EXPECT_EQ(script_.windows, 2);
    EXPECT_STREQ(name_, "");
    EXPECT_STREQ(password_, "");
    stop();
}

TEST_F(LoginInHost, ALoginTypedWithATrailingBlankIsRefused) {
    db().execute("INSERT INTO \"USERS\" VALUES ('anna', 'Anna', 'Nowak', 'tajne')");
    start();
    attempt("anna ", "tajne");
    // The refused attempt brings up another window, which needs a step of its own to end the
    // login.
    closeWindow();
    EXPECT_EQ(login(), 0);
    EXPECT_EQ(incorrectBoxes(), 1);
    ASSERT_GE(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].logins, Strings{"anna"});
    EXPECT_EQ(seen_[0].loginAtStart, "anna");
    stop();
}

TEST_F(LoginInHost, APlainTextPasswordIsStoredHashedAfterTheLoginOnly) {
    db().execute("INSERT INTO \"USERS\" VALUES ('anna', 'Anna', 'Nowak', 'tajne'), "
                 "('piotr', 'Piotr', 'Lis', 'inne')");
    start();
    attempt("anna", "zle");
    closeWindow();
    EXPECT_EQ(login(), 0);
    // A failed login must leave the plain text as it was; the hash is written only once the
    // password has proved right.
    EXPECT_EQ(storedPassword("anna"), "tajne");

    attempt("anna", "tajne");
    EXPECT_EQ(login(), 1);
    EXPECT_STREQ(name_, "anna");
    EXPECT_STREQ(password_, "tajne");
    const std::string stored = storedPassword("anna");
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
    EXPECT_EQ(storedPassword("piotr"), "inne");
    // A new procedure offers two logins and chooses none.
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[2].logins, (Strings{"anna", "piotr"}));
    EXPECT_EQ(seen_[2].loginAtStart, "");
    stop();
}

// A user table that cannot be read is no first start: nothing is made and nobody logs in.
TEST_F(LoginInHost, AnUnreadableUserTableMakesNothing) {
    db().execute("DROP TABLE \"USERS\"");
    // Set after the DROP has been issued, so TearDown() recreates only a table that was dropped.
    dropped_ = true;
    start();
    // On a real first start this very attempt succeeds, so its refusal shows that no administrator
    // was made in memory either.
    attempt("Administrator", "");
    attempt("Administrator", "");
    attempt("Administrator", "");
    EXPECT_EQ(login(), 0);
    EXPECT_EQ(incorrectBoxes(), 3);
    EXPECT_TRUE(rows("GROUPS").empty());
    EXPECT_TRUE(rows("GROUP_MEMBERS").empty());
    EXPECT_TRUE(rows("PERMISSIONS").empty());
    EXPECT_STREQ(name_, "");
    stop();
}

TEST_F(LoginInHost, OneUserManagerAndNoAccessWithoutIt) {
    EXPECT_EQ(access("System"), 0);
    start();
    // The second call must not add a manager: the single delete below is enough to end access.
    bound<decltype(create_user_manager)>("create_user_manager")();
    attempt(nullptr, "");
    EXPECT_EQ(login(), 1);
    EXPECT_EQ(rows("USERS").size(), 1u);
    EXPECT_EQ(access("System"), 1);
    bound<decltype(delete_user_manager)>("delete_user_manager")();
    EXPECT_EQ(access("System"), 0);
    // Without a manager no window is scripted or expected, yet the old text in both buffers still
    // has to be cleared.
    EXPECT_EQ(login(), 0);
    EXPECT_STREQ(name_, "");
    EXPECT_STREQ(password_, "");
    // close_wx deletes a user manager the host left behind.
    bound<decltype(create_user_manager)>("create_user_manager")();
    bound<decltype(close_wx)>("close_wx")();
}

} // namespace
