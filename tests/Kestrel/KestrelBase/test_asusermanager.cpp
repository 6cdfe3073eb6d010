// The user manager and the access manager bridge, with fake library functions in place of
// the dialog library's login and rights functions.

#include "Kestrel/KestrelBase/ASUserManager.h"
#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/texception.h"
#include "log_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::LogMark;
using tavelon::test::readFile;

namespace {

using Journal = std::vector<std::string>;

// What the fake library functions saw and answer; one per test.
struct FakeLibrary {
    // The fake functions and the observers write into this one list, so their order relative to
    // each other can be compared.
    Journal journal;
    std::string name = "jan";
    std::string password = "tajne-hasło-7";
    // What the fake login returns; zero stands for a refused login.
    int result = 1;
    // Starts true and is only ever lowered, so one dirty buffer in any login of the test is
    // remembered.
    bool buffersWereZero = true;
    // The object names fakeCheck grants. Left empty, it refuses everything.
    std::set<std::string> allowed;
    std::vector<const wxBitmap*> bitmaps;
};

// The fakes are plain functions without a context argument, so they reach the state of the running
// test through this pointer. It is null outside a test of the fixture, and calling a fake then
// would crash.
FakeLibrary* library = nullptr;

// Looks at the buffers before writing to them, and notes which user the manager reports while the
// library is asking. A refused login leaves both buffers untouched.
int fakeLogin(char* userName, char* password) {
    for (std::size_t i = 0; i < TASUserManager::loginBufferSize; ++i)
        if (userName[i] != 0 || password[i] != 0)
            library->buffersWereZero = false;
    const TASUserManager* users = UserManager.target();
    library->journal.push_back("login while user=" + (users ? users->UserName() : "?"));
    if (library->result != 0) {
        // The extra byte copies the terminating zero, so a name of 1023 bytes fills 1024. A longer
        // text set by a test must still fit loginBufferSize, as nothing here checks it.
        std::memcpy(userName, library->name.c_str(), library->name.size() + 1);
        std::memcpy(password, library->password.c_str(), library->password.size() + 1);
    }
    return library->result;
}

// Writes the whole buffer without a terminating zero.
int unterminatedLogin(char* userName, char* password) {
    // Only the name lacks its zero; the password is well formed and the result reports success.
    // The refusal can therefore come only from the check of the name's text.
    std::memset(userName, 'a', TASUserManager::loginBufferSize);
    std::strcpy(password, "x");
    return 1;
}

// Writes a null bitmap as "no bitmap", so the journal shows whether a picture crossed to the
// library. The three texts must not be null, as they are appended to a string.
void fakeRegister(const char* group, const char* name, const wxBitmap* bitmap,
                  const char* caption) {
    library->journal.push_back(std::string("register ") + group + " / " + name + " / " +
                               (bitmap ? "bitmap" : "no bitmap") + " / " + caption);
    library->bitmaps.push_back(bitmap);
}

void fakeUnregister(const char* name) {
    library->journal.push_back(std::string("unregister ") + name);
}

int fakeCheck(const char* name) {
    library->journal.push_back(std::string("check ") + name);
    return library->allowed.count(name) ? 1 : 0;
}

// Writes the events it gets into the library's journal.
struct Observer {
    // Put before each entry, so that two observers can share the journal and still be told apart.
    std::string name;
    // Reads the user at the moment of the call, which shows whether the old one is still known
    // when the event arrives.
    void beforeLogout() {
        const TASUserManager* users = UserManager.target();
        library->journal.push_back(
            name + ": BeforeLogout while user=" + (users ? users->UserName() : "?"));
    }
    void afterLogin() { library->journal.push_back(name + ": AfterLogin"); }
    // Notes only whether a password is present at this point, not the password itself.
    void loggedIn(std::string user) {
        library->journal.push_back(name + ": userLoggedIn " + user + " password set=" +
                                   (UserManager.target()->UserPassword().empty() ? "no" : "yes"));
    }
    void accessChanged() { library->journal.push_back(name + ": accessChanged"); }
};

// Each test gets a fixture object of its own and so a fresh fake library. The objects local to a
// test body are destroyed before TearDown, so they can still call the fakes while they go.
class UsersAndRightsTest : public ::testing::Test {
protected:
    void SetUp() override { library = &fake_; }
    void TearDown() override { library = nullptr; }

    // Swapping empties the journal, so each check sees only what happened since the last one. Some
    // tests call it just to throw away the entries of a login they are not interested in.
    Journal takeJournal() {
        Journal out;
        out.swap(fake_.journal);
        return out;
    }

