#pragma once

// Who is logged in to the main program. The login itself (dialog, passwords, rights) is the
// dialog library's; this object calls its login function, keeps what the user entered for the
// session and tells the program about logins through a signal and through the named events of
// the global link UserManager ("BeforeLogout", "AfterLogin").

#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/tcomponent.h"

#include <cstddef>
#include <string>

namespace tavelon::kestrel {

// The shape of the library's login function: it writes zero-terminated texts into the two
// buffers (user name, password) and returns nonzero when the user logged in.
using TLoginFunction = int (*)(char* userName, char* password);

class TASUserManager : public TComponent {
    // First made, last gone: it says goodbye to the links after everything else went.
    ILinkServ<TASUserManager> linkServ_;

public:
    // The size of each buffer handed to the login function.
    static constexpr std::size_t loginBufferSize = 1024;

    // Raises Exception "Only one User Manager can exist." while another one exists.
    explicit TASUserManager(TComponent* owner);
    ~TASUserManager() override;

    ILinkServ<TASUserManager>& linkServ() { return linkServ_; }

    // Logs the current user out, then runs the login function. True when a user logged in.
    bool LoginDialog(TLoginFunction login);
    // Broadcasts "BeforeLogout", then forgets the user; the password is wiped.
    void Logout();

    // Empty while nobody is logged in.
    const std::string& UserName() const { return userName_; }
    // Kept in memory for the session only (the attachments program needs it); never logged.
    const std::string& UserPassword() const { return userPassword_; }

    signal_1<std::string> userLoggedIn;

private:
    std::string userName_;
    std::string userPassword_;
};

// The program's link to its single user manager; empty while there is none.
extern ILink<TASUserManager> UserManager;

} // namespace tavelon::kestrel
