/*
 * Ties the user store, an optional authentication store and the windows into one login session.
 * loginDialog() ends the old session, loads the store, creates an administrator if there are no
 * users, and feeds the entered name and password to login(). login() sets the current user, whom
 * checkAccess() then asks the store about. Both stores are loaded on first need, tracked by one
 * flag each. The windows come from callbacks set from outside, so without them no login or
 * administration window opens.
 */
#include "ui/users/user_manager.h"

#include "platform/prompter.h"
#include "ui/users/password_hash.h"

#include <wx/intl.h>
#include <wx/log.h>

namespace tavelon::ui {

namespace {

// Counts refused passwords; closing the form ends the procedure at once.
constexpr int maxAttempts = 3;

} // namespace

UserManager::UserManager(std::unique_ptr<UserManagerDataProvider> dataProvider,
                         std::unique_ptr<UserManagerDataProvider> authProvider,
                         std::unique_ptr<ObjectPictures> pictures)
    : dataProvider_(std::move(dataProvider))
    , authProvider_(std::move(authProvider)) {
    int systemPicture = -1;
    int dialogsPicture = -1;
    // The indices must be taken before the move, which leaves pictures empty. Without pictures
    // both stay -1.
    if (pictures) {
        systemPicture = pictures->addFile("database_16.png");
        dialogsPicture = pictures->addFile("table_16.png");
        dataProvider_->setPictures(std::move(pictures));
    }
    // "System" comes first because registering "Dialogs" looks its parent up by name.
    registerAccessManagerObject(wxString(), "System", systemPicture, wxString());
    registerAccessManagerObject("System", "Dialogs", dialogsPicture, wxString());
}

// Left to themselves the members would go in reverse order, the authentication store first. Here
// the data store goes first, while the signals and callbacks still exist.
UserManager::~UserManager() {
    dataProvider_.reset();
    authProvider_.reset();
}

// The signal comes before the clearing, so its handlers can still read who is leaving.
void UserManager::logout() {
    beforeLogout.emit();
    currentUser_.clear();
    // The password goes with the user: nobody may read it after the session ended.
    currentPassword_.clear();
}

// The flag is set after load() returns, so a load that throws is tried again on the next call.
void UserManager::loadOnce() {
    if (dataLoaded_)
        return;
    dataProvider_->load();
    dataLoaded_ = true;
}

// With an authentication store a user must pass both: the data store has to know the login and the
// authentication store has to accept the password. A login missing from the data store is refused
// without asking the other. A refusal leaves the current user as it was.
bool UserManager::login(const wxString& login, const wxString& password) {
    loadOnce();
    bool accepted = false;
    if (authProvider_) {
        if (!authLoaded_) {
            authProvider_->load();
            authLoaded_ = true;
        }
        accepted = dataProvider_->user(login) && authProvider_->checkPassword(login, password);
    } else {
        accepted = dataProvider_->checkPassword(login, password);
        if (accepted)
            upgradeStoredPassword(login, password);
    }
    if (!accepted)
        return false;
    // User and password are set before the signal, so handlers already see the new session.
    currentUser_ = login;
    currentPassword_ = password;
    userLoggedIn.emit(currentUser_);
    return true;
}

// Runs only after the password was accepted, as that is when its plain text is at hand. The names
// are passed back unchanged, because modifyUser() takes them along with the password. Failures are
// only logged, so the user still gets in with the old form.
void UserManager::upgradeStoredPassword(const wxString& login, const wxString& password) {
    const UserManagerUser* record = dataProvider_->user(login);
    if (!record || !needsUpgrade(record->password()))
        return;
    const std::optional<wxString> stored = hashPassword(password);
    if (!stored) {
        wxLogDebug("The password of \"%s\" could not be hashed; it stays as stored.", login);
        return;
    }
    const ProviderResult result =
        dataProvider_->modifyUser(*record, record->firstName(), record->lastName(), *stored);
    if (!result.ok)
        wxLogDebug("The password of \"%s\" could not be stored hashed: %s", login, result.message);
}

// Writes to storage with temporary records first and builds the lasting ones in the model
// afterwards, so a refused write leaves no administrator in memory that storage lacks. If the
// password cannot be hashed, nothing is created.
void UserManager::createAdministrator() {
    const wxString lastName = _("System administrator");
    const wxString description = _("System administrators");
    const std::optional<wxString> stored = hashPassword(initialAdministratorPassword_);
    if (!stored)
        return;
    UserManagerUser user(administratorLogin, wxString(), lastName, *stored, dataProvider_.get());
    UserManagerGroup group(administratorsGroup, description, dataProvider_.get());
    const UserManagerPermission allow("System", pvAllow);
    // User and group are written before the membership and the right that refer to them, and &&
    // stops at the first refusal.
    const bool stored4 = dataProvider_->runAsOneChange([&] {
        return dataProvider_->storeAddUser(user).ok && dataProvider_->storeAddGroup(group).ok &&
               dataProvider_->storeAddUserToGroup(user, group).ok &&
               dataProvider_->storeGroupPermission(administratorsGroup, allow).ok;
    });
    if (!stored4) {
        // Another first start may have stored it meanwhile: the users are what the store
        // holds now, so that its administrator can log in here too.
        wxLogDebug("The administrator account could not be stored; the users are read again.");
        dataProvider_->load();
        return;
    }
    // Repeats the four stored steps in the model: user, group, membership, right.
    UserManagerUser* held =
        dataProvider_->newUser(administratorLogin, wxString(), lastName, *stored);
    UserManagerGroup* heldGroup = dataProvider_->newGroup(administratorsGroup, description);
    heldGroup->linkUser(*held);
    dataProvider_->loadGroupPermission("System", heldGroup, pvAllow);
}

// Logging out first means that a closed form or a third refusal leaves nobody logged in, even if a
// user was before.
bool UserManager::loginDialog() {
    logout();
    loadOnce();
    // Only over a user list that was read: an unreadable table is no first start.
    if (dataProvider_->loginList().empty() && dataProvider_->usersRead())
        createAdministrator();
    if (!loginFormFactory_)
        return false;
    std::unique_ptr<LoginForm> dialog = loginFormFactory_(parent(), dataProvider_->loginList());
    // Lets loginNameEntered() switch the form to its empty-password mode as soon as the name is
    // confirmed. The form is reused for the next attempt.
    dialog->loginNameSignal().connect(dialog.get(), this, &UserManager::loginNameEntered);
    for (int failures = 0; failures < maxAttempts; ++failures) {
        if (!dialog->execute())
            return false;
        if (login(dialog->loginName(), dialog->password()))
            return true;
        platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon",
                                              _("Incorrect user name or password").utf8_string());
    }
    return false;
}

