#include "ui/users/password_hash.h"
#include "ui/core/wx_utf8.h"

#include <sodium.h>

#include <array>
#include <string>

namespace tavelon::ui {

namespace {

constexpr char argon2idPrefix[] = "$argon2id$";

bool sodiumReady() {
    // Safe to call from any thread and any number of times.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isArgon2id(const std::string& stored) {
    return stored.starts_with(argon2idPrefix);
}

// The UTF-8 bytes of a password, wiped when they go.
class SecretBytes {
public:
    explicit SecretBytes(const wxString& text)
        : bytes_(text.utf8_string()) {}
    ~SecretBytes() { sodium_memzero(bytes_.data(), bytes_.size()); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const std::string& get() const { return bytes_; }

private:
    std::string bytes_;
};

using Digest = std::array<unsigned char, crypto_generichash_BYTES>;

Digest digestOf(const std::string& bytes) {
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                       0);
    return digest;
}

} // namespace

std::optional<wxString> hashPassword(const wxString& password) {
    if (password.empty())
        return wxString();
    if (!sodiumReady())
        return std::nullopt;
    const SecretBytes bytes(password);
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), bytes.get().data(), bytes.get().size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return fromUtf8(out.data());
}

bool verifyPassword(const wxString& stored, const wxString& password) {
    if (stored.empty())
        return password.empty();
    const std::string storedBytes = stored.utf8_string();
    const SecretBytes typed(password);
    if (!sodiumReady())
        return false;
    if (isArgon2id(storedBytes)) {
        return crypto_pwhash_str_verify(storedBytes.c_str(), typed.get().data(),
                                        typed.get().size()) == 0;
    }
    // Plain text of an older database: equal digests of both texts, compared in constant time,
    // so neither the place of a difference nor a difference of length shows in the timing.
    Digest storedDigest = digestOf(storedBytes);
    Digest typedDigest = digestOf(typed.get());
    const bool equal = sodium_memcmp(storedDigest.data(), typedDigest.data(), Digest().size()) == 0;
    sodium_memzero(storedDigest.data(), storedDigest.size());
    sodium_memzero(typedDigest.data(), typedDigest.size());
    return equal;
}

bool needsUpgrade(const wxString& stored) {
    if (stored.empty())
        return false;
    const std::string storedBytes = stored.utf8_string();
    if (!isArgon2id(storedBytes))
        return true;
    if (!sodiumReady())
        return false;
    // 1 for other limits, -1 for a string that is no valid hash: replace both.
    return crypto_pwhash_str_needs_rehash(storedBytes.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

} // namespace tavelon::ui
