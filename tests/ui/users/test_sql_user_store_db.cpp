/*
 * Runs the SQL user store against a database and checks the statements it sends, the messages it
 * returns, what it loads, and what is left after a refusal. Methods such as storeAddUser are
 * handed objects and write rows, while addUser, removeGroup and their like are also checked
 * against the model held in memory. For that reason some tests compare rows() or allRows() for the
 * tables and others modelText() for the model. Rows inserted directly through db() have to be
 * there before load(), since the model is filled from them at that point. Changes to the schema
 * are given together with the statement that reverses them.
 */
#include "model_text.h"
#include "tests/ui/core/library_database_fixture.h"
#include "tests/ui/users/user_tables_fixture.h"
#include "ui/core/database.h"
#include "ui/users/password_hash.h"
#include "ui/users/user_manager_sql_data_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using tavelon::test::LogCapture;
using tavelon::test::userTables;
using tavelon::test::utf8;
using tavelon::ui::Database;
using tavelon::ui::ProviderResult;
using tavelon::ui::pvAllow;
using tavelon::ui::pvDeny;
using tavelon::ui::pvNeutral;
using tavelon::ui::UserManagerGroup;
using tavelon::ui::UserManagerPermission;
using tavelon::ui::UserManagerSqlDataProvider;
using tavelon::ui::UserManagerUser;
using tavelon::ui::test::modelText;

using Strings = std::vector<std::string>;

// Gives the shared fixture a suite name of its own. SqlUserStoreRefusal derives from it too, so
// both suites work with the same tables and helpers.
class SqlUserStore : public tavelon::test::UserTablesTest {};

// Texts are UTF-8 literals and are converted here, but the password is taken as a wxString so that
// a finished hash can be passed in as it is. The null at the end stands where storeAdministrator
// passes the store.
std::unique_ptr<UserManagerUser> newUser(const char* login, const char* first, const char* last,
                                         const wxString& password) {
    return std::make_unique<UserManagerUser>(utf8(login), utf8(first), utf8(last), password,
                                             nullptr);
}

std::unique_ptr<UserManagerGroup> newGroup(const char* name, const char* description) {
    return std::make_unique<UserManagerGroup>(utf8(name), utf8(description), nullptr);
}

// A call of statements() is expected to give just what was sent since the call before it, so a
// check has to follow its own operation directly. Moving or dropping one would push its statements
// into the next comparison. Recording starts before the store is made, and the first list still
// holds the INSERT alone.
TEST_F(SqlUserStore, SendsTheStatementsAsWritten) {
    recordStatements();
    auto store = makeStore();

    const UserManagerUser u1("u1", "First", "Last", "", nullptr);
    EXPECT_TRUE(store->storeAddUser(u1).ok);
    EXPECT_EQ(statements(), Strings{"INSERT INTO \"USERS\" VALUES('u1', 'First', 'Last', '')"});

    // A permission is replaced, not updated: the DELETE clears the row for this name, type and
    // object, and the INSERT then writes the new value. The order matters, because the DELETE
    // would otherwise take the new row with it.
    const ProviderResult allowed =
        store->storeGroupPermission("Administrators", UserManagerPermission("System", pvAllow));
    EXPECT_TRUE(allowed.ok);
    EXPECT_EQ(allowed.message, "Permissions have been changed");
    EXPECT_EQ(statements(),
              (Strings{"DELETE FROM \"PERMISSIONS\" WHERE \"Name\"='Administrators' AND \"Type\" "
                       "= 'Group' AND \"Object\"='System'",
                       "INSERT INTO \"PERMISSIONS\" VALUES('Administrators', 'Group', 'System', "
                       "'Allow')"}));
    EXPECT_EQ(rows("PERMISSIONS"), Strings{"Administrators|Group|System|Allow"});

    // Neutral: the DELETE alone, a success also when there was no row.
    for (int round = 0; round < 2; ++round) {
        const ProviderResult neutral = store->storeGroupPermission(
            "Administrators", UserManagerPermission("System", pvNeutral));
        EXPECT_TRUE(neutral.ok);
        EXPECT_EQ(neutral.message, "Permissions have been changed");
        EXPECT_EQ(statements(),
                  Strings{"DELETE FROM \"PERMISSIONS\" WHERE \"Name\"='Administrators' AND "
                          "\"Type\" = 'Group' AND \"Object\"='System'"});
    }
    EXPECT_EQ(rows("PERMISSIONS"), Strings{});

    const UserManagerGroup a("A", "", nullptr);
    const UserManagerGroup b("B", "", nullptr);
    // The member comes first and the group it leaves second: removing a from b gives "Group
    // name"='B' and "Member name"='A'.
    EXPECT_TRUE(store->storeRemoveGroupFromGroup(a, b).ok);
    EXPECT_TRUE(store->storeRemoveUserFromGroup(u1, a).ok);
    EXPECT_TRUE(store->storeRemoveUser("u1").ok);
    // The first two statements belong to the two single removals. The last three come from
    // storeRemoveUser, which clears the memberships, then the permissions, and the user's own row
    // last.
    EXPECT_EQ(statements(),
              (Strings{"DELETE FROM \"GROUP_MEMBERS\" WHERE \"Group name\"='B' AND \"Member "
                       "type\"='Group' AND \"Member name\"='A'",
                       "DELETE FROM \"GROUP_MEMBERS\" WHERE \"Group name\"='A' AND \"Member "
                       "type\"='User' AND \"Member name\"='u1'",
                       "DELETE FROM \"GROUP_MEMBERS\" WHERE \"Member type\"='User' AND \"Member "
                       "name\"='u1'",
                       "DELETE FROM \"PERMISSIONS\" WHERE \"Name\"='u1' AND \"Type\" = 'User'",
                       "DELETE FROM \"USERS\" WHERE \"Login\"='u1'"}));
}

