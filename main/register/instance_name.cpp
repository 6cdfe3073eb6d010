/*
 * Derives the name of an instance lock file from the program's arguments and words the refusal of
 * the private folder that holds it. The same arguments in the same order give the same file, so
 * instances started alike meet at one lock.
 */
#include "main/register/instance_name.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tavelon::assets {

namespace {

// 64-bit FNV-1a: stable across builds and machines, which std::hash is not.
void hashBytes(std::uint64_t& hash, const void* data, std::size_t size) {
    // The exclusive-or must precede the multiplication, as FNV-1a defines it; the product wraps
    // modulo 2^64, which is well defined for an unsigned type.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
}

// The system's reason in Polish where the user can act on it; the system's own words otherwise.
std::string systemErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "brak uprawnień";
    case ENOSPC:
        return "brak miejsca na dysku";
    case EROFS:
        return "system plików jest tylko do odczytu";
    case ENOENT:
    case ENOTDIR:
        return "nie ma folderu nadrzędnego";
    default:
        return std::strerror(error);
    }
}

} // namespace

std::string instanceLockName(const std::vector<std::string>& arguments) {
    // The standard FNV-1a start value; with no arguments it remains as it is and the name is
    // "tavelon-cbf29ce484222325.lock".
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::string& argument : arguments) {
        // The length first: no argument can run into the next one.
        const std::uint64_t length = argument.size();
        // {"ab", "c"} hashes 2, ab, 1, c and {"a", "bc"} hashes 1, a, 2, bc, although the joined
        // texts are equal.
        hashBytes(hash, &length, sizeof length);
        hashBytes(hash, argument.data(), argument.size());
    }
    // Sixteen hexadecimal digits and the terminator; the format pads with zeros, so the name has a
    // constant length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("tavelon-") + text + ".lock";
}

std::filesystem::path instanceLockFile(const std::vector<std::string>& arguments) {
    return platform::runtimeFolder() / instanceLockName(arguments);
}

std::string runtimeFolderRefusalText(const platform::PrivateFolderError& error) {
    using Reason = platform::PrivateFolderError::Reason;
    const std::string folder = error.folder().string();
    std::string what;
    switch (error.reason()) {
    case Reason::CannotCreate:
        // Returns at once because the closing advice to remove the folder makes no sense when none
        // could be created.
        return "Nie można utworzyć prywatnego folderu programu " + folder + ": " +
               systemErrorText(error.systemError()) + ".";
    case Reason::Link:
        what = "W miejscu prywatnego folderu programu " + folder +
               " jest dowiązanie symboliczne, a nie folder.";
        break;
    case Reason::NotAFolder:
        what = "W miejscu prywatnego folderu programu " + folder + " jest plik, a nie folder.";
        break;
    case Reason::OtherOwner:
        what = "Prywatny folder programu " + folder + " należy do innego użytkownika (UID " +
               std::to_string(error.owner()) + ").";
        break;
    case Reason::OpenToOthers: {
        char mode[8];
        // Octal with leading zeros, to compare with the required 0700: mode 0755 is shown as
        // "0755".
        std::snprintf(mode, sizeof mode, "%04o", error.mode());
        what = "Prywatny folder programu " + folder +
               " jest dostępny dla innych użytkowników (uprawnienia " + mode + ", wymagane 0700).";
        break;
    }
    }
    return what +
           "\nMógł go tam umieścić ktoś inny, więc ze względów bezpieczeństwa program go nie "
           "użyje. Usuń go (albo poproś o to administratora) i uruchom program ponownie: "
           "program utworzy folder na nowo.";
}

} // namespace tavelon::assets
