/*
 * Opens a shared library with dlopen, looks symbols up in it and closes it with its owner. The
 * handle alone says whether a library is held: when it is null, unload does nothing and a lookup
 * finds nothing. A move hands the handle on and leaves the source empty.
 */
#include "dynamic_library.h"

#include <dlfcn.h>

namespace tavelon::platform {

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) {
    load(path);
}

DynamicLibrary::~DynamicLibrary() {
    unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(other.handle_)
    , path_(std::move(other.path_)) {
    // Two owners of one handle would each close it.
    other.handle_ = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        unload();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = nullptr;
    }
    return *this;
}

void DynamicLibrary::load(const std::filesystem::path& path) {
    // The old library goes first, so addresses taken from it end here even if the new load fails.
    unload();
    // dlopen searches the library path for a bare name: always hand it a path with a folder.
    std::filesystem::path full = path.has_parent_path() ? path : std::filesystem::path(".") / path;
    // RTLD_NOW resolves undefined functions here, so a missing one fails the load and not a later
    // call.
    handle_ = ::dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror forgets its text once read, so it is read once and kept.
        const char* why = ::dlerror();
        throw DynamicLibraryError("Cannot load library " + path.string() +
                                  (why ? std::string(": ") + why : std::string()));
    }
    path_ = path;
}

void DynamicLibrary::unload() {
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::findSymbol(const std::string& name) const {
    if (!handle_)
        return nullptr;
    ::dlerror();
    return ::dlsym(handle_, name.c_str());
}

void* DynamicLibrary::symbol(const std::string& name) const {
    void* address = findSymbol(name);
    if (!address)
        throw DynamicLibraryError("Cannot find function " + name + " in library " + path_.string());
    return address;
}

} // namespace tavelon::platform
