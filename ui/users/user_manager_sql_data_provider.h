#pragma once

#include "ui/users/user_manager_data_provider.h"

#include <wx/string.h>

namespace tavelon::ui {

class Database;

// The user store over the tables "USERS", "GROUPS", "GROUP_MEMBERS" and "PERMISSIONS" of the
// library's database. Every value reaches a statement as a quoted literal. A store operation
// of several statements runs in one transaction (joining one the caller holds) and leaves the
// tables as they were when any of its statements fails.
class UserManagerSqlDataProvider : public UserManagerDataProvider {
public:
    // Reads the maximum lengths from the description tables "_USERSD" and "_GROUPSD".
    explicit UserManagerSqlDataProvider(Database& database);
    ~UserManagerSqlDataProvider() override;

    // Fills the model once. A table that cannot be read is reported and adds nothing; rows
    // naming a user or group that is not loaded, and memberships that would close a cycle of
    // groups, are reported and skipped. Stored rows are never changed.
    void load() override;
    // Whether the last load read "USERS"; false before load. An administrator account must not
    // be made over a table that was not read.
    bool usersRead() const override { return usersRead_; }
    // One transaction, or the caller's when it holds one already.
    bool runAsOneChange(const std::function<bool()>& steps) override;

    bool checkPassword(const wxString& login, const wxString& password) override;

    // -1 where the table, the column or its "Max" key is missing.
    int maxLoginLength() const override;
    int maxFirstNameLength() const override;
    int maxLastNameLength() const override;
    int maxPasswordLength() const override;
    int maxGroupNameLength() const override;
    int maxDescriptionLength() const override;

    ProviderResult storeAddUser(const UserManagerUser& user) override;
    ProviderResult storeModifyUser(const UserManagerUser& user, const wxString& firstName,
                                   const wxString& lastName, const wxString& password) override;
    ProviderResult storeRemoveUser(const wxString& login) override;
    ProviderResult storeAddGroup(const UserManagerGroup& group) override;
    ProviderResult storeModifyGroup(const UserManagerGroup& group,
                                    const wxString& description) override;
    ProviderResult storeRemoveGroup(const wxString& name) override;
    ProviderResult storeAddGroupToGroup(const UserManagerGroup& member,
                                        const UserManagerGroup& container) override;
    ProviderResult storeAddUserToGroup(const UserManagerUser& user,
                                       const UserManagerGroup& group) override;
    ProviderResult storeRemoveGroupFromGroup(const UserManagerGroup& member,
                                             const UserManagerGroup& container) override;
    ProviderResult storeRemoveUserFromGroup(const UserManagerUser& user,
                                            const UserManagerGroup& group) override;
    ProviderResult storeUserPermission(const wxString& login,
                                       const UserManagerPermission& entry) override;
    ProviderResult storeGroupPermission(const wxString& name,
                                        const UserManagerPermission& entry) override;

private:
    struct MaxLengths {
        int login = 0;
        int firstName = 0;
        int lastName = 0;
        int password = 0;
        int groupName = 0;
        int description = 0;
    };

    void readMaxLengths();
    void loadUsers();
    void loadGroups();
    void loadMembers();
    void loadPermissions();
    ProviderResult storePermission(const wxString& name, const wxString& type,
                                   const UserManagerPermission& entry, const wxString& failure);

    Database& database_;
    MaxLengths maxLengths_;
    bool usersRead_ = false;
};

} // namespace tavelon::ui