    FakeLibrary fake_;
};

TEST_F(UsersAndRightsTest, LoginSignalsAndBroadcastsInTheirOrder) {
    // Start-up order: the access manager first, then the user manager.
    IAccessManager access(nullptr, fakeRegister, fakeUnregister, fakeCheck);
    Observer observer{"okno"};
    access.accessChanged.connect(&observer, &Observer::accessChanged);
    // The global link takes handlers by event name before any user manager exists; the one made
    // below then sends its events through it.
    UserManager.connect("BeforeLogout", &observer, &Observer::beforeLogout);
    UserManager.connect("AfterLogin", &observer, &Observer::afterLogin);
    TASUserManager users(nullptr);
    EXPECT_EQ(UserManager.target(), &users);
    // This signal belongs to the manager itself, so it can be connected only once the manager is
    // made.
    users.userLoggedIn.connect(&observer, &Observer::loggedIn);
    EXPECT_EQ(users.UserName(), "");

    LogMark log;
    EXPECT_TRUE(users.LoginDialog(fakeLogin));
    // The first login also sends BeforeLogout, with an empty user. Name and password are already
    // stored when userLoggedIn fires. The access manager connected its own AfterLogin handler when
    // it was made, before the observer did, so accessChanged comes ahead of the observer's
    // AfterLogin.
    EXPECT_EQ(takeJournal(), (Journal{"okno: BeforeLogout while user=", "login while user=",
                                      "okno: userLoggedIn jan password set=yes",
                                      "okno: accessChanged", "okno: AfterLogin"}));
    EXPECT_TRUE(fake_.buffersWereZero);
    EXPECT_EQ(users.UserName(), "jan");
    EXPECT_EQ(users.UserPassword(), "tajne-hasło-7");
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"Emitting signal TASUserManager::userLoggedIn",
                                        "Finished emitting signal TASUserManager::userLoggedIn",
                                        "AfterLogin handler",
                                        "Emitting signal IAccessManager::accessChanged",
                                        "Finished emitting signal IAccessManager::accessChanged"}));

    // A second login: the old user is still there while "BeforeLogout" runs, gone while the
    // library asks, then the new one.
    fake_.name = "anna";
    EXPECT_TRUE(users.LoginDialog(fakeLogin));
    EXPECT_EQ(takeJournal(), (Journal{"okno: BeforeLogout while user=jan", "login while user=",
                                      "okno: userLoggedIn anna password set=yes",
                                      "okno: accessChanged", "okno: AfterLogin"}));

    // A failed login leaves nobody, and tells nobody of a login.
    fake_.result = 0;
    EXPECT_FALSE(users.LoginDialog(fakeLogin));
    EXPECT_EQ(takeJournal(), (Journal{"okno: BeforeLogout while user=anna", "login while user="}));
    EXPECT_EQ(users.UserName(), "");
    EXPECT_EQ(users.UserPassword(), "");

    // The password never reaches the log.
    EXPECT_EQ(readFile(Logger::global().path()).find("tajne-hasło-7"), std::string::npos);

    // The global link outlives this test. Without disconnecting, it would keep handlers pointing
    // to a destroyed observer and call them at the next login.
    UserManager.disconnect(&observer, &Observer::beforeLogout);
    UserManager.disconnect(&observer, &Observer::afterLogin);
}

TEST_F(UsersAndRightsTest, LogoutForgetsTheUserAfterTellingTheLinks) {
    TASUserManager users(nullptr);
    Observer observer{"okno"};
    UserManager.connect("BeforeLogout", &observer, &Observer::beforeLogout);
    ASSERT_TRUE(users.LoginDialog(fakeLogin));
    // Drops the BeforeLogout and login entries of the login, so the check below sees the logout
    // alone.
    takeJournal();
    users.Logout();
    EXPECT_EQ(takeJournal(), Journal{"okno: BeforeLogout while user=jan"});
    EXPECT_EQ(users.UserName(), "");
    EXPECT_EQ(users.UserPassword(), "");
    UserManager.disconnect(&observer, &Observer::beforeLogout);
}

TEST_F(UsersAndRightsTest, TextsUpToTheirBufferAreKeptWholeAndLongerOnesRefused) {
    TASUserManager users(nullptr);
    // With its terminating zero this makes 1024 bytes, the longest text the test expects to be
    // kept whole.
    fake_.name = std::string(1023, 'n');
    fake_.password = std::string(1023, 'p');
    ASSERT_TRUE(users.LoginDialog(fakeLogin));
    EXPECT_EQ(users.UserName().size(), 1023u);
    EXPECT_EQ(users.UserPassword().size(), 1023u);

    // A buffer filled to its end without a zero: no login, nobody logged in.
    LogMark log;
    // The long-named user is still logged in here, so the empty name and password afterwards show
    // that a refused login removes the previous user as well.
    EXPECT_FALSE(users.LoginDialog(unterminatedLogin));
    EXPECT_EQ(users.UserName(), "");
    EXPECT_EQ(users.UserPassword(), "");
    EXPECT_TRUE(log.saw("TASUserManager::LoginDialog: the login function wrote an unterminated "
                        "text"));
    // No function: no login either.
    EXPECT_FALSE(users.LoginDialog(nullptr));
}

