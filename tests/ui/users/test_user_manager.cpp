// The user manager over a store without storage and a scripted login window: the login
// procedure, the administrator of a first start, the stored password's upgrade and the access
// checks.
#include "recording_store.h"

#include "platform/prompter.h"
#include "tavelon/test/window_controls.h"
#include "ui/users/password_hash.h"
#include "ui/users/user_manager.h"
#include "ui/windows/window_helpers.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using tavelon::platform::MessageKind;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::ui::LoginForm;
using tavelon::ui::UserManager;
using tavelon::ui::test::names;
using tavelon::ui::test::RecordingStore;
using Strings = std::vector<std::string>;

// A store whose load brings the given users (login, stored password), each checked as the SQL
// store checks them.
class UsersStore : public RecordingStore {
public:
    // Each load passes these passwords to the model unchanged, so a test decides here whether a
    // user starts with a hash, plain text or an empty password.
    std::vector<std::pair<wxString, wxString>> stored;
    // Stored by another program after this one's first load.
    std::vector<std::pair<wxString, wxString>> storedLater;
    // What usersRead() answers. It is separate from the list above so that a user table that could
    // not be read can be told from one that is merely empty.
    bool read = true;
    int loads = 0;

    // The counter rises before it is compared: the first load sees 1 and brings only the users in
    // stored, the second sees 2 and adds those in storedLater. Nothing is removed first, so users
    // already in the model remain across a reload.
    void load() override {
        ++loads;
        for (const auto& [login, password] : stored)
            newUser(login, "Jan", "Kowalski", password);
        if (loads > 1)
            for (const auto& [login, password] : storedLater)
                newUser(login, "Jan", "Kowalski", password);
    }
    bool usersRead() const override { return read; }
    bool checkPassword(const wxString& login, const wxString& password) override {
        const auto* record = user(login);
        // The stored form goes first and the typed text second. An unknown login gives a null
        // record, which ends the check with false before any password is read.
        return record && tavelon::ui::verifyPassword(record->password(), password);
    }
};

// One attempt of the scripted window: what is typed, or closing it.
struct Attempt {
    wxString login;
    wxString password;
    // Last and false by default, so {"anna", "x"} is a typed attempt and {"", "", true} closes the
    // window.
    bool closed = false;
};

// The login window as a script: each run takes the next attempt, emits the login as the first
// step does and remembers what it was shown.
class ScriptedForm : public LoginForm {
public:
    // Both arguments are kept as references and must outlive the form. What one form takes from
    // the queue, or switches, is thus seen by the next form and by the test.
    ScriptedForm(std::deque<Attempt>& attempts, bool& emptyMode)
        : attempts_(attempts)
        , emptyMode_(emptyMode) {}

    // An attempt leaves the queue before its closed flag is looked at, so closing counts as a run;
    // an empty queue also reads as closing but takes nothing. The difference in queue length is
    // therefore the number of runs that had a script.
    bool execute() override {
        if (attempts_.empty())
            return false;
        current_ = attempts_.front();
        attempts_.pop_front();
        if (current_.closed)
            return false;
        // Emitted only once current_ is set. Listeners run inside this call, so a switch to the
        // empty-password mode made by one is in force before the caller can read password().
        signal_.emit(current_.login);
        return true;
    }
    wxString loginName() const override { return current_.login; }
    // The mode wins over the script: with a typed "ignored" the caller still gets an empty
    // password.
    wxString password() const override { return emptyMode_ ? wxString() : current_.password; }
    void setEmptyPasswordMode() override { emptyMode_ = true; }
    tavelon::ui::signal_1<const wxString&>& loginNameSignal() override { return signal_; }

private:
    std::deque<Attempt>& attempts_;
    bool& emptyMode_;
    Attempt current_;
    tavelon::ui::signal_1<const wxString&> signal_;
};

// Member order matters here: manager_ is declared last and so destroyed first, while the queue,
// the flag and the prompter that its callbacks and messages use still exist.
class UserManagerTest : public ::testing::Test {
protected:
    UserManagerTest()
        : prompterInstalled_(prompter_) {}

