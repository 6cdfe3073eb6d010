#include "tavelon/test/toolkit_asserts.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // UTF-8 text conversions, "C" numbers: as in the program.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    tavelon::test::failTestsOnToolkitAsserts();
    const int result = RUN_ALL_TESTS();
    return tavelon::test::toolkitAssertedOutsideTests() ? 1 : result;
}