// The steps build on one another, so their order is part of the test. The second storeAddUser(u)
// fails because the first one left a row for u, and the removals at the end need the links made in
// the middle. The store is not loaded here; the operations work from the objects they are given.
TEST_F(SqlUserStore, EveryResultCarriesItsMessage) {
    auto store = makeStore();
    const UserManagerUser u("u", "", "", "", nullptr);
    const UserManagerGroup g("G", "", nullptr);
    const UserManagerGroup h("H", "", nullptr);
    const UserManagerPermission allow("System", pvAllow);
    // Holding the call as a function delays it until the loop reaches it. The list can then be
    // built without sending anything, and a mismatch is reported with the index of its step.
    struct Step {
        std::function<ProviderResult()> run;
        const char* message;
        bool ok;
    };
    const std::vector<Step> steps = {
        {[&] { return store->storeAddUser(u); }, "User added successfully", true},
        {[&] { return store->storeAddUser(u); }, "Error adding user", false},
        {[&] { return store->storeModifyUser(u, "A", "B", ""); }, "User data modified successfully",
         true},
        {[&] { return store->storeAddGroup(g); }, "Group added successfully", true},
        {[&] { return store->storeAddGroup(g); }, "Error adding group", false},
        {[&] { return store->storeAddGroup(h); }, "Group added successfully", true},
        {[&] { return store->storeModifyGroup(g, "Opis"); }, "Group data modified successfully",
         true},
        {[&] { return store->storeAddGroupToGroup(h, g); }, "Group added to group successfully",
         true},
        {[&] { return store->storeAddGroupToGroup(h, g); }, "Error adding group to group", false},
        {[&] { return store->storeAddUserToGroup(u, g); }, "User added to group successfully",
         true},
        {[&] { return store->storeAddUserToGroup(u, g); }, "Error adding user to group", false},
        {[&] { return store->storeUserPermission("u", allow); }, "Permissions have been changed",
         true},
        {[&] { return store->storeGroupPermission("G", allow); }, "Permissions have been changed",
         true},
        {[&] { return store->storeRemoveGroupFromGroup(h, g); },
         "Group removed from group successfully", true},
        {[&] { return store->storeRemoveUserFromGroup(u, g); },
         "User removed from group successfully", true},
        {[&] { return store->storeRemoveUser("u"); }, "User removed successfully", true},
        {[&] { return store->storeRemoveGroup("G"); }, "Group removed successfully", true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ProviderResult result = steps[i].run();
        EXPECT_EQ(result.message, steps[i].message) << "step " << i;
        EXPECT_EQ(result.ok, steps[i].ok) << "step " << i;
    }
    // G was removed by the last step and H stays. Columns are joined with a bar, so a group with
    // an empty description reads "H|".
    EXPECT_EQ(rows("GROUPS"), Strings{"H|"});
    EXPECT_EQ(rows("USERS"), Strings{});
}

TEST_F(SqlUserStore, FailuresOfEveryOtherOperationCarryTheirMessage) {
    auto store = makeStore();
    const UserManagerUser u("u", "", "", "", nullptr);
    const UserManagerGroup g("G", "", nullptr);
    const UserManagerPermission deny("System", pvDeny);
    // No table at all: every statement fails.
    for (const char* table : userTables)
        change(std::string("ALTER TABLE \"") + table + "\" RENAME TO \"" + table + "_away\"",
               std::string("ALTER TABLE \"") + table + "_away\" RENAME TO \"" + table + "\"");
    // Here the operations run while the list is being built, in the order written, since a braced
    // list is evaluated from left to right. They do not depend on one another, as all of them
    // fail. The last entry covers Neutral, which sends a DELETE alone and must report its failure
    // just as Deny does.
    const std::vector<std::pair<ProviderResult, const char*>> results = {
        {store->storeModifyUser(u, "", "", ""), "Error modifying user data"},
        {store->storeRemoveUser("u"), "Error removing user"},
        {store->storeModifyGroup(g, ""), "Error modifying group data"},
        {store->storeRemoveGroup("G"), "Error removing group"},
        {store->storeRemoveGroupFromGroup(g, g), "Error removing group from group"},
        {store->storeRemoveUserFromGroup(u, g), "Error removing user from group"},
        {store->storeUserPermission("u", deny), "Error changing user permissions"},
        {store->storeGroupPermission("G", deny), "Error changing group permissions"},
        {store->storeGroupPermission("G", UserManagerPermission("System", pvNeutral)),
         "Error changing group permissions"},
    };
    for (const auto& [result, message] : results) {
        EXPECT_FALSE(result.ok) << message;
        EXPECT_EQ(result.message, message);
    }
}

// Writes quotes, Polish letters and a piece of SQL through one store, then reads them with a
// second one. Equal model texts show that neither quoting nor encoding changed a value on its way
// to the tables and back.
TEST_F(SqlUserStore, TextsComeBackAsWritten) {
    std::string written;
    {
        // The first store lives in this inner block, so it is gone before the second one is made
        // and only the text in written is carried over.
        auto store = loadedStore();
        for (const char* login : {"O'Neil", "Łukasz", "łukasz", "pusty"}) {
            const std::string name = login;
            auto user = name == "pusty" ? newUser(login, "", "", "")
                                        : newUser(login, "Żółć", "O'Brien", "'; DROP TABLE x; --");
            ASSERT_TRUE(store->addUser(user).ok) << login;
        }
        for (const char* name : {"Księgowość", "O'Groups", "bez opisu"}) {
            auto group = newGroup(name, std::string(name) == "bez opisu" ? "" : "Dział 'główny'");
            ASSERT_TRUE(store->addGroup(group).ok) << name;
        }
        // The user or group being placed comes first, the group that receives it second. Both are
        // looked up in the store by name, so the users and groups have to be added before this
        // point.
        ASSERT_TRUE(store->addUserToGroup(*store->user("O'Neil"), *store->group("O'Groups")).ok);
        ASSERT_TRUE(store->addUserToGroup(*store->user("Łukasz"), *store->group("Księgowość")).ok);
        ASSERT_TRUE(
            store->addGroupToGroup(*store->group("O'Groups"), *store->group("Księgowość")).ok);
        // The second object is registered below System. The rereading store registers neither of
        // them, and its model text must still equal this one.
        store->registerObject(nullptr, "System", -1);
        store->registerObject(store->accessObject("System"), "Raport 'roczny'", -1);
        auto allow = std::make_unique<UserManagerPermission>("Raport 'roczny'", pvAllow);
        ASSERT_TRUE(store->setUserPermission("O'Neil", allow).ok);
        auto deny = std::make_unique<UserManagerPermission>("System", pvDeny);
        ASSERT_TRUE(store->setGroupPermission("O'Groups", deny).ok);
        // Changes the lower-case login alone. If the UPDATE matched without regard to case, Łukasz
        // would lose its first name Żółć, which the checks at the end would show.
        ASSERT_TRUE(store->modifyUser(*store->user("łukasz"), "Ł", "", "").ok);
        ASSERT_TRUE(store->modifyGroup(*store->group("Księgowość"), "").ok);
        written = modelText(*store);
    }
    // The rows are expected in sorted order, not in the order of writing: the membership of O'Neil
    // was stored first and comes last here.
    EXPECT_EQ(rows("GROUP_MEMBERS"), (Strings{"Księgowość|Group|O'Groups", "Księgowość|User|Łukasz",
                                              "O'Groups|User|O'Neil"}));
    auto reread = loadedStore();
    EXPECT_EQ(modelText(*reread), written);
    const UserManagerUser* empty = reread->user("pusty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->firstName(), "");
    EXPECT_EQ(empty->password(), "");
    // Two logins that differ only in case are two users.
    EXPECT_EQ(reread->user("łukasz")->firstName(), utf8("Ł"));
    EXPECT_EQ(reread->user("Łukasz")->firstName(), utf8("Żółć"));
    EXPECT_EQ(reread->group("Księgowość")->description(), "");
}

// Group A stands on both sides of the memberships: it contains the user u and the group C, and is
// itself a member of B. Removing it has to take those three rows and leave B|Group|C and C|User|u,
// which do not name it.
TEST_F(SqlUserStore, RemovingAGroupTakesAllItsRows) {
    db().execute("INSERT INTO \"USERS\" VALUES ('u', '', '', '')");
    for (const char* group : {"A", "B", "C"})
        db().execute("INSERT INTO \"GROUPS\" VALUES (?, '')", {group});
    db().execute("INSERT INTO \"GROUP_MEMBERS\" VALUES ('A', 'User', 'u'), ('B', 'Group', 'A'), "
                 "('C', 'User', 'u'), ('B', 'Group', 'C'), ('A', 'Group', 'C')");
    db().execute("INSERT INTO \"PERMISSIONS\" VALUES ('A', 'Group', 'System', 'Deny'), "
                 "('A', 'User', 'System', 'Allow'), ('B', 'Group', 'System', 'Allow')");
    // Loading comes after the inserts so that the model knows group A; the last check looks for it
    // there and not in the tables.
    auto store = loadedStore();

    const ProviderResult removed = store->removeGroup("A");
    EXPECT_TRUE(removed.ok);
    EXPECT_EQ(removed.message, "Group removed successfully");
    EXPECT_EQ(rows("GROUPS"), (Strings{"B|", "C|"}));
    EXPECT_EQ(rows("GROUP_MEMBERS"), (Strings{"B|Group|C", "C|User|u"}));
    // A user named like the group keeps its own row.
    EXPECT_EQ(rows("PERMISSIONS"), (Strings{"A|User|System|Allow", "B|Group|System|Allow"}));
    EXPECT_EQ(store->group("A"), nullptr);
}

// One refused statement within one operation. The name does double duty: it labels the test, and
// its beginning decides in runOperation which operation is run.
struct RefusedCase {
    const char* name;
    const char* table;     // where a trigger refuses
    const char* operation; // DELETE or INSERT
    // Condition of the trigger, written over OLD for a DELETE and over NEW for an INSERT. It
    // limits the refusal to u or G, so that statements about other names still go through.
    const char* when;
    const char* message;
};

class SqlUserStoreRefusal : public SqlUserStore, public ::testing::WithParamInterface<RefusedCase> {
protected:
    // Picks the operation by the beginning of the case name. A name that starts with neither
    // RemoveUser nor RemoveGroup ends up setting a Deny for u, so a new case for another operation
    // needs a branch of its own here.
    ProviderResult runOperation(UserManagerSqlDataProvider& store) {
        const std::string name = GetParam().name;
        if (name.starts_with("RemoveUser"))
            return store.removeUser("u");
        if (name.starts_with("RemoveGroup"))
            return store.removeGroup("G");
        auto entry = std::make_unique<UserManagerPermission>("System", pvDeny);
        return store.setUserPermission("u", entry);
    }
};

// A refused statement anywhere in an operation leaves every table and the model as they were.
TEST_P(SqlUserStoreRefusal, LeavesEveryTableAsItWas) {
    // The refused operation concerns u or its group. No case names v in its condition, so v can
    // still be removed at the end to show that the store goes on working.
    storeUserInGroup("u");
    storeUserInGroup("v");
    auto store = loadedStore();
    store->registerObject(nullptr, "System", -1);
    // Both copies are taken before the trigger is set and the operation runs. The tables and the
    // model are compared separately, since one could be restored while the other keeps a half-made
    // change.
    const std::vector<Strings> before = allRows();
    const std::string model = modelText(*store);
    // A condition over OLD is evaluated for a row being deleted, so a DELETE case can refuse only
    // where a matching row exists. The helper that stores the users therefore has to leave
    // permissions for u and for G; without them the operation would succeed and the case would
    // fail.
    refuse(GetParam().table, GetParam().operation, GetParam().when);

    const ProviderResult result = runOperation(*store);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, GetParam().message);
    // In RemoveUserRow the memberships and permissions of u are already deleted when its USERS row
    // is refused. Equality with the earlier rows means that those two deletions were taken back as
    // well.
    EXPECT_EQ(allRows(), before);
    EXPECT_EQ(modelText(*store), model);
    // The connection is usable again and back in auto-commit.
    ASSERT_NE(database().connection(), nullptr);
    EXPECT_TRUE(database().connection()->autoCommit());
    EXPECT_TRUE(store->removeUser("v").ok);
    EXPECT_EQ(rows("USERS"), Strings{"u|Jan|Kowalski|"});
}

// The refusals come at different depths. A removal is stopped at the permissions or at the row of
// the user or group itself; a permission change is stopped at its DELETE, or at the INSERT that
// follows, when the old row has already been deleted and has to come back.
INSTANTIATE_TEST_SUITE_P(
    Operations, SqlUserStoreRefusal,
    ::testing::Values(RefusedCase{"RemoveUserPermissions", "PERMISSIONS", "DELETE",
                                  "OLD.\"Name\" = 'u'", "Error removing user"},
                      RefusedCase{"RemoveUserRow", "USERS", "DELETE", "OLD.\"Login\" = 'u'",
                                  "Error removing user"},
                      RefusedCase{"RemoveGroupPermissions", "PERMISSIONS", "DELETE",
                                  "OLD.\"Name\" = 'G'", "Error removing group"},
                      RefusedCase{"RemoveGroupRow", "GROUPS", "DELETE", "OLD.\"Name\" = 'G'",
                                  "Error removing group"},
                      RefusedCase{"PermissionDelete", "PERMISSIONS", "DELETE", "OLD.\"Name\" = 'u'",
                                  "Error changing user permissions"},
                      RefusedCase{"PermissionInsert", "PERMISSIONS", "INSERT", "NEW.\"Name\" = 'u'",
                                  "Error changing user permissions"}),
    [](const auto& info) { return std::string(info.param.name); });

// With a transaction already open, the operations must become part of it. If they committed, the
// rollback at the end could no longer bring u back; if they ended it in another way, the
// connection would be in auto-commit again.
TEST_F(SqlUserStore, JoinsATransactionTheCallerHolds) {
    storeUserInGroup("u");
    auto store = loadedStore();
    const std::vector<Strings> before = allRows();

    ASSERT_TRUE(database().beginTransaction());
    EXPECT_TRUE(store->storeRemoveUser("u").ok);
    EXPECT_TRUE(store->storeUserPermission("u", UserManagerPermission("System", pvDeny)).ok);
    // Still the caller's: nothing committed, the caller ends it.
    ASSERT_NE(database().connection(), nullptr);
    EXPECT_FALSE(database().connection()->autoCommit());
    // The rows look untouched although u has been deleted by now, because they are read from
    // outside the caller's open transaction. The same comparison after the rollback is the one
    // that shows the deletion was undone.
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(database().rollbackTransaction());
    EXPECT_EQ(allRows(), before);
}

TEST_F(SqlUserStore, PasswordsAreStoredHashedAndOldPlainRowsStillCheck) {
    {
        auto store = loadedStore();
        // The hash is made before the user is built, so the store is handed the finished string
        // and not the typed text.
        const std::optional<wxString> stored = tavelon::ui::hashPassword(utf8("Hasło 1"));
        ASSERT_TRUE(stored.has_value());
        auto user = newUser("anna", "Anna", "Nowak", *stored);
        ASSERT_TRUE(store->addUser(user).ok);
        auto empty = newUser("gosc", "", "", "");
        ASSERT_TRUE(store->addUser(empty).ok);
    }
    // Written by SQL and not through the store, so that the row holds its password as plain text.
    db().execute("INSERT INTO \"USERS\" VALUES ('stary', '', '', 'Sekret')");
    const Strings users = rows("USERS");
    ASSERT_EQ(users.size(), 3u);
    // Sorted rows put anna before gosc and stary, which makes the first one hers. The hash has a
    // random salt, so only its beginning can be compared.
    EXPECT_TRUE(users[0].starts_with("anna|Anna|Nowak|$argon2id$")) << users[0];
    EXPECT_EQ(users[0].find("Hasło"), std::string::npos);

    auto store = loadedStore();
    struct Check {
        const char* login;
        const char* password;
        bool accepted;
    };
    // Login and password are both compared exactly: Anna is not anna, and a trailing blank counts.
    // The account gosc has an empty password, so an empty entry is accepted and a blank is not. An
    // unknown login such as nikt is refused even with an empty password, so a missing user is not
    // taken for one without a password.
    for (const Check& c :
         {Check{"anna", "Hasło 1", true}, Check{"anna", "hasło 1", false},
          Check{"anna", "Hasło 1 ", false}, Check{"anna", "", false},
          Check{"Anna", "Hasło 1", false}, Check{"stary", "Sekret", true},
          Check{"stary", "sekret", false}, Check{"stary", "Sekret ", false},
          Check{"gosc", "", true}, Check{"gosc", " ", false}, Check{"nikt", "", false}})
        EXPECT_EQ(store->checkPassword(utf8(c.login), utf8(c.password)), c.accepted)
            << c.login << " / " << c.password;
    EXPECT_TRUE(tavelon::ui::needsUpgrade(store->user("stary")->password()));
    EXPECT_FALSE(tavelon::ui::needsUpgrade(store->user("anna")->password()));
}

// Mixes rows that can be placed with rows that name a missing user or group, use another spelling
// of a type or value, or close a cycle. Loading has to place what it can, warn about the names it
// does not find, and go on.
TEST_F(SqlUserStore, LoadReadsValuesExactlyAndSkipsWhatItCannotPlace) {
    for (const char* login : {"u", "x", "w"})
        db().execute("INSERT INTO \"USERS\" VALUES (?, '', '', '')", {login});
    for (const char* group : {"G", "x", "A", "B", "C"})
        db().execute("INSERT INTO \"GROUPS\" VALUES (?, '')", {group});
    db().execute("INSERT INTO \"GROUP_MEMBERS\" VALUES "
                 // 'user' is no user: the member is the group x, not the user x
                 "('G', 'user', 'x'), ('G', 'User', 'u'), "
                 "('Nieznana', 'User', 'u'), ('G', 'User', 'nikt'), ('G', 'Group', 'brak'), "
                 // A in B in C in A: one of the three closes the cycle
                 "('B', 'Group', 'A'), ('C', 'Group', 'B'), ('A', 'Group', 'C'), "
                 "('A', 'User', 'w')");
    db().execute("INSERT INTO \"PERMISSIONS\" VALUES "
                 "('u', 'User', 'System', 'allow'), ('x', 'User', 'System', 'Allow'), "
                 "('G', 'Group', 'Później', 'Allow'), ('nikt', 'User', 'System', 'Allow'), "
                 "('x', 'group', 'Raport', 'Deny'), ('brak', 'Group', 'System', 'Allow')");
    const std::vector<Strings> before = allRows();

    // The capture has to exist before load() runs, because the warnings checked further down are
    // logged during the load.
    LogCapture log;
    auto store = makeStore();
    store->registerObject(nullptr, "System", -1);
    store->load();
    EXPECT_TRUE(store->usersRead());

    const UserManagerGroup* g = store->group("G");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->subGroups(), (tavelon::ui::NameSet{"x"}));
    EXPECT_EQ(g->users(), (tavelon::ui::NameSet{"u"}));
    EXPECT_TRUE(store->user("x")->groups().empty());
    // The membership of w in A shares a group with the cycle but is no part of it, so it must
    // survive when one link of the cycle is dropped.
    EXPECT_EQ(store->user("w")->groups(), (tavelon::ui::NameSet{"A"}));
    // The links are counted over all three groups together, so the test does not fix which of them
    // is dropped: three rows go in, and two must remain.
    int links = 0;
    for (const char* group : {"A", "B", "C"})
        links += static_cast<int>(store->group(group)->subGroups().size());
    EXPECT_EQ(links, 2);
    EXPECT_TRUE(log.contains(wxLOG_Warning, "belong to itself"));
    EXPECT_TRUE(log.contains(wxLOG_Warning, "\"Nieznana\""));
    EXPECT_TRUE(log.contains(wxLOG_Warning, "\"nikt\""));
    EXPECT_TRUE(log.contains(wxLOG_Warning, "\"brak\""));

    // 'allow' is Deny; 'group' names the group x, not the user x.
    EXPECT_EQ(store->user("u")->permissions().at("System")->value(), pvDeny);
    EXPECT_EQ(store->user("x")->permissions().at("System")->value(), pvAllow);
    EXPECT_EQ(store->group("x")->permissions().at("Raport")->value(), pvDeny);
    EXPECT_EQ(store->user("x")->permissions().count("Raport"), 0u);
    // An object registered after load finds its permissions.
    EXPECT_FALSE(store->checkAccess("u", utf8("Później")));
    // Not below System, where u's own Deny would decide.
    store->registerObject(nullptr, utf8("Później"), -1);
    // There is no row for u itself on this object. The Allow belongs to G, and u has it as a
    // member of that group.
    EXPECT_TRUE(store->checkAccess("u", utf8("Później")));

    // Loading reads and does not tidy up: the rows it could not place are still in the tables
    // afterwards.
    EXPECT_EQ(allRows(), before);
}

