#pragma once

// A stand-in for the dialog library's rights functions: a logged-in user "jan" who may use the
// objects in the granted set, and a record of what was registered.

#include "Kestrel/KestrelBase/ASUserManager.h"
#include "Kestrel/KestrelBase/iaccessmanager.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavelon::test {

struct FakeRights {
    std::set<std::string> granted;
    std::vector<std::string> registered;
    std::vector<std::string> unregistered;

    static FakeRights*& current() {
        static FakeRights* rights = nullptr;
        return rights;
    }
    static void registerObject(const char*, const char* name, const wxBitmap*, const char*) {
        current()->registered.push_back(name);
    }
    static void unregisterObject(const char* name) { current()->unregistered.push_back(name); }
    static int check(const char* name) { return current()->granted.count(name) ? 1 : 0; }
    static int login(char* user, char* password) {
        std::strcpy(user, "jan");
        std::strcpy(password, "x");
        return 1;
    }
};

// Installs the fake rights with a logged-in user for its life.
class LoggedInRights {
public:
    LoggedInRights() {
        FakeRights::current() = &rights;
        access_ = std::make_unique<tavelon::kestrel::IAccessManager>(
            nullptr, &FakeRights::registerObject, &FakeRights::unregisterObject,
            &FakeRights::check);
        users_ = std::make_unique<tavelon::kestrel::TASUserManager>(nullptr);
        users_->LoginDialog(&FakeRights::login);
    }
    ~LoggedInRights() {
        users_.reset();
        access_.reset();
        FakeRights::current() = nullptr;
    }
    LoggedInRights(const LoggedInRights&) = delete;
    LoggedInRights& operator=(const LoggedInRights&) = delete;

    // Tells everyone that the rights changed.
    void changed() { access_->afterLogin(); }

    FakeRights rights;

private:
    std::unique_ptr<tavelon::kestrel::IAccessManager> access_;
    std::unique_ptr<tavelon::kestrel::TASUserManager> users_;
};

} // namespace tavelon::test
