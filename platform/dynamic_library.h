#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tavelon::platform {

// A failed load or lookup; the message names the library and, for a lookup, the symbol.
class DynamicLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A shared library loaded by path (never through the search path) and unloaded with its owner.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    explicit DynamicLibrary(const std::filesystem::path& path);
    ~DynamicLibrary();

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    void load(const std::filesystem::path& path);
    void unload();
    bool loaded() const { return handle_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    // The address of a symbol; throws DynamicLibraryError naming the symbol and the library.
    void* symbol(const std::string& name) const;
    // Null when the library has no such symbol.
    void* findSymbol(const std::string& name) const;

    template <typename F>
    F function(const std::string& name) const {
        return reinterpret_cast<F>(symbol(name));
    }

private:
    void* handle_ = nullptr;
    std::filesystem::path path_;
};

} // namespace tavelon::platform