// Tells an empty table from one that cannot be read. Both leave the store without users, and
// usersRead() is what a caller can use to tell the two apart.
TEST_F(SqlUserStore, UnreadableTablesAreReportedAndUsersMarkedUnread) {
    db().execute("INSERT INTO \"GROUPS\" VALUES ('G', 'opis')");
    {
        // USERS has no rows at this point. Reading it still succeeds, so the users count as read
        // although the list of logins is empty.
        auto empty = loadedStore();
        EXPECT_TRUE(empty->usersRead());
        EXPECT_EQ(empty->loginList().GetCount(), 0u);
    }
    // Renaming makes the table unreadable under its own name while its rows are kept, so the
    // reverse statement is enough to restore it.
    change("ALTER TABLE \"USERS\" RENAME TO \"USERS_away\"",
           "ALTER TABLE \"USERS_away\" RENAME TO \"USERS\"");
    change("ALTER TABLE \"PERMISSIONS\" RENAME TO \"PERMISSIONS_away\"",
           "ALTER TABLE \"PERMISSIONS_away\" RENAME TO \"PERMISSIONS\"");

    LogCapture log;
    auto store = makeStore();
    // The answer is false before load() as well. It turns true through a successful read, so a
    // load that fails on USERS must leave it as it is.
    EXPECT_FALSE(store->usersRead());
    store->load();
    EXPECT_FALSE(store->usersRead());
    EXPECT_TRUE(log.contains(wxLOG_Error, "Cannot read the table \"USERS\"."));
    EXPECT_TRUE(log.contains(wxLOG_Error, "Cannot read the table \"PERMISSIONS\"."));
    EXPECT_FALSE(log.anyContains("GROUP_MEMBERS"));
    // GROUPS is still readable, so G is loaded although USERS and PERMISSIONS both failed: one
    // unreadable table does not end the load.
    EXPECT_NE(store->group("G"), nullptr);
    // -1 stands for a length that could not be found. The description table _USERSD was not
    // touched, so the missing USERS table alone is enough to lose the limit, while the group name
    // keeps its 64.
    EXPECT_EQ(store->maxLoginLength(), -1);
    EXPECT_EQ(store->maxGroupNameLength(), 64);
}