    // Ownership of the store goes to the manager, so the plain pointer is taken before the move.
    // It is valid until manager_ is reset or make() is called again; on such a second call the new
    // manager is built while the old one still lives.
    UserManager& make(std::vector<std::pair<wxString, wxString>> users = {}) {
        auto store = std::make_unique<UsersStore>();
        store->stored = std::move(users);
        store_ = store.get();
        manager_ = std::make_unique<UserManager>(std::move(store));
        // The factory refers to the fixture and overwrites what was shown before, so the tests see
        // the parent and logins of the latest form only.
        manager_->setLoginFormFactory([this](wxWindow* parent, const wxArrayString& logins) {
            shownParent_ = parent;
            shownLogins_ = names(logins);
            return std::make_unique<ScriptedForm>(attempts_, emptyMode_);
        });
        return *manager_;
    }

    // Counts every recorded message, after checking that it is the login error. A message of
    // another kind or text fails the test and still counts, so a result of 0 means that nothing
    // was shown at all.
    int errorMessages() const {
        int count = 0;
        for (const auto& call : prompter_.calls()) {
            EXPECT_EQ(call.kind, MessageKind::Error);
            EXPECT_EQ(call.text, "Incorrect user name or password");
            ++count;
        }
        return count;
    }

    static wxString hashOf(const char* password) { return *tavelon::ui::hashPassword(password); }

    RecordingPrompter prompter_;
    ScopedPrompter prompterInstalled_;
    std::deque<Attempt> attempts_;
    Strings shownLogins_;
    wxWindow* shownParent_ = nullptr;
    bool emptyMode_ = false;
    UsersStore* store_ = nullptr;
    std::unique_ptr<UserManager> manager_;
};

TEST_F(UserManagerTest, RegistersSystemAndDialogsAndIsTheGlobalOne) {
    UserManager& manager = make();
    EXPECT_EQ(UserManager::get(), &manager);
    ASSERT_NE(store_->rootObject(), nullptr);
    EXPECT_EQ(store_->rootObject()->name(), "System");
    ASSERT_NE(store_->accessObject("Dialogs"), nullptr);
    EXPECT_EQ(store_->accessObject("Dialogs")->parent(), store_->rootObject());

    {
        UserManager second(std::make_unique<UsersStore>());
        EXPECT_EQ(UserManager::get(), &manager);
    }
    EXPECT_EQ(UserManager::get(), &manager);
    manager_.reset();
    EXPECT_EQ(UserManager::get(), nullptr);
}

TEST_F(UserManagerTest, FirstStartMakesTheAdministratorWhoLogsInWithoutPassword) {
    UserManager& manager = make();
    // The administrator is made with an empty password, so the form is switched to the
    // empty-password mode and the typed word never reaches the check.
    attempts_ = {{"Administrator", "ignored"}};
    wxString loggedIn;
    struct Listener {
        wxString* seen;
        void onLogin(const wxString& login) { *seen = login; }
    } listener{&loggedIn};
    manager.userLoggedIn.connect(&listener, &Listener::onLogin);

    EXPECT_TRUE(manager.loginDialog());
    // The notes in brackets are the model's state at each call: the storage is asked first and the
    // model changed afterwards, so a refusal can stop the step with the model untouched.
    EXPECT_EQ(store_->calls, (Strings{"storeAddUser Administrator (not in model)",
                                      "storeAddGroup Administrators (not in model)",
                                      "storeAddUserToGroup Administrator in Administrators "
                                      "(not linked)",
                                      "storeGroupPermission Administrators System=Allow (model "
                                      "-)"}));
    EXPECT_EQ(shownLogins_, Strings{"Administrator"});
    EXPECT_TRUE(emptyMode_);
    EXPECT_EQ(errorMessages(), 0);
    EXPECT_EQ(manager.userName(), "Administrator");
    EXPECT_EQ(manager.userPassword(), "");
    EXPECT_EQ(loggedIn, "Administrator");
    const auto* admin = store_->user("Administrator");
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(admin->firstName(), "");
    EXPECT_EQ(admin->lastName(), "System administrator");
    EXPECT_EQ(admin->password(), "");
    EXPECT_EQ(names(admin->groups()), Strings{"Administrators"});
    // Allow was given on System only; Dialogs gets it as a child of System, and the user gets it
    // through the group.
    EXPECT_TRUE(manager.checkAccess("Dialogs"));
}

