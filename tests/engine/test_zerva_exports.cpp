/*
 * Compares the names exported by the two built shared libraries with fixed lists, then checks that
 * they also bind at run time. The lists are compared as whole sets, so an extra symbol fails as
 * surely as a missing one.
 */
#include "tavelon/test/test_paths.h"
#include "zerva_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// Every symbol the library defines in its dynamic symbol table, whatever its kind.
std::set<std::string> definedDynamicSymbols(const std::string& library) {
    std::set<std::string> names;
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        // Each line reads address, type, name. A line with fewer fields leaves the name empty and
        // is passed over.
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        if (!name.empty())
            names.insert(name);
    }
    // The exit status of nm comes back here, so a library it cannot read is reported as such and
    // not just as an empty set.
    EXPECT_EQ(::pclose(pipe), 0);
    return names;
}

// Internal helpers and C++ symbols must stay hidden in the build, since any that became visible
// would appear in the set.
TEST(ZervaExports, EngineExportsExactlyItsFourteenFunctions) {
    std::set<std::string> expected{
        "zerva_context_create",
        "zerva_context_free",
        "zerva_set_debug_callback",
        "zerva_compile_string",
        "zerva_compile_file",
        "zerva_compile_error",
        "zerva_interprete",
        "zerva_add_extension",
        "zerva_value_as_string",
        "zerva_value_as_number",
        "zerva_value_create_string",
        "zerva_value_free",
        "zerva_variable_get_reference",
        "zerva_value_array_item_ref",
    };
    EXPECT_EQ(definedDynamicSymbols(tavelon::test::builtFile("libzerva.so")), expected);
}

TEST(ZervaExports, ExtensionsExportExactlyTheirEightFunctions) {
    std::set<std::string> expected{
        "zerva_ext_all_init",    "zerva_ext_all_close",    "zerva_ext_sql_init",
        "zerva_ext_sql_close",   "zerva_ext_file_init",    "zerva_ext_file_close",
        "zerva_ext_string_init", "zerva_ext_string_close",
    };
    EXPECT_EQ(definedDynamicSymbols(tavelon::test::builtFile("libzerva_extensions.so")), expected);
}

TEST(ZervaExports, EveryFunctionBindsByNameFromTheBuiltLibraries) {
    // The constructor binds all twenty-two and throws naming any that is missing.
    tavelon::test::ZervaApi api;
    // One pointer is checked from each library: the first from the engine, the second from the
    // extensions.
    EXPECT_NE(api.value_array_item_ref, nullptr);
    EXPECT_NE(api.ext_string_close, nullptr);
}

} // namespace
