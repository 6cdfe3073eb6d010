/*
 * Fills the in-memory user model from four tables and writes single changes back to them. load()
 * reads users and groups before the memberships and permissions that refer to them by name. The
 * store methods touch only the tables, not the records they are given: they build SQL text, run it
 * and turn the outcome into a ProviderResult with a translated message. Those that need several
 * statements go through StoreTransaction, which begins a transaction or joins an open one;
 * runAsOneChange wraps a caller's whole series of steps the same way.
 */
#include "ui/users/user_manager_sql_data_provider.h"

#include "platform/odbc/connection.h"
#include "ui/core/collection_item.h"
#include "ui/core/database.h"
#include "ui/core/sql_literals.h"
#include "ui/core/table_definition.h"
#include "ui/users/password_hash.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <initializer_list>

namespace tavelon::ui {

namespace {

// The literal comes back with its quotes, so the statements below add none around L().
wxString L(const wxString& text) {
    return sqlLiteral(text);
}

// NULL and an empty string look the same to the loaders.
wxString textOf(const wxVariant& value) {
    return value.IsNull() ? wxString() : value.MakeString();
}

ProviderResult answer(bool ok, const wxString& success, const wxString& failure) {
    return ok ? ProviderResult{success, true} : ProviderResult{failure, false};
}

// -1 stands for a column the definition does not list, which keeps it apart from a real length of
// 0.
int maxLengthOf(const TableDefinition& table, const wxString& column) {
    const TableColumnDef* found = findByAlias(table.columns(), column);
    return found ? found->stringRestrictions().maxLength() : -1;
}

// The statements of one store operation as one unit of work: begun here unless the caller
// holds a transaction already, which is then joined and left for the caller to end. Rolled
// back unless committed.
class StoreTransaction {
public:
    explicit StoreTransaction(Database& database)
        : database_(database) {
        // Auto-commit being off is the sign that someone else has a transaction open. Without a
        // connection nothing is joined and the answer of beginTransaction() decides.
        const odbc::Connection* connection = database.connection();
        joined_ = connection && !connection->autoCommit();
        if (!joined_)
            begun_ = database.beginTransaction();
    }
    // Covers every way out without a commit: a failed statement, an early return or an exception.
    // A joined transaction is not touched, so after a failure its holder must roll back the
    // statements that did run.
    ~StoreTransaction() {
        if (begun_)
            database_.rollbackTransaction();
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    bool active() const { return joined_ || begun_; }

    // Runs the statements in order; the first failure stops them.
    bool run(std::initializer_list<wxString> statements) {
        // Without a transaction nothing is run, since a later failure could not undo the earlier
        // statements.
        if (!active())
            return false;
        for (const wxString& statement : statements)
            if (!database_.execQuery(statement))
                return false;
        return true;
    }

    // True means the work may count as done: committed here, or, when joined, left pending until
    // the caller commits.
    bool commit() {
        if (!begun_)
            return joined_;
        // Cleared before the attempt so that the destructor does not roll back a second time; a
        // failed commit is rolled back just below.
        begun_ = false;
        if (database_.commitTransaction())
            return true;
        database_.rollbackTransaction();
        return false;
    }

private:
    Database& database_;
    bool joined_ = false;
    bool begun_ = false;
};

} // namespace

UserManagerSqlDataProvider::UserManagerSqlDataProvider(Database& database)
    : database_(database) {
    // The lengths are read once, here; the getters return these copies, so a later change to the
    // description tables is not seen by this object.
    readMaxLengths();
}

UserManagerSqlDataProvider::~UserManagerSqlDataProvider() {
    // Done here, while this class's overrides can still be reached; once the base destructor runs,
    // virtual calls no longer arrive at them.
    clear();
}

void UserManagerSqlDataProvider::readMaxLengths() {
    {
        const TableDefinition users(database_, "USERS");
        maxLengths_.login = maxLengthOf(users, "Login");
        maxLengths_.firstName = maxLengthOf(users, "First name");
        maxLengths_.lastName = maxLengthOf(users, "Last name");
        maxLengths_.password = maxLengthOf(users, "Password");
    }
    const TableDefinition groups(database_, "GROUPS");
    maxLengths_.groupName = maxLengthOf(groups, "Name");
    maxLengths_.description = maxLengthOf(groups, "Description");
}

int UserManagerSqlDataProvider::maxLoginLength() const {
    return maxLengths_.login;
}
int UserManagerSqlDataProvider::maxFirstNameLength() const {
    return maxLengths_.firstName;
}
int UserManagerSqlDataProvider::maxLastNameLength() const {
    return maxLengths_.lastName;
}
int UserManagerSqlDataProvider::maxPasswordLength() const {
    return maxLengths_.password;
}
int UserManagerSqlDataProvider::maxGroupNameLength() const {
    return maxLengths_.groupName;
}
int UserManagerSqlDataProvider::maxDescriptionLength() const {
    return maxLengths_.description;
}

namespace {

// The rows of one table, or an invalid query reported as unreadable.
Query readTable(Database& database, const wxString& table) {
    // Held whole by the user manager: read whole as it runs, no cursor to close.
    Query query = database.fetchPage("SELECT * FROM " + Literal(table));
    // The invalid query is still returned after the message. Only loadUsers tests it, because
    // usersRead_ depends on the difference between an unreadable table and an empty one.
    if (!query.isValid())
        wxLogError(_("Cannot read the table \"%s\"."), table);
    return query;
}

} // namespace

// The order matters: memberships and permissions look their names up in the model, so a row read
// before its user or group existed would be skipped as unknown.
void UserManagerSqlDataProvider::load() {
    loadUsers();
    loadGroups();
    loadMembers();
    loadPermissions();
}

void UserManagerSqlDataProvider::loadUsers() {
    // Reset first, so that a failed read does not leave the answer of an earlier one standing.
    usersRead_ = false;
    Query query = readTable(database_, "USERS");
    if (!query.isValid())
        return;
    // Set before any row is fetched: a USERS table with no rows counts as read.
    usersRead_ = true;
    while (query.next())
        newUser(textOf(query["Login"]), textOf(query["First name"]), textOf(query["Last name"]),
                textOf(query["Password"]));
}

void UserManagerSqlDataProvider::loadGroups() {
    Query query = readTable(database_, "GROUPS");
    while (query.next())
        newGroup(textOf(query["Name"]), textOf(query["Description"]));
}

void UserManagerSqlDataProvider::loadMembers() {
    Query query = readTable(database_, "GROUP_MEMBERS");
    while (query.next()) {
        const wxString groupName = textOf(query["Group name"]);
        const wxString memberName = textOf(query["Member name"]);
        UserManagerGroup* container = group(groupName);
        // Any type other than exactly "User", NULL included, is taken as a group. The type must be
        // looked at before the name, as a user and a group may share one.
        if (textOf(query["Member type"]) == "User") {
            UserManagerUser* member = user(memberName);
            if (!container || !member) {
                wxLogWarning(_("The membership of user \"%s\" in group \"%s\" names an unknown "
                               "user or group; it is skipped."),
                             memberName, groupName);
                continue;
            }
            // Links the records only; the row is already stored, so no store method is called.
            container->linkUser(*member);
            continue;
        }
        UserManagerGroup* member = group(memberName);
        if (!container || !member) {
            wxLogWarning(_("The membership of group \"%s\" in group \"%s\" names an unknown group; "
                           "it is skipped."),
                         memberName, groupName);
            continue;
        }
        // Access is decided up the groups; a cycle would have no top.
        if (member == container ||
            member->allSubGroups().Index(container->name(), true) != wxNOT_FOUND) {
            // Rows are judged one by one against the links made so far. With "A contains B" stored
            // before "B contains A", the first links, as B has no groups below it; for the second,
            // the member A already lists B below it, so that row is dropped. In the other row
            // order the other membership would survive. The pointer comparison catches a group
            // stored as its own member.
            wxLogWarning(_("The membership of group \"%s\" in group \"%s\" would make a group "
                           "belong to itself; it is skipped."),
                         memberName, groupName);
            continue;
        }
        container->linkSubGroup(*member);
    }
}

void UserManagerSqlDataProvider::loadPermissions() {
    Query query = readTable(database_, "PERMISSIONS");
    while (query.next()) {
        const wxString name = textOf(query["Name"]);
        const wxString object = textOf(query["Object"]);
        // Only the exact text "Allow" grants; "allow", NULL or anything else is read as Deny, so a
        // damaged row closes access instead of opening it. Neutral does not come from a row: it is
        // the absence of one.
        const PermissionValue value = textOf(query["Permission"]) == "Allow" ? pvAllow : pvDeny;
        // Kept by object name: the object may be registered after this.
        if (textOf(query["Type"]) == "User") {
            if (UserManagerUser* record = user(name))
                loadUserPermission(object, record, value);
            else
                wxLogWarning(_("A permission on \"%s\" names the unknown user \"%s\"; it is "
                               "skipped."),
                             object, name);
            continue;
        }
        if (UserManagerGroup* record = group(name))
            loadGroupPermission(object, record, value);
        else
            wxLogWarning(_("A permission on \"%s\" names the unknown group \"%s\"; it is skipped."),
                         object, name);
    }
}

// The transaction is opened before steps runs, and steps is not called without one. A store method
// called inside that finds auto-commit off joins in, and its own commit() then only answers true;
// the rows become final at the commit here. If steps returns false, a transaction begun here is
// rolled back, but changes steps made to the model are not undone by this method.
bool UserManagerSqlDataProvider::runAsOneChange(const std::function<bool()>& steps) {
    StoreTransaction work(database_);
    if (!work.active())
        return false;
    return steps() && work.commit();
}

// Checked against the loaded record, not the table; an unknown login gives the same false as a
// wrong password.
bool UserManagerSqlDataProvider::checkPassword(const wxString& login, const wxString& password) {
    const UserManagerUser* record = user(login);
    return record && verifyPassword(record->password(), password);
}

ProviderResult UserManagerSqlDataProvider::storeAddUser(const UserManagerUser& user) {
    // No column names are given, so the values must stand in the table's own column order. The
    // same holds for the other INSERT statements here.
    const bool ok = database_.execQuery("INSERT INTO \"USERS\" VALUES(" + L(user.login()) + ", " +
                                        L(user.firstName()) + ", " + L(user.lastName()) + ", " +
                                        L(user.password()) + ")");
    return answer(ok, _("User added successfully"), _("Error adding user"));
}

// The record supplies only the login that finds the row; the new values come as arguments. The
// password is written as given, so it must already be in the form verifyPassword expects of a
// stored one.
ProviderResult UserManagerSqlDataProvider::storeModifyUser(const UserManagerUser& user,
                                                           const wxString& firstName,
                                                           const wxString& lastName,
                                                           const wxString& password) {
    const bool ok = database_.execQuery(
        "UPDATE \"USERS\" SET \"First name\"=" + L(firstName) + ", \"Last name\"=" + L(lastName) +
        ", \"Password\"=" + L(password) + " WHERE \"Login\"=" + L(user.login()));
    return answer(ok, _("User data modified successfully"), _("Error modifying user data"));
}

ProviderResult UserManagerSqlDataProvider::storeRemoveUser(const wxString& login) {
    StoreTransaction work(database_);
    // Rows that refer to the user go before the user itself. The type conditions matter: with a
    // user "ops" and a group "ops", removing the user must leave the group's memberships and
    // permissions alone. If run() fails, commit() is not reached and the destructor rolls back
    // what was begun here.
    const bool ok =
        work.run(
            {"DELETE FROM \"GROUP_MEMBERS\" WHERE \"Member type\"='User' AND \"Member name\"=" +
                 L(login),
             "DELETE FROM \"PERMISSIONS\" WHERE \"Name\"=" + L(login) + " AND \"Type\" = 'User'",
             "DELETE FROM \"USERS\" WHERE \"Login\"=" + L(login)}) &&
        work.commit();
    return answer(ok, _("User removed successfully"), _("Error removing user"));
}

ProviderResult UserManagerSqlDataProvider::storeAddGroup(const UserManagerGroup& group) {
    const bool ok = database_.execQuery("INSERT INTO \"GROUPS\" VALUES(" + L(group.name()) + ", " +
                                        L(group.description()) + ")");
    return answer(ok, _("Group added successfully"), _("Error adding group"));
}

ProviderResult UserManagerSqlDataProvider::storeModifyGroup(const UserManagerGroup& group,
                                                            const wxString& description) {
    const bool ok = database_.execQuery("UPDATE \"GROUPS\" SET \"Description\"=" + L(description) +
                                        " WHERE \"Name\"=" + L(group.name()));
    return answer(ok, _("Group data modified successfully"), _("Error modifying group data"));
}

ProviderResult UserManagerSqlDataProvider::storeRemoveGroup(const wxString& name) {
    StoreTransaction work(database_);
    // A group can stand on either side of a membership. Removing "A" deletes (A, User, bob) by its
    // group name and (B, Group, A) by its member name, but keeps (C, User, A), where A is a user.
    // Members lose the link, not their own records.
    const bool ok =
        work.run(
            {"DELETE FROM \"GROUP_MEMBERS\" WHERE \"Group name\"=" + L(name) +
                 " OR (\"Member type\"='Group' AND \"Member name\"=" + L(name) + ")",
             "DELETE FROM \"PERMISSIONS\" WHERE \"Name\"=" + L(name) + " AND \"Type\" = 'Group'",
             "DELETE FROM \"GROUPS\" WHERE \"Name\"=" + L(name)}) &&
        work.commit();
    return answer(ok, _("Group removed successfully"), _("Error removing group"));
}

ProviderResult UserManagerSqlDataProvider::storeAddGroupToGroup(const UserManagerGroup& member,
                                                                const UserManagerGroup& container) {
    // The container comes first in the row although it is the second argument; swapped, the
    // membership would be stored upside down.
    const bool ok =
        database_.execQuery("INSERT INTO \"GROUP_MEMBERS\" VALUES(" + L(container.name()) +
                            ", 'Group', " + L(member.name()) + ")");
    return answer(ok, _("Group added to group successfully"), _("Error adding group to group"));
}

ProviderResult UserManagerSqlDataProvider::storeAddUserToGroup(const UserManagerUser& user,
                                                               const UserManagerGroup& group) {
    const bool ok = database_.execQuery("INSERT INTO \"GROUP_MEMBERS\" VALUES(" + L(group.name()) +
                                        ", 'User', " + L(user.login()) + ")");
    return answer(ok, _("User added to group successfully"), _("Error adding user to group"));
}

ProviderResult
UserManagerSqlDataProvider::storeRemoveGroupFromGroup(const UserManagerGroup& member,
                                                      const UserManagerGroup& container) {
    // All three conditions are needed: without the type, a user of the same name would leave the
    // group too.
    const bool ok = database_.execQuery(
        "DELETE FROM \"GROUP_MEMBERS\" WHERE \"Group name\"=" + L(container.name()) +
        " AND \"Member type\"='Group' AND \"Member name\"=" + L(member.name()));
    return answer(ok, _("Group removed from group successfully"),
                  _("Error removing group from group"));
}

ProviderResult UserManagerSqlDataProvider::storeRemoveUserFromGroup(const UserManagerUser& user,
                                                                    const UserManagerGroup& group) {
    const bool ok = database_.execQuery(
        "DELETE FROM \"GROUP_MEMBERS\" WHERE \"Group name\"=" + L(group.name()) +
        " AND \"Member type\"='User' AND \"Member name\"=" + L(user.login()));
    return answer(ok, _("User removed from group successfully"),
                  _("Error removing user from group"));
}

// Shared by the user and group variants. The type goes between the quotes as it stands, without
// L(), so it must remain one of the fixed words "User" and "Group" that the two callers pass.
ProviderResult UserManagerSqlDataProvider::storePermission(const wxString& name,
                                                           const wxString& type,
                                                           const UserManagerPermission& entry,
                                                           const wxString& failure) {
    const wxString remove = "DELETE FROM \"PERMISSIONS\" WHERE \"Name\"=" + L(name) +
                            " AND \"Type\" = '" + type +
                            "' AND \"Object\"=" + L(entry.objectName());
    bool ok = false;
    // Neutral is stored as no row at all, so one DELETE is enough and needs no transaction.
    if (entry.value() == pvNeutral) {
        ok = database_.execQuery(remove);
    } else {
        // The old row must go with the new one, or neither: a refused DELETE would leave the
        // INSERT failing on the key, a refused INSERT the object without its permission.
        StoreTransaction work(database_);
        // Changing bob's entry on an object from Deny to Allow deletes the row for bob, 'User' and
        // that object, then inserts it with 'Allow', the word loadPermissions looks for.
        ok = work.run({remove, "INSERT INTO \"PERMISSIONS\" VALUES(" + L(name) + ", '" + type +
                                   "', " + L(entry.objectName()) + ", " +
                                   L(entry.value() == pvAllow ? "Allow" : "Deny") + ")"}) &&
             work.commit();
    }
    return answer(ok, _("Permissions have been changed"), failure);
}

ProviderResult UserManagerSqlDataProvider::storeUserPermission(const wxString& login,
                                                               const UserManagerPermission& entry) {
    return storePermission(login, "User", entry, _("Error changing user permissions"));
}

ProviderResult
UserManagerSqlDataProvider::storeGroupPermission(const wxString& name,
                                                 const UserManagerPermission& entry) {
    return storePermission(name, "Group", entry, _("Error changing group permissions"));
}

} // namespace tavelon::ui