TEST_F(UsersAndRightsTest, OnlyOneUserManagerAtATime) {
    // Held by a pointer so that the test can destroy it midway and watch the links let go.
    auto first = std::make_unique<TASUserManager>(nullptr);
    try {
        TASUserManager second(nullptr);
        FAIL() << "a second user manager was made";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Only one User Manager can exist.");
    }
    // The failed second manager must not have taken over the global link or cleared it.
    EXPECT_EQ(UserManager.target(), first.get());

    // An owner keeps no half-made second one either.
    TComponent owner;
    // The braces matter: with round brackets the statement would declare a reference called owner
    // and not create a manager.
    EXPECT_THROW(TASUserManager{&owner}, Exception);
    // Had the failed manager stayed in the list, its owner would hold a pointer to an object that
    // was never completed.
    EXPECT_EQ(owner.ComponentCount(), 0);

    // Going, it lets go of the global link first and tells any other link.
    ILink<TASUserManager> other;
    other.setTarget(first.get());
    first.reset();
    EXPECT_EQ(UserManager.target(), nullptr);
    EXPECT_EQ(other.target(), nullptr);
    // Once the first is gone its place is free, so making another one must not throw.
    TASUserManager again(nullptr);
    EXPECT_EQ(UserManager.target(), &again);
}

// --- Access manager ---

TEST_F(UsersAndRightsTest, RegistrationsCrossAsTheLibraryExpectsThem) {
    IAccessManager access(nullptr, fakeRegister, fakeUnregister, fakeCheck);
    EXPECT_EQ(IAccessManager::global(), &access);
    // A group crosses through the same register function as an object, with no bitmap and an empty
    // caption.
    access.registerGroup("System", "Widoki");
    access.registerObject("Widoki", "Zapis widoków", nullptr, "Zapis");
    // A bitmap object without a picture has to arrive as a null pointer, just like no bitmap at
    // all.
    TBitmap empty;
    access.registerObject("Widoki", "Usuwanie widoków", &empty, "");
    access.unregisterObject("Zapis widoków");
    EXPECT_EQ(takeJournal(), (Journal{"register System / Widoki / no bitmap / ",
                                      "register Widoki / Zapis widoków / no bitmap / Zapis",
                                      "register Widoki / Usuwanie widoków / no bitmap / ",
                                      "unregister Zapis widoków"}));

    // User buttons: the dialog is a group, each button an object named without its "&".
    TASDialog dialog(nullptr);
    dialog.UserButtons().Add()->setDisplayName("&Dodaj Przedmiot");
    // Every "&" is removed, also a doubled one, and the blanks around it stay. The name therefore
    // ends up with two blanks in a row.
    dialog.UserButtons().Add()->setDisplayName("Usuń && wróć");
    dialog.UserButtons().Add()->setDisplayName("Historia");
    access.registerUserButtons("Dialogs", "Tavelon", dialog);
    // The dialog's group is registered ahead of the button objects that are placed in it.
    EXPECT_EQ(takeJournal(),
              (Journal{"register Dialogs / Tavelon / no bitmap / ",
                       "register Tavelon / Tavelon_Dodaj Przedmiot / no bitmap / Dodaj Przedmiot",
                       "register Tavelon / Tavelon_Usuń  wróć / no bitmap / Usuń  wróć",
                       "register Tavelon / Tavelon_Historia / no bitmap / Historia"}));
    // An object name is the dialog's name, an underscore and the button's text without "&".
    // Registering and checking must build it alike, or a button would be asked for under a name
    // the library does not know.
    EXPECT_EQ(IAccessManager::userButtonObjectName("Okno", *dialog.UserButtons().Items(0)),
              "Okno_Dodaj Przedmiot");
}

