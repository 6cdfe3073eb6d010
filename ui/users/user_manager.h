#pragma once

#include "ui/core/global_object.h"
#include "ui/core/signals.h"
#include "ui/users/object_pictures.h"
#include "ui/users/user_manager_data_provider.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <memory>

// Windows pass through the user manager only as the place its windows open over.
class wxWindow;

namespace tavelon::ui {

// What the login procedure needs of its window: the login dialog, or a scripted stand-in.
class LoginForm {
public:
    virtual ~LoginForm() = default;

    // Shows the first step and runs the window modally; true when it ended with OK.
    virtual bool execute() = 0;
    virtual wxString loginName() const = 0;
    virtual wxString password() const = 0;
    virtual void setEmptyPasswordMode() = 0;
    // Emitted with the login name when the first step is confirmed.
    virtual signal_1<const wxString&>& loginNameSignal() = 0;
};

// The window the manager's windows open over, or null once it is gone (followWindow in
// ui/windows/window_helpers.h follows one).
using ParentWindow = std::function<wxWindow*()>;

using LoginFormFactory =
    std::function<std::unique_ptr<LoginForm>(wxWindow* parent, const wxArrayString& logins)>;

// Runs the administration dialog modally over the store and deletes it afterwards; access mode
// adds the protected objects and their permissions.
using AdministrationDialogRunner = std::function<void(
    wxWindow* parent, UserManagerDataProvider& store, UserManagerDataProvider* authProvider,
    bool accessMode, const wxString& title)>;

// The front of the user system: the store, who is logged in, the login procedure, the access
// checks and the registration of protected objects. The first one constructed is the global one.
class UserManager : public GlobalObject<UserManager> {
public:
    static constexpr const char* administratorLogin = "Administrator";
    static constexpr const char* administratorsGroup = "Administrators";

    // Takes both stores; the authentication store may be null. The pictures become the data
    // store's and show "System" and "Dialogs"; without them no object has a picture.
    explicit UserManager(std::unique_ptr<UserManagerDataProvider> dataProvider,
                         std::unique_ptr<UserManagerDataProvider> authProvider = nullptr,
                         std::unique_ptr<ObjectPictures> pictures = nullptr);
    ~UserManager();

    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    UserManagerDataProvider& provider() const { return *dataProvider_; }
    void setParent(ParentWindow window) { parentWindow_ = std::move(window); }
    wxWindow* parent() const { return parentWindow_ ? parentWindow_() : nullptr; }

    // The window of the login procedure; without one every procedure ends as if closed.
    void setLoginFormFactory(LoginFormFactory factory) { loginFormFactory_ = std::move(factory); }
    // The window of both administration dialogs; without one they open nothing.
    void setAdministrationDialogRunner(AdministrationDialogRunner runner) {
        administrationDialogRunner_ = std::move(runner);
    }
    // The password a newly made administrator account starts with.
    void setInitialAdministratorPassword(const wxString& password) {
        initialAdministratorPassword_ = password;
    }

    wxString userName() const { return currentUser_; }
    wxString userPassword() const { return currentPassword_; }

    // Emits beforeLogout, then forgets the user and the password.
    void logout();
    // Checks the password and makes the user the logged-in one. A stored form that is plain
    // text or an outdated hash is replaced by a new hash; a failed write leaves the login.
    bool login(const wxString& login, const wxString& password);
    // The login procedure over the parent: at most three attempts, each refusal reported once.
    bool loginDialog();
    void loginNameEntered(LoginForm* dialog, const wxString& login);
    bool userInfo(const wxString& login, wxString& firstName, wxString& lastName,
                  wxString& password) const;
    // Fails closed: nobody logged in or an unknown object is no access.
    bool checkAccess(const wxString& objectName) const;

    // The password is the typed one; the store keeps its hash.
    bool addUser(const wxString& login, const wxString& firstName, const wxString& lastName,
                 const wxString& password);
    bool addGroup(const wxString& name, const wxString& description);
    bool addRight(const wxString& groupName, const wxString& unused, const wxString& objectName,
                  bool allow);

    // The picture is an index into the data store's pictures, or -1 for none.
    void registerAccessManagerObject(const wxString& parentName, const wxString& name,
                                     int imageIndex, const wxString& caption);
    void unregisterAccessManagerObject(const wxString& name);

    // The administration dialog in user-manager mode, then in access-manager mode. Neither
    // loads the store: both are meant for use after a login.
    void userManagerDialog();
    void accessManagerDialog();

    signal_1<const wxString&> userLoggedIn;
    signal beforeLogout;

private:
    void loadOnce();
    // The administrator, its group, the membership and its right on "System" as one change,
    // taken into the model only once storage has accepted all four.
    void createAdministrator();
    void upgradeStoredPassword(const wxString& login, const wxString& password);

    ParentWindow parentWindow_;
    std::unique_ptr<UserManagerDataProvider> dataProvider_;
    std::unique_ptr<UserManagerDataProvider> authProvider_;
    bool dataLoaded_ = false;
    bool authLoaded_ = false;
    wxString currentUser_;
    wxString currentPassword_;
    wxString initialAdministratorPassword_;
    LoginFormFactory loginFormFactory_;
    AdministrationDialogRunner administrationDialogRunner_;
};

} // namespace tavelon::ui
