// The lock file's name: one per complete command line.

#include "main/register/instance_name.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <string>
#include <vector>

using tavelon::assets::instanceLockName;
using tavelon::assets::runtimeFolderRefusalText;
using tavelon::platform::PrivateFolderError;

namespace {

using Args = std::vector<std::string>;

// Each row of the table departs from the base command line in one way only, so a failure points at
// the single difference that the lock name missed.
TEST(InstanceLockName, SameCommandLineMeetsTheSameLockAndAnyChangeAnother) {
    const Args base = {"/opt/tavelon/tavelon", "--baza", "firma a"};
    // The copy is a separate vector with equal strings, so the name has to depend on the contents
    // and not on which object holds them.
    EXPECT_EQ(instanceLockName(base), instanceLockName(Args(base)));
    EXPECT_TRUE(
        std::regex_match(instanceLockName(base), std::regex("tavelon-[0-9a-f]{16}\\.lock")));

    struct Case {
        const char* what;
        Args other;
    };
    // Two rows catch a name built from arguments simply run together. Joined with spaces, "firma
    // a" and the pair "firma", "a" give the same text; joined with nothing between, "--baza" and
    // "firma a" equal the single "--bazafirma a".
    const Case differing[] = {
        {"one more argument", {"/opt/tavelon/tavelon", "--baza", "firma a", "x"}},
        {"an empty argument more", {"/opt/tavelon/tavelon", "--baza", "firma a", ""}},
        {"another program path", {"./tavelon", "--baza", "firma a"}},
        {"arguments split otherwise", {"/opt/tavelon/tavelon", "--baza", "firma", "a"}},
        {"arguments joined", {"/opt/tavelon/tavelon", "--bazafirma a"}},
        {"arguments swapped", {"/opt/tavelon/tavelon", "firma a", "--baza"}},
        {"case of a letter", {"/opt/tavelon/tavelon", "--Baza", "firma a"}},
    };
    for (const Case& c : differing)
        EXPECT_NE(instanceLockName(c.other), instanceLockName(base)) << c.what;
}

// The start's words for a refused runtime folder name the folder and what stands there, in
// Polish, and say what to do.
TEST(RuntimeFolderRefusalText, NamesTheFolderAndWhatIsWrongWithIt) {
    using Reason = PrivateFolderError::Reason;
    struct Case {
        PrivateFolderError error;
        const char* saying;
    };
    // The numbers after the path are the errno, the owner's UID and the permission bits. The mode
    // is an octal literal, so 0755 must come out as the digits 0755 and not as decimal 493.
    const Case cases[] = {
        {PrivateFolderError(Reason::Link, "/tmp/tavelon-1000"),
         "W miejscu prywatnego folderu programu /tmp/tavelon-1000 jest dowiązanie symboliczne, a "
         "nie folder."},
        {PrivateFolderError(Reason::NotAFolder, "/tmp/tavelon-1000"),
         "W miejscu prywatnego folderu programu /tmp/tavelon-1000 jest plik, a nie folder."},
        {PrivateFolderError(Reason::OtherOwner, "/tmp/tavelon-1000", 0, 1001),
         "Prywatny folder programu /tmp/tavelon-1000 należy do innego użytkownika (UID 1001)."},
        {PrivateFolderError(Reason::OpenToOthers, "/tmp/tavelon-1000", 0, 1000, 0755),
         "Prywatny folder programu /tmp/tavelon-1000 jest dostępny dla innych użytkowników "
         "(uprawnienia 0755, wymagane 0700)."},
    };
    for (const Case& c : cases) {
        const std::string text = runtimeFolderRefusalText(c.error);
        // rfind with position 0 can match only at the very start, so this checks a prefix and
        // leaves the advice after it free.
        EXPECT_EQ(text.rfind(c.saying, 0), 0u) << text;
        EXPECT_NE(text.find("Usuń go"), std::string::npos) << text;
    }
    // This text is compared whole: the errno appears in words and no advice to remove anything
    // follows.
    EXPECT_EQ(runtimeFolderRefusalText(
                  PrivateFolderError(Reason::CannotCreate, "/tmp/tavelon-1000", EACCES)),
              "Nie można utworzyć prywatnego folderu programu /tmp/tavelon-1000: brak uprawnień.");
}

} // namespace