TEST_F(UsersAndRightsTest, RightsFailClosed) {
    TASDialog dialog(nullptr);
    dialog.UserButtons().Add()->setDisplayName("&Dodaj");
    dialog.UserButtons().Add()->setDisplayName("&Usuń");
    // Grants the first button but not the second, so one call of applyToUserButtons shows both
    // outcomes.
    fake_.allowed = {"Tavelon_Dodaj", "Raporty"};

    // Without an access manager nothing is allowed.
    EXPECT_EQ(IAccessManager::global(), nullptr);
    EXPECT_FALSE(IAccessManager::allowed("Raporty"));

    IAccessManager access(nullptr, fakeRegister, fakeUnregister, fakeCheck);
    // Nobody logged in: refused without asking the library.
    EXPECT_FALSE(access.checkAccess("Raporty"));
    EXPECT_FALSE(IAccessManager::allowed("Raporty"));
    TASUserManager users(nullptr);
    // Now a user manager exists but nobody has logged in, which must be refused just like having
    // no user manager.
    EXPECT_FALSE(access.checkAccess("Raporty"));
    access.applyToUserButtons(dialog, "Tavelon");
    EXPECT_FALSE(dialog.UserButtons().Items(0)->Enabled());
    EXPECT_FALSE(dialog.UserButtons().Items(1)->Enabled());
    // The empty journal proves that fakeCheck was not reached by any of the refusals above.
    EXPECT_EQ(takeJournal(), Journal{});

    // Logged in: the library decides.
    ASSERT_TRUE(users.LoginDialog(fakeLogin));
    takeJournal();
    EXPECT_TRUE(access.checkAccess("Raporty"));
    EXPECT_TRUE(IAccessManager::allowed("Raporty"));
    EXPECT_FALSE(access.checkAccess("Import"));
    access.applyToUserButtons(dialog, "Tavelon");
    EXPECT_TRUE(dialog.UserButtons().Items(0)->Enabled());
    EXPECT_FALSE(dialog.UserButtons().Items(1)->Enabled());
    // "Raporty" is there twice, once from checkAccess and once from the static call, so an answer
    // is not remembered between calls.
    EXPECT_EQ(takeJournal(), (Journal{"check Raporty", "check Raporty", "check Import",
                                      "check Tavelon_Dodaj", "check Tavelon_Usuń"}));

    // After a logout, refused again.
    users.Logout();
    // The fake library would still grant this name; the refusal comes from nobody being logged in.
    EXPECT_FALSE(access.checkAccess("Raporty"));

    // A manager without a check function allows nothing; without the others it does nothing.
    ASSERT_TRUE(users.LoginDialog(fakeLogin));
    // A second manager with no functions at all. Its calls must pass over the null pointers, and
    // making it must leave the first one global.
    IAccessManager blind(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(blind.checkAccess("Raporty"));
    blind.registerGroup("System", "Widoki");
    blind.unregisterObject("Widoki");
    EXPECT_EQ(IAccessManager::global(), &access);
}

TEST_F(UsersAndRightsTest, EveryAccessManagerHearsEveryLoginUntilItGoes) {
    auto first = std::make_unique<IAccessManager>(nullptr, fakeRegister, fakeUnregister, fakeCheck);
    auto second =
        std::make_unique<IAccessManager>(nullptr, fakeRegister, fakeUnregister, fakeCheck);
    EXPECT_EQ(IAccessManager::global(), first.get());
    Observer one{"pierwszy"};
    Observer two{"drugi"};
    // Each manager has its own accessChanged signal, so the two observers show which managers
    // heard the login.
    first->accessChanged.connect(&one, &Observer::accessChanged);
    second->accessChanged.connect(&two, &Observer::accessChanged);
    TASUserManager users(nullptr);
    ASSERT_TRUE(users.LoginDialog(fakeLogin));
    // The managers answer in the order they were made. No BeforeLogout entry appears, since no
    // observer is connected to that event here.
    EXPECT_EQ(takeJournal(),
              (Journal{"login while user=", "pierwszy: accessChanged", "drugi: accessChanged"}));

    // Deleting the second removes only its own handler; the first stays global.
    second.reset();
    EXPECT_EQ(IAccessManager::global(), first.get());
    ASSERT_TRUE(users.LoginDialog(fakeLogin));
    EXPECT_EQ(takeJournal(), (Journal{"login while user=", "pierwszy: accessChanged"}));

    // Deleting the global one clears the role; a later one takes it.
    first.reset();
    EXPECT_EQ(IAccessManager::global(), nullptr);
    IAccessManager third(nullptr, fakeRegister, fakeUnregister, fakeCheck);
    EXPECT_EQ(IAccessManager::global(), &third);
    // Only the third manager's handler is left, so the two deleted ones took theirs away. As the
    // link is shared by the whole program, the count also relies on earlier tests having
    // disconnected their observers.
    EXPECT_EQ(UserManager.handlerCount(), 1u);
}

} // namespace
