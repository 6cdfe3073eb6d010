#pragma once

#include <wx/string.h>

#include <optional>

namespace tavelon::ui {

// Stored forms of passwords. A password is kept as a salted Argon2id hash (libsodium's string
// form, beginning "$argon2id$"); an account without a password keeps "". Any other stored text
// is the plain password of an older database, which still checks until it is replaced.

// The stored form of a typed password: "" for the empty password, else a new Argon2id string
// with a fresh salt. Empty when hashing failed (out of memory); the caller must not store then.
std::optional<wxString> hashPassword(const wxString& password);

// Whether the typed password matches the stored form. "" accepts only the empty password; an
// Argon2id string is verified; other text is compared exactly (case, blanks), in time that does
// not depend on where the texts differ.
bool verifyPassword(const wxString& stored, const wxString& password);

// Whether the stored form should be replaced by a new hash after a successful login: plain
// text, or a hash made with weaker limits than the current ones. "" needs nothing.
bool needsUpgrade(const wxString& stored);

} // namespace tavelon::ui