// A limit is taken from the entry Max in the section named after the column, and it needs both
// that entry and the column itself. The first block checks the lengths as they are set up; the
// second store is made after four separate changes, each aimed at a different way of losing or
// altering a limit.
TEST_F(SqlUserStore, MaximumLengthsComeFromTheDescriptionTables) {
    {
        auto store = makeStore();
        EXPECT_EQ(store->maxLoginLength(), 64);
        EXPECT_EQ(store->maxFirstNameLength(), 64);
        EXPECT_EQ(store->maxLastNameLength(), 64);
        EXPECT_EQ(store->maxPasswordLength(), 128);
        EXPECT_EQ(store->maxGroupNameLength(), 64);
        EXPECT_EQ(store->maxDescriptionLength(), 200);
    }
    // The login fits the asset register's record of who changed an item.
    const auto asset = db().query("SELECT \"Value\" FROM \"_TavelonD\" WHERE \"Section\" = "
                                  "'Osoba Modyfikujaca' AND \"Key\" = 'Max'");
    // This has to stop the test when it fails, because the next line reads the first row of the
    // result.
    ASSERT_EQ(asset.rowCount(), 1u);
    EXPECT_LE(64, std::stoi(asset.at(0, 0).toString()));

    // Here the entry stays and only its value changes, so the new number must come through and not
    // a fixed 64.
    change("UPDATE \"_USERSD\" SET \"Value\" = '20' WHERE \"Section\" = 'Last name' AND \"Key\" "
           "= 'Max'",
           "UPDATE \"_USERSD\" SET \"Value\" = '64' WHERE \"Section\" = 'Last name' AND \"Key\" "
           "= 'Max'");
    change("DELETE FROM \"_USERSD\" WHERE \"Section\" = 'First name' AND \"Key\" = 'Max'",
           "INSERT INTO \"_USERSD\" VALUES ('First name', 'Max', '64')");
    change("ALTER TABLE \"_GROUPSD\" RENAME TO \"_GROUPSD_away\"",
           "ALTER TABLE \"_GROUPSD_away\" RENAME TO \"_GROUPSD\"");
    // The entry for Password stays in _USERSD, but the table no longer has a column of that name.
    change("ALTER TABLE \"USERS\" RENAME COLUMN \"Password\" TO \"Haslo\"",
           "ALTER TABLE \"USERS\" RENAME COLUMN \"Haslo\" TO \"Password\"");
    auto store = makeStore();
    // Login was left alone and keeps 64. The other results each follow from one change: -1 for the
    // deleted First name entry, 20 for the altered Last name, -1 for the renamed Password column,
    // and -1 for both group lengths, whose description table is away.
    EXPECT_EQ(store->maxLoginLength(), 64);
    EXPECT_EQ(store->maxFirstNameLength(), -1);
    EXPECT_EQ(store->maxLastNameLength(), 20);
    EXPECT_EQ(store->maxPasswordLength(), -1);
    EXPECT_EQ(store->maxGroupNameLength(), -1);
    EXPECT_EQ(store->maxDescriptionLength(), -1);
}