// With an authentication store the data store's passwords say nothing about the real ones:
// accounts added from a provider are stored with an empty one. The form is therefore left alone.
void UserManager::loginNameEntered(LoginForm* dialog, const wxString& login) {
    if (authProvider_)
        return;
    wxString firstName, lastName, password;
    if (userInfo(login, firstName, lastName, password) && password.empty())
        dialog->setEmptyPasswordMode();
}

// The password handed out is the stored form, such as a hash, not the typed one. For an unknown
// login the three outputs stay untouched.
bool UserManager::userInfo(const wxString& login, wxString& firstName, wxString& lastName,
                           wxString& password) const {
    const UserManagerUser* record = dataProvider_->user(login);
    if (!record)
        return false;
    firstName = record->firstName();
    lastName = record->lastName();
    password = record->password();
    return true;
}

bool UserManager::checkAccess(const wxString& objectName) const {
    if (currentUser_.empty())
        return false;
    return dataProvider_->checkAccess(currentUser_, objectName);
}

// The password is hashed before the store is asked, so a failed hash adds nothing.
bool UserManager::addUser(const wxString& login, const wxString& firstName,
                          const wxString& lastName, const wxString& password) {
    const std::optional<wxString> stored = hashPassword(password);
    if (!stored)
        return false;
    auto record =
        std::make_unique<UserManagerUser>(login, firstName, lastName, *stored, dataProvider_.get());
    return dataProvider_->addUser(record).ok;
}

bool UserManager::addGroup(const wxString& name, const wxString& description) {
    auto record = std::make_unique<UserManagerGroup>(name, description, dataProvider_.get());
    return dataProvider_->addGroup(record).ok;
}

// With allow false the group gets an explicit deny, not a neutral entry.
bool UserManager::addRight(const wxString& groupName, const wxString&, const wxString& objectName,
                           bool allow) {
    auto entry = std::make_unique<UserManagerPermission>(dataProvider_->accessObject(objectName),
                                                         allow ? pvAllow : pvDeny);
    return dataProvider_->setGroupPermission(groupName, entry).ok;
}

// An empty parentName makes a top-level object, as for "System". An empty caption is not set, so
// the object keeps the one it has.
void UserManager::registerAccessManagerObject(const wxString& parentName, const wxString& name,
                                              int imageIndex, const wxString& caption) {
    AccessManagerObject* parentObject =
        parentName.empty() ? nullptr : dataProvider_->accessObject(parentName);
    AccessManagerObject* object = dataProvider_->registerObject(parentObject, name, imageIndex);
    if (object && !caption.empty())
        object->setCaption(caption);
}

void UserManager::unregisterAccessManagerObject(const wxString& name) {
    dataProvider_->unregisterObject(name);
}

// The flag is shared with login(), so whichever comes first loads the authentication store and the
// other uses what is there.
void UserManager::userManagerDialog() {
    if (!administrationDialogRunner_)
        return;
    if (authProvider_ && !authLoaded_) {
        authProvider_->load();
        authLoaded_ = true;
    }
    administrationDialogRunner_(parent(), *dataProvider_, authProvider_.get(), false,
                                _("User manager"));
}

void UserManager::accessManagerDialog() {
    if (administrationDialogRunner_)
        administrationDialogRunner_(parent(), *dataProvider_, authProvider_.get(), true,
                                    _("Access manager"));
}

} // namespace tavelon::ui
