#include "ASUserManager.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/texception.h"

#include <cstring>
#include <string.h>

namespace tavelon::kestrel {

ILink<TASUserManager> UserManager;

namespace {

// Overwrites a secret before its memory is given back.
void wipe(std::string& secret) {
    if (!secret.empty())
        ::explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// The buffers handed to the login function: zeroed before the call, wiped when they go.
struct LoginBuffers {
    char userName[TASUserManager::loginBufferSize] = {};
    char password[TASUserManager::loginBufferSize] = {};
    LoginBuffers() = default;
    LoginBuffers(const LoginBuffers&) = delete;
    LoginBuffers& operator=(const LoginBuffers&) = delete;
    ~LoginBuffers() {
        ::explicit_bzero(userName, sizeof userName);
        ::explicit_bzero(password, sizeof password);
    }
};

// The length of a buffer's zero-terminated text; the buffer's size when it holds no zero.
std::size_t textLength(const char* buffer) {
    return ::strnlen(buffer, TASUserManager::loginBufferSize);
}

} // namespace

TASUserManager::TASUserManager(TComponent* owner)
    : TComponent(owner) {
    if (UserManager.target())
        throw Exception("Only one User Manager can exist.");
    UserManager.setTarget(this);
}

TASUserManager::~TASUserManager() {
    if (UserManager.target() == this)
        UserManager.setTarget(nullptr);
    wipe(userPassword_);
    // The link server then says goodbye to any links still attached.
}

void TASUserManager::Logout() {
    linkServ_.broadcast("BeforeLogout");
    userName_.clear();
    wipe(userPassword_);
}

bool TASUserManager::LoginDialog(TLoginFunction login) {
    Logout();
    if (!login) {
        KESTREL_LOG("TASUserManager::LoginDialog: no login function");
        return false;
    }
    LoginBuffers buffers;
    if (login(buffers.userName, buffers.password) == 0)
        return false;
    const std::size_t nameLength = textLength(buffers.userName);
    const std::size_t passwordLength = textLength(buffers.password);
    // A text without its zero inside the buffer was not written as agreed: no login.
    if (nameLength == loginBufferSize || passwordLength == loginBufferSize) {
        KESTREL_LOG("TASUserManager::LoginDialog: the login function wrote an unterminated text");
        return false;
    }
    userName_.assign(buffers.userName, nameLength);
    // Straight into the kept text: no other copy of the password is left behind.
    userPassword_.assign(buffers.password, passwordLength);
    KESTREL_EMIT_1(userLoggedIn, userName_);
    linkServ_.broadcast("AfterLogin");
    return true;
}

} // namespace tavelon::kestrel