// The four rows of a first start's administrator, stored as one change.
bool storeAdministrator(UserManagerSqlDataProvider& store) {
    // The empty strings are the first name and the password, so this account starts without a
    // password.
    UserManagerUser user(utf8("Administrator"), wxString(), utf8("System administrator"),
                         wxString(), &store);
    UserManagerGroup group(utf8("Administrators"), utf8("System administrators"), &store);
    const UserManagerPermission allow(utf8("System"), pvAllow);
    // The chain of && stops at the first operation that fails and gives false to runAsOneChange,
    // which then has to take back whatever was written before it. The user and the group are
    // stored ahead of the membership and the permission that name them.
    return store.runAsOneChange([&] {
        return store.storeAddUser(user).ok && store.storeAddGroup(group).ok &&
               store.storeAddUserToGroup(user, group).ok &&
               store.storeGroupPermission(utf8("Administrators"), allow).ok;
    });
}

TEST_F(SqlUserStore, OneChangeStandsWhole) {
    auto store = loadedStore();
    EXPECT_TRUE(storeAdministrator(*store));
    // The two bars in a row enclose the empty first name, and the bar at the end is followed by
    // the empty password.
    EXPECT_EQ(rows("USERS"), Strings{"Administrator||System administrator|"});
    EXPECT_EQ(rows("GROUP_MEMBERS"), Strings{"Administrators|User|Administrator"});
    EXPECT_EQ(rows("PERMISSIONS"), Strings{"Administrators|Group|System|Allow"});
}

// A refusal of the last operation leaves none of the earlier ones.
TEST_F(SqlUserStore, OneChangeRefusedLeavesNothing) {
    auto store = loadedStore();
    // The condition "true" refuses whatever is inserted into PERMISSIONS. That INSERT belongs to
    // the last of the four operations, so the user, the group and the membership have been written
    // by then, and all four tables must still end up empty.
    refuse("PERMISSIONS", "INSERT", "true");
    EXPECT_FALSE(storeAdministrator(*store));
    for (const char* table : userTables)
        EXPECT_TRUE(rows(table).empty()) << table;
}

} // namespace
