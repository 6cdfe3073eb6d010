/*
 * Checks how values pass between the host and a template. The host stores texts in variables or
 * array items, either through the context's set or by taking a slot reference and writing a value
 * handle into it, and the template reads them as globals and tables. Other tests go the opposite
 * way: templates call host functions registered as extensions, which receive and return value
 * handles. Handles made only as keys or for conversion are freed by the test that made them. The
 * last test passes null to the entry points and runs contexts that hold no compiled template.
 */
#include "zerva_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tavelon::test::ZervaApi;
using tavelon::test::ZervaContext;

class ZervaValues : public ::testing::Test {
protected:
    ZervaApi api;
};

TEST_F(ZervaValues, InventoryNumberScriptReadsItsValuesArray) {
    // As the adding operations run it: extensions first, then the file, then the values.
    std::string path = testing::TempDir() + "gen_ozn_inw_" + std::to_string(::getpid()) + ".zrv";
    std::ofstream(path) << "{-- kategoria, rok danych i numer w roku\n"
                           "local rok = substring(values[\"Data Danych\"], 1, 4)\n"
                           "local lp = format('%04d', number(values[\"Lp\"]))\n"
                           "return upper(substring(values[\"Kategoria\"], 1, 3)) .. '/' .. rok "
                           ".. '/' .. lp}\n";
    ZervaContext context(api);
    // The extensions go in before the script is compiled and run, since it calls substring, number
    // and upper. They are closed only after the run.
    ASSERT_EQ(api.ext_all_init(context.get(), "TAVELON", "", ""), 0);
    ASSERT_EQ(api.compile_file(context.get(), path.c_str()), 0) << api.compile_error(context.get());
    context.set("values", "Kategoria", "środki trwałe");
    context.set("values", "Data Danych", "2024-03-15");
    context.set("values", "Lp", "7");
    context.set("values", "Nazwa", "Wózek widłowy");
    auto result = context.run();
    api.ext_all_close(context.get());
    std::filesystem::remove(path);
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    // The first three characters of "środki trwałe" in capitals give ŚRO, the first four of the
    // date give 2024, and "7" padded to four digits gives 0007.
    EXPECT_EQ(result.text, "ŚRO/2024/0007");
}

TEST_F(ZervaValues, ValuesThatLookLikeCodeStayText) {
    // The quote, the closing brackets and the comment mark would end a string literal if the value
    // were pasted into source text. It has to come through unchanged as an item, as a key and as a
    // plain variable.
    const std::string hostile = "\"]] os.exit() --";
    ZervaContext context(api);
    context.set("values", "Nazwa", hostile);
    context.set("values", hostile, "klucz");
    context.set("single", hostile);
    auto result = context.render("[{values.Nazwa}|{values['\"]] os.exit() --']}|{single}]");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "[" + hostile + "|klucz|" + hostile + "]");

    ZervaContext returned(api);
    returned.set("values", "Nazwa", hostile);
    EXPECT_EQ(returned.render("{return values['Nazwa']}").text, hostile);
}

TEST_F(ZervaValues, TheSameVariableAndKeyGiveTheSameSlotAndTheLaterStoreWins) {
    ZervaContext context(api);
    // The slot's address is compared, not its content: asking again for a name must give the same
    // pointer, and another name a different one.
    zerva_value** first = api.variable_get_reference(context.get(), "values");
    EXPECT_EQ(api.variable_get_reference(context.get(), "values"), first);
    EXPECT_NE(api.variable_get_reference(context.get(), "other"), first);

    zerva_value* key = api.value_create_string("Data Danych");
    zerva_value** item = api.value_array_item_ref(first, key);
    // The key may be freed as soon as the item reference is taken. A second handle with the same
    // text then finds the same slot, so items are matched by the key's text and not by its handle.
    api.value_free(key);
    zerva_value* sameKey = api.value_create_string("Data Danych");
    EXPECT_EQ(api.value_array_item_ref(first, sameKey), item);
    api.value_free(sameKey);

    context.set("values", "Data Danych", "2023-01-01");
    context.set("values", "Data Danych", "2024-12-31");
    context.set("HEADER", "pierwszy");
    context.set("HEADER", "drugi");
    // Both stores went to one key, so the array holds a single item and number(values) gives 1.
    auto result = context.render("{values['Data Danych']}|{HEADER}|{number(values)}");
    EXPECT_EQ(result.text, "2024-12-31|drugi|1");
}

TEST_F(ZervaValues, ArraysAreTablesKeyedByTextAndNestAsDeepAsTheHostGoes) {
    ZervaContext context(api);
    context.set("masked", "Ozn Inwent", "1");
    context.set("masked", "Wartość Początkowa", "1");
    zerva_value** outer = api.variable_get_reference(context.get(), "nested");
    zerva_value* key = api.value_create_string("a");
    // Taking an item reference inside a still empty slot makes that slot an array, so one key
    // handle used twice builds nested.a.a. The value put into the innermost slot is not freed
    // here, unlike the key.
    zerva_value** middle = api.value_array_item_ref(outer, key);
    zerva_value** inner = api.value_array_item_ref(middle, key);
    api.value_free(key);
    *inner = api.value_create_string("głęboko");
    // A key that was not stored outputs nothing, just as nil does, which leaves the gap between
    // the first two bars.
    auto result = context.render("{masked['Wartość Początkowa']}|{masked['Nazwa']}|"
                                 "{masked['Ozn Inwent'] ~= nil}|{nested.a.a}|{type(missing)}");
    EXPECT_EQ(result.text, "1||true|głęboko|nil");
}