TEST_F(UserManagerTest, TheStartingPasswordOfTheAdministratorIsStoredHashed) {
    UserManager& manager = make();
    manager.setInitialAdministratorPassword("start");
    attempts_ = {{"Administrator", "start"}};
    EXPECT_TRUE(manager.loginDialog());
    EXPECT_FALSE(emptyMode_);
    const wxString stored = store_->user("Administrator")->password();
    EXPECT_TRUE(stored.StartsWith("$argon2id$")) << stored;
    // The manager keeps the text as typed, while the record holds only its hash.
    EXPECT_EQ(manager.userPassword(), "start");
}

// Any refused step leaves the model without the administrator, and nobody logs in.
TEST_F(UserManagerTest, ARefusedAdministratorStepLeavesNothing) {
    for (const char* step :
         {"storeAddUser", "storeAddGroup", "storeAddUserToGroup", "storeGroupPermission"}) {
        SCOPED_TRACE(step);
        UserManager& manager = make();
        store_->failing = {step};
        attempts_ = {{"Administrator", ""}, {"Administrator", ""}, {"Administrator", ""}};
        EXPECT_FALSE(manager.loginDialog());
        EXPECT_EQ(store_->user("Administrator"), nullptr);
        EXPECT_EQ(store_->group("Administrators"), nullptr);
        EXPECT_TRUE(store_->loginList().empty());
        EXPECT_EQ(errorMessages(), 3);
        // The prompter outlives the manager of one pass; without this the second pass would count
        // 6 messages instead of 3.
        prompter_.clear();
    }
}

// Two first starts at once: the other one stored the administrator, this one's store is
// refused, and the users it reads again let the administrator log in here as well.
TEST_F(UserManagerTest, AnAdministratorStoredByAnotherFirstStartLogsIn) {
    // The first load finds no users, the refused storeAddUser leads to a second load, and that one
    // brings the administrator with an empty password, which the first attempt then matches.
    UserManager& manager = make();
    store_->failing = {"storeAddUser"};
    store_->storedLater = {{"Administrator", ""}};
    attempts_ = {{"Administrator", ""}};
    EXPECT_TRUE(manager.loginDialog());
    EXPECT_EQ(store_->loads, 2);
    EXPECT_EQ(shownLogins_, Strings{"Administrator"});
    EXPECT_EQ(errorMessages(), 0);
    EXPECT_EQ(manager.userName(), "Administrator");
}

TEST_F(UserManagerTest, AnUnreadUserTableMakesNoAdministrator) {
    UserManager& manager = make();
    // An empty list that was not really read is no proof of a first start: nothing is stored, no
    // second load follows, and the attempts meet no user.
    store_->read = false;
    attempts_ = {{"Administrator", ""}, {"Administrator", ""}, {"Administrator", ""}};
    EXPECT_FALSE(manager.loginDialog());
    EXPECT_TRUE(store_->calls.empty());
    EXPECT_EQ(store_->loads, 1);
    EXPECT_EQ(manager.userName(), "");
}

struct AttemptsCase {
    const char* name;
    std::vector<Attempt> attempts;
    bool loggedIn;
    int messages;
    int runs;
};

class LoginAttempts : public UserManagerTest, public ::testing::WithParamInterface<AttemptsCase> {};

