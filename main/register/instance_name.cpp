#include "main/register/instance_name.h"

#include "platform/paths.h"

#include <cstdint>
#include <cstdio>

namespace tavelon::assets {

namespace {

// 64-bit FNV-1a: stable across builds and machines, which std::hash is not.
void hashBytes(std::uint64_t& hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
}

} // namespace

std::string instanceLockName(const std::vector<std::string>& arguments) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::string& argument : arguments) {
        // The length first: no argument can run into the next one.
        const std::uint64_t length = argument.size();
        hashBytes(hash, &length, sizeof length);
        hashBytes(hash, argument.data(), argument.size());
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("tavelon-") + text + ".lock";
}

std::filesystem::path instanceLockFile(const std::vector<std::string>& arguments) {
    return platform::runtimeFolder() / instanceLockName(arguments);
}

} // namespace tavelon::assets
