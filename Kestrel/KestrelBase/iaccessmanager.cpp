/*
 * Stands between the program and three access functions given at construction, which register,
 * unregister and check objects by name. The first manager made also serves the static allowed(). A
 * dialog's user buttons are registered and later checked under the same built name, and a login
 * reported by the user manager is passed on as accessChanged, the moment to apply the rights
 * again.
 */
#include "iaccessmanager.h"

#include "Kestrel/KestrelBase/ASUserManager.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"

namespace tavelon::kestrel {

namespace {

IAccessManager* globalAccessManager = nullptr;

std::string withoutAccelerator(std::string caption) {
    removeAll(caption, "&");
    return caption;
}

} // namespace

IAccessManager::IAccessManager(TComponent* owner, TRegisterAccessObject registerObject,
                               TUnregisterAccessObject unregisterObject,
                               TCheckObjectAccess checkObject)
    : TComponent(owner)
    , register_(registerObject)
    , unregister_(unregisterObject)
    , check_(checkObject) {
    UserManager.connect("AfterLogin", this, &IAccessManager::afterLogin);
    // A later manager does not replace the first. When the first is destroyed, allowed() answers
    // false until another manager is constructed.
    if (!globalAccessManager)
        globalAccessManager = this;
}

IAccessManager::~IAccessManager() {
    // Without this the next login broadcast would call a destroyed object.
    UserManager.disconnect(this, &IAccessManager::afterLogin);
    if (globalAccessManager == this)
        globalAccessManager = nullptr;
}

IAccessManager* IAccessManager::global() {
    return globalAccessManager;
}

bool IAccessManager::allowed(const std::string& name) {
    return globalAccessManager && globalAccessManager->checkAccess(name);
}

void IAccessManager::registerGroup(const std::string& parentGroup, const std::string& name) {
    registerObject(parentGroup, name, nullptr, "");
}

void IAccessManager::registerObject(const std::string& group, const std::string& name,
                                    const TBitmap* bitmap, const std::string& caption) {
    if (!register_) {
        KESTREL_LOG("IAccessManager: no register function for " + name);
        return;
    }
    // The texts may be temporaries, as in registerUserButtons, so a register function that keeps
    // them must copy them.
    register_(group.c_str(), name.c_str(), bitmap ? bitmap->Handle() : nullptr, caption.c_str());
}

void IAccessManager::unregisterObject(const std::string& name) {
    if (!unregister_) {
        KESTREL_LOG("IAccessManager: no unregister function for " + name);
        return;
    }
    unregister_(name.c_str());
}

// Access is refused unless everything needed is there: a check function, a user manager and a
// logged-in user. Only then is the function asked.
bool IAccessManager::checkAccess(const std::string& name) const {
    if (!check_)
        return false;
    const TASUserManager* users = UserManager.target();
    if (!users || users->UserName().empty())
        return false;
    return check_(name.c_str()) != 0;
}

// Dialog "Orders" with the caption "&Print" gives "Orders_Print". Moving the accelerator keeps the
// name, but a changed caption makes a different object, and two buttons with the same caption
// share one.
std::string IAccessManager::userButtonObjectName(const std::string& dialogName,
                                                 const TUserButton& button) {
    return dialogName + "_" + withoutAccelerator(button.DisplayName());
}

void IAccessManager::registerUserButtons(const std::string& parentGroup,
                                         const std::string& dialogName, const TASDialog& dialog) {
    registerGroup(parentGroup, dialogName);
    const auto& buttons = dialog.UserButtons();
    for (int i = 0; i < buttons.Count(); ++i) {
        const TUserButton& button = *buttons.Items(i);
        registerObject(dialogName, userButtonObjectName(dialogName, button), &button.Glyph(),
                       withoutAccelerator(button.DisplayName()));
    }
}

void IAccessManager::applyToUserButtons(TASDialog& dialog, const std::string& dialogName) {
    auto& buttons = dialog.UserButtons();
    for (int i = 0; i < buttons.Count(); ++i) {
        TUserButton& button = *buttons.Items(i);
        // Replaces whatever state the button had. SetEnabled also updates a linked toolbar button,
        // so this works before and after the form is built.
        button.SetEnabled(checkAccess(userButtonObjectName(dialogName, button)));
    }
}

// LoginDialog stores the user name before it broadcasts, so receivers of accessChanged can already
// call checkAccess for the new user.
void IAccessManager::afterLogin() {
    KESTREL_LOG("AfterLogin handler");
    KESTREL_EMIT(accessChanged);
}

} // namespace tavelon::kestrel
