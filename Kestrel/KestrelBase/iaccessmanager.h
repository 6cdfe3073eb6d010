#pragma once

// The main program's side of the users' rights, which the dialog library stores and tests: the
// registration of protected objects and the access checks go to the library's functions, and
// every login is re-announced as accessChanged. Rights fail closed: without a check function,
// without an access manager or while nobody is logged in, nothing is allowed.

#include "Kestrel/KestrelBase/ASDialog.h"
#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/tbitmap.h"
#include "Kestrel/KestrelBase/tcomponent.h"

#include <string>

class wxBitmap;

namespace tavelon::kestrel {

// The library's rights functions. Texts are UTF-8 and valid only during the call; the bitmap
// is the toolkit's, or null.
using TRegisterAccessObject = void (*)(const char* group, const char* name, const wxBitmap* bitmap,
                                       const char* caption);
using TUnregisterAccessObject = void (*)(const char* name);
using TCheckObjectAccess = int (*)(const char* name);

class IAccessManager : public TComponent {
public:
    // The first one made becomes the global access manager. Its login handler is registered
    // on UserManager at once, also before the user manager exists.
    IAccessManager(TComponent* owner, TRegisterAccessObject registerObject,
                   TUnregisterAccessObject unregisterObject, TCheckObjectAccess checkObject);
    ~IAccessManager() override;

    // Null before the first and after its destruction.
    static IAccessManager* global();
    // The global access manager's answer; false without one.
    static bool allowed(const std::string& name);

    // A group is an object of its parent group, without picture and caption.
    void registerGroup(const std::string& parentGroup, const std::string& name);
    // An empty or missing picture crosses as null.
    void registerObject(const std::string& group, const std::string& name, const TBitmap* bitmap,
                        const std::string& caption);
    void unregisterObject(const std::string& name);
    // False without a check function or while nobody is logged in.
    bool checkAccess(const std::string& name) const;

    // The dialog as a group in the parent group, each user button as an object in it.
    void registerUserButtons(const std::string& parentGroup, const std::string& dialogName,
                             const TASDialog& dialog);
    // Each user button enabled exactly when its object is allowed.
    void applyToUserButtons(TASDialog& dialog, const std::string& dialogName);

    // The object name of a user button: the dialog name, "_" and the caption without "&".
    static std::string userButtonObjectName(const std::string& dialogName,
                                            const TUserButton& button);

    // The handler of "AfterLogin".
    virtual void afterLogin();

    signal accessChanged;

private:
    TRegisterAccessObject register_;
    TUnregisterAccessObject unregister_;
    TCheckObjectAccess check_;
};

} // namespace tavelon::kestrel