TEST_P(LoginAttempts, AtMostThreeEachRefusalReportedOnce) {
    const AttemptsCase& c = GetParam();
    UserManager& manager = make({{"anna", hashOf("tajne")}, {"piotr", hashOf("inne")}});
    attempts_.assign(c.attempts.begin(), c.attempts.end());
    const std::size_t given = attempts_.size();
    EXPECT_EQ(manager.loginDialog(), c.loggedIn);
    EXPECT_EQ(errorMessages(), c.messages);
    // ThreeWrong gives four attempts and leaves one, so 4 - 1 = 3 runs: the correct password in
    // fourth place is never asked for.
    EXPECT_EQ(static_cast<int>(given - attempts_.size()), c.runs);
    EXPECT_EQ(manager.userName(), c.loggedIn ? "anna" : "");
    EXPECT_EQ(manager.userPassword(), c.loggedIn ? "tajne" : "");
    EXPECT_EQ(store_->loads, 1);
    EXPECT_EQ(store_->user("Administrator"), nullptr);
}

// An unknown login is refused with the same message as a wrong password: RightAtTheThird has one
// of each, hence 2 messages. Closing is not a refusal, so ClosedAtTheSecond has 1 message over 2
// runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginAttempts,
    ::testing::Values(
        AttemptsCase{"RightAtOnce", {{"anna", "tajne"}}, true, 0, 1},
        AttemptsCase{"ThreeWrong",
                     {{"anna", "x"}, {"anna", "y"}, {"anna", "z"}, {"anna", "tajne"}},
                     false,
                     3,
                     3},
        AttemptsCase{
            "RightAtTheThird", {{"anna", "x"}, {"nikt", "tajne"}, {"anna", "tajne"}}, true, 2, 3},
        AttemptsCase{
            "ClosedAtTheSecond", {{"anna", "x"}, {"", "", true}, {"anna", "tajne"}}, false, 1, 2},
        AttemptsCase{"ClosedAtOnce", {{"", "", true}, {"anna", "tajne"}}, false, 0, 1},
        AttemptsCase{"TrailingBlankIsAnotherLogin",
                     {{"anna ", "tajne"}, {"anna ", "tajne"}, {"anna ", "tajne"}},
                     false,
                     3,
                     3}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed procedure after a successful one hands nothing of the earlier session out.
TEST_F(UserManagerTest, LogoutForgetsUserAndPasswordAfterTellingTheListeners) {
    UserManager& manager = make({{"anna", hashOf("tajne")}});
    ASSERT_TRUE(manager.login("anna", "tajne"));
    struct Listener {
        UserManager* manager;
        wxString seen;
        // Reading the name inside the signal shows that the listeners are told before the session
        // is cleared.
        void onLogout() { seen = manager->userName(); }
    } listener{&manager, {}};
    manager.beforeLogout.connect(&listener, &Listener::onLogout);

    attempts_ = {{"anna", "x"}, {"", "", true}};
    EXPECT_FALSE(manager.loginDialog());
    EXPECT_EQ(listener.seen, "anna");
    EXPECT_EQ(manager.userName(), "");
    EXPECT_EQ(manager.userPassword(), "");
}

TEST_F(UserManagerTest, APlainTextPasswordIsHashedAfterASuccessfulLoginOnly) {
    UserManager& manager = make({{"anna", "tajne"}});
    EXPECT_FALSE(manager.login("anna", "zle"));
    EXPECT_EQ(store_->user("anna")->password(), "tajne");
    EXPECT_TRUE(store_->calls.empty());

    EXPECT_TRUE(manager.login("anna", "tajne"));
    const wxString stored = store_->user("anna")->password();
    EXPECT_TRUE(stored.StartsWith("$argon2id$")) << stored;
    ASSERT_EQ(store_->calls.size(), 1u);
    // Only the beginning is compared, because the salt makes each hash different.
    EXPECT_TRUE(store_->calls[0].starts_with("storeModifyUser anna Jan Kowalski $argon2id$"));
    // The upgraded form still admits the user, and needs no second upgrade.
    EXPECT_TRUE(manager.login("anna", "tajne"));
    EXPECT_EQ(store_->calls.size(), 1u);
}

TEST_F(UserManagerTest, AFailedUpgradeLeavesTheLoginStanding) {
    UserManager& manager = make({{"anna", "tajne"}});
    // When the storage refuses the hash, the model keeps the plain text too, so the record still
    // agrees with what is stored.
    store_->failing = {"storeModifyUser"};
    EXPECT_TRUE(manager.login("anna", "tajne"));
    EXPECT_EQ(manager.userName(), "anna");
    EXPECT_EQ(store_->user("anna")->password(), "tajne");
}

TEST_F(UserManagerTest, AccessFailsClosed) {
    UserManager& manager = make({{"anna", hashOf("tajne")}});
    EXPECT_FALSE(manager.login("anna", "zle"));
    manager.registerAccessManagerObject("Dialogs", "Raporty", -1, "Raporty ogólne");
    EXPECT_EQ(store_->accessObject("Raporty")->caption(), wxString::FromUTF8("Raporty ogólne"));
    ASSERT_TRUE(manager.addGroup("Księgowi", ""));
    // Given on Dialogs alone: Raporty below it inherits the right, System above it does not, and
    // Nieznany is not registered at all, so it is denied.
    ASSERT_TRUE(manager.addRight("Księgowi", "", "Dialogs", true));
    auto* anna = store_->user("anna");
    store_->addUserToGroup(*anna, *store_->group("Księgowi"));

    EXPECT_FALSE(manager.checkAccess("Raporty"));
    ASSERT_TRUE(manager.login("anna", "tajne"));
    EXPECT_TRUE(manager.checkAccess("Raporty"));
    EXPECT_FALSE(manager.checkAccess("System"));
    EXPECT_FALSE(manager.checkAccess("Nieznany"));
    manager.logout();
    EXPECT_FALSE(manager.checkAccess("Raporty"));
}

TEST_F(UserManagerTest, AddUserStoresTheHashOfTheTypedPassword) {
    UserManager& manager = make();
    ASSERT_TRUE(manager.addUser("ewa", "Ewa", "Nowak", "haslo"));
    const wxString stored = store_->user("ewa")->password();
    EXPECT_TRUE(tavelon::ui::verifyPassword(stored, "haslo"));
    // verifyPassword also accepts a password stored as plain text, so the check above would pass
    // without hashing; this one rules that out.
    EXPECT_NE(stored, "haslo");
    ASSERT_TRUE(manager.addUser("bez", "", "", ""));
    // An empty password stays empty instead of becoming a hash, which is how the login can
    // recognise a user without one.
    EXPECT_EQ(store_->user("bez")->password(), "");
}

// With an authentication store, the user must exist here and the password is checked there; the
// first step never switches to the empty-password mode.
TEST_F(UserManagerTest, AnAuthenticationStoreChecksThePassword) {
    // The two stores disagree on purpose: anna's empty password in the data store must not admit
    // her, and obcy, known only to the authentication store, must be refused.
    auto data = std::make_unique<UsersStore>();
    data->stored = {{"anna", ""}};
    auto auth = std::make_unique<UsersStore>();
    auth->stored = {{"anna", "zdalne"}, {"obcy", "zdalne"}};
    UsersStore* authStore = auth.get();
    UserManager manager(std::move(data), std::move(auth));
    EXPECT_FALSE(manager.login("anna", ""));
    EXPECT_FALSE(manager.login("obcy", "zdalne"));
    EXPECT_TRUE(manager.login("anna", "zdalne"));
    EXPECT_EQ(authStore->loads, 1);
    bool emptyMode = false;
    std::deque<Attempt> attempts;
    ScriptedForm form(attempts, emptyMode);
    // The data store holds an empty password for anna, which alone would call for the mode.
    manager.loginNameEntered(&form, "anna");
    EXPECT_FALSE(emptyMode);
}

// Both administration dialogs run over the manager's stores with the parent set; only the
// user-manager mode loads the authentication store, once, and neither loads the data store.
TEST_F(UserManagerTest, TheAdministrationDialogsRunInTheirModes) {
    auto data = std::make_unique<UsersStore>();
    UsersStore* dataStore = data.get();
    auto auth = std::make_unique<UsersStore>();
    UsersStore* authStore = auth.get();
    UserManager manager(std::move(data), std::move(auth));
    Strings runs;
    // No runner is set yet: the call adds no run, and the count of 0 checked below shows that it
    // does not load the authentication store either.
    manager.userManagerDialog();
    manager.setAdministrationDialogRunner([&](wxWindow* parent,
                                              tavelon::ui::UserManagerDataProvider& store,
                                              tavelon::ui::UserManagerDataProvider* authProvider,
                                              bool accessMode, const wxString& title) {
        runs.push_back(title.utf8_string() + (accessMode ? " access" : " users") +
                       (parent ? " parent" : "") + (&store == dataStore ? " store" : "") +
                       (authProvider == authStore ? " auth" : ""));
    });
    manager.accessManagerDialog();
    EXPECT_EQ(authStore->loads, 0);
    manager.userManagerDialog();
    manager.userManagerDialog();
    EXPECT_EQ(runs, (Strings{"Access manager access store auth", "User manager users store auth",
                             "User manager users store auth"}));
    EXPECT_EQ(authStore->loads, 1);
    EXPECT_EQ(dataStore->loads, 0);
}

// The login and the administration dialogs open over the window given as the parent while it
// lives, and over none once it is gone: a destroyed window is never handed out.
TEST_F(UserManagerTest, TheWindowsOpenOverTheParentWhileItLives) {
    UserManager& manager = make({{"anna", hashOf("tajne")}});
    wxWindow* administrationParent = nullptr;
    manager.setAdministrationDialogRunner([&](wxWindow* parent,
                                              tavelon::ui::UserManagerDataProvider&,
                                              tavelon::ui::UserManagerDataProvider*, bool,
                                              const wxString&) { administrationParent = parent; });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Ewidencja");
    manager.setParent(tavelon::ui::followWindow(frame));

    attempts_ = {{"anna", "tajne"}};
    EXPECT_TRUE(manager.loginDialog());
    EXPECT_EQ(shownParent_, frame);
    manager.userManagerDialog();
    EXPECT_EQ(administrationParent, frame);

    frame->Destroy();
    // Destroy() only schedules the deletion of a top-level window; the pending work must run
    // before the frame is really gone.
    tavelon::test::processPending();
    attempts_ = {{"anna", "tajne"}};
    EXPECT_TRUE(manager.loginDialog());
    // shownParent_ still held the frame from the first login, so null here comes from the second
    // one.
    EXPECT_EQ(shownParent_, nullptr);
    manager.accessManagerDialog();
    EXPECT_EQ(administrationParent, nullptr);
}

// Pictures given to the manager show the two objects it registers itself.
TEST_F(UserManagerTest, GivenPicturesShowSystemAndDialogs) {
    struct NamedPictures : tavelon::ui::ObjectPictures {
        Strings* files;
        explicit NamedPictures(Strings* seen)
            : files(seen) {}
        int count() const override { return static_cast<int>(files->size()); }
        int addFile(const wxString& name) override {
            files->push_back(name.utf8_string());
            // The index of the file just added: 0 for the first, 1 for the second.
            return count() - 1;
        }
    };
    Strings files;
    auto store = std::make_unique<UsersStore>();
    UsersStore* held = store.get();
    UserManager manager(std::move(store), nullptr, std::make_unique<NamedPictures>(&files));
    EXPECT_EQ(files, (Strings{"database_16.png", "table_16.png"}));
    EXPECT_NE(held->pictures(), nullptr);
    EXPECT_EQ(held->accessObject("System")->imageIndex(), 0);
    EXPECT_EQ(held->accessObject("Dialogs")->imageIndex(), 1);
    // Only indexes 0 and 1 exist, so 5 is out of range and is recorded as -1.
    manager.registerAccessManagerObject("Dialogs", "Raporty", 5, "Raporty");
    EXPECT_EQ(held->accessObject("Raporty")->imageIndex(), -1);
}

} // namespace