TEST_F(ZervaValues, ValueHandlesConvertBothWays) {
    zerva_value* text = api.value_create_string("Zażółć");
    EXPECT_STREQ(api.value_as_string(text), "Zażółć");
    EXPECT_EQ(api.value_as_number(text), 0);
    api.value_free(text);
    // Surrounding spaces are skipped and a comma works as the decimal point, so " 12,5 " is 12.5.
    // The whole text must be a number: "12abc" gives 0, not 12.
    for (auto [input, number] : std::vector<std::pair<const char*, double>>{
             {"57.9", 57.9}, {" 12,5 ", 12.5}, {"-3", -3}, {"1e3", 1000}, {"", 0}, {"12abc", 0}}) {
        zerva_value* value = api.value_create_string(input);
        EXPECT_EQ(api.value_as_number(value), number) << input;
        api.value_free(value);
    }
    // Creating from null gives a real handle holding "", whereas reading a null handle gives back
    // null.
    zerva_value* empty = api.value_create_string(nullptr);
    EXPECT_STREQ(api.value_as_string(empty), "");
    api.value_free(empty);
    EXPECT_EQ(api.value_as_string(nullptr), nullptr);
    EXPECT_EQ(api.value_as_number(nullptr), 0);
    api.value_free(nullptr);
}

// Host functions take no state of their own; the tests keep theirs here.
std::vector<double>* progressSeen = nullptr;
// decltype takes only the function's type from the header and does not call or link to it; the
// addresses come from the loaded library.
decltype(&zerva_value_as_string) asString = nullptr;
decltype(&zerva_value_as_number) asNumber = nullptr;
decltype(&zerva_value_create_string) createString = nullptr;

// A null text is treated as empty, which is why translate(nil) renders as "T()".
zerva_value* translate(zerva_value* argument) {
    const char* text = asString(argument);
    return createString(("T(" + std::string(text ? text : "") + ")").c_str());
}

// Works only while progressSeen points at a live vector. The empty text it returns adds nothing to
// the output.
zerva_value* progress(zerva_value* argument) {
    progressSeen->push_back(asNumber(argument));
    return createString("");
}

// A null result reaches the template as nil.
zerva_value* nothing(zerva_value*) {
    return nullptr;
}

TEST_F(ZervaValues, HostFunctionsBecomeGlobalsTakingAndGivingOneValue) {
    std::vector<double> seen;
    // The host functions use these pointers, so they are set before the template runs. The vector
    // is local, hence the reset at the end.
    progressSeen = &seen;
    asString = api.value_as_string;
    asNumber = api.value_as_number;
    createString = api.value_create_string;

    ZervaContext context(api);
    EXPECT_EQ(api.add_extension(context.get(), "translate", translate, 1, 1), 0);
    EXPECT_EQ(api.add_extension(context.get(), "progress", progress, 1, 1), 0);
    EXPECT_EQ(api.add_extension(context.get(), "nothing", nothing, 1, 1), 0);
    // Two arguments, an empty name and a null function are each refused; the refused "two" then
    // stays nil in the template.
    EXPECT_NE(api.add_extension(context.get(), "two", translate, 2, 1), 0);
    EXPECT_NE(api.add_extension(context.get(), "", translate, 1, 1), 0);
    EXPECT_NE(api.add_extension(context.get(), "none", nullptr, 1, 1), 0);

    auto result = context.render("{translate('Nazwa')}|{translate(nil)}|{translate(12)}|"
                                 "{for r = 0, 2 do}{progress(r * 100 / 3)}{end}|"
                                 "{type(nothing('x'))}|{type(two)}");
    EXPECT_EQ(result.status, ZERVA_OK) << result.error;
    EXPECT_EQ(result.text, "T(Nazwa)|T()|T(12)||nil|nil");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], 0);
    // The loop reports r * 100 / 3 with its fraction, 33.33 and 66.67 for r = 1 and 2, so the
    // comparison drops the decimals.
    EXPECT_EQ(std::trunc(seen[1]), 33);
    EXPECT_EQ(std::trunc(seen[2]), 66);
    progressSeen = nullptr;
}

TEST_F(ZervaValues, NullAndFreedContextsAreRefusedQuietly) {
    EXPECT_NE(api.compile_string(nullptr, "x"), 0);
    EXPECT_NE(api.compile_file(nullptr, "x.wrt"), 0);
    EXPECT_STREQ(api.compile_error(nullptr), "");
    // Even without a context a result is returned, so its status can be read directly.
    EXPECT_EQ(api.interprete(nullptr)->status, ZERVA_NOT_COMPILED);
    EXPECT_EQ(api.variable_get_reference(nullptr, "x"), nullptr);
    EXPECT_EQ(api.value_array_item_ref(nullptr, nullptr), nullptr);
    EXPECT_NE(api.add_extension(nullptr, "f", nothing, 1, 1), 0);
    EXPECT_NE(api.ext_all_init(nullptr, "TAVELON", "", ""), 0);
    api.ext_all_close(nullptr);
    api.set_debug_callback(nullptr, nullptr);
    api.context_free(nullptr);

    ZervaContext context(api);
    EXPECT_EQ(api.interprete(context.get())->status, ZERVA_NOT_COMPILED);
    EXPECT_EQ(api.interprete(context.get())->text, nullptr);
}

} // namespace
