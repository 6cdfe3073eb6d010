#include "zerva_api.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavelon::test::ZervaApi;

decltype(&zerva_value_create_string) makeText = nullptr;
decltype(&zerva_value_as_string) readText = nullptr;

zerva_value* echo(zerva_value* argument) {
    return makeText(readText(argument));
}

// What the binders do per report or document, many times over: a leak, a double free or a
// use after free here shows under AddressSanitizer (a build with -fsanitize=address).
TEST(ZervaLifecycle, CreateRunAndFreeLoopsLeaveNothingBehind) {
    ZervaApi api;
    makeText = api.value_create_string;
    readText = api.value_as_string;
    for (int i = 0; i < 200; ++i) {
        zerva_context* context = api.context_create();
        ASSERT_NE(context, nullptr);
        ASSERT_EQ(api.add_extension(context, "echo", echo, 1, 1), 0);
        ASSERT_EQ(api.ext_all_init(context, "TAVELON", "", ""), 0);

        // Values replaced in their slots and values never read both belong to the context.
        *api.variable_get_reference(context, "HEADER") = api.value_create_string("pierwszy");
        *api.variable_get_reference(context, "HEADER") = api.value_create_string("nagłówek");
        for (int k = 0; k < 5; ++k) {
            zerva_value** values = api.variable_get_reference(context, "values");
            zerva_value* key = api.value_create_string(("k" + std::to_string(k % 3)).c_str());
            zerva_value** item = api.value_array_item_ref(values, key);
            api.value_free(key);
            *item = api.value_create_string(std::to_string(k).c_str());
        }
        const bool failing = i % 4 == 3;
        std::string source = "{HEADER}:{for _, k in ipairs({'k0', 'k1', 'k2'}) do}"
                             "{echo(values[k])}{end}:{upper(trim(' x '))}";
        if (failing)
            source += "\n{nil .. 1}";
        ASSERT_EQ(api.compile_string(context, source.c_str()), 0) << api.compile_error(context);
        // Twice: the second run replaces the first run's result.
        api.interprete(context);
        const zerva_result* result = api.interprete(context);
        ASSERT_NE(result->text, nullptr);
        EXPECT_EQ(std::string(result->text), failing ? "nagłówek:342:X\n" : "nagłówek:342:X");
        EXPECT_EQ(result->status, failing ? ZERVA_RUNTIME_ERROR : ZERVA_OK);

        api.ext_all_close(context);
        api.context_free(context);
    }
}

TEST(ZervaLifecycle, AFailedCompileCanBeFollowedByAGoodOne) {
    ZervaApi api;
    for (int i = 0; i < 50; ++i) {
        zerva_context* context = api.context_create();
        EXPECT_NE(api.compile_string(context, "{for}"), 0);
        EXPECT_EQ(api.interprete(context)->status, ZERVA_NOT_COMPILED);
        ASSERT_EQ(api.compile_string(context, "ok {i}"), 0);
        EXPECT_STREQ(api.compile_error(context), "");
        EXPECT_STREQ(api.interprete(context)->text, "ok ");
        api.context_free(context);
    }
}

} // namespace
