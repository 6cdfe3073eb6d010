// The lock file's name: one per complete command line.

#include "main/register/instance_name.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using tavelon::assets::instanceLockName;

namespace {

using Args = std::vector<std::string>;

TEST(InstanceLockName, SameCommandLineMeetsTheSameLockAndAnyChangeAnother) {
    const Args base = {"/opt/tavelon/tavelon", "--baza", "firma a"};
    EXPECT_EQ(instanceLockName(base), instanceLockName(Args(base)));
    EXPECT_TRUE(
        std::regex_match(instanceLockName(base), std::regex("tavelon-[0-9a-f]{16}\\.lock")));

    struct Case {
        const char* what;
        Args other;
    };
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

} // namespace
