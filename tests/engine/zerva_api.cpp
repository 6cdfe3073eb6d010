#include "zerva_api.h"

#include <gtest/gtest.h>

namespace tavelon::test {

ZervaApi::ZervaApi()
    : engine(ZERVA_ENGINE_LIBRARY)
    , extensions(ZERVA_EXTENSIONS_LIBRARY) {
#define ZERVA_BIND(library, name) name = library.function<decltype(name)>("zerva_" #name)
    ZERVA_BIND(engine, context_create);
    ZERVA_BIND(engine, context_free);
    ZERVA_BIND(engine, set_debug_callback);
    ZERVA_BIND(engine, compile_string);
    ZERVA_BIND(engine, compile_file);
    ZERVA_BIND(engine, compile_error);
    ZERVA_BIND(engine, interprete);
    ZERVA_BIND(engine, add_extension);
    ZERVA_BIND(engine, value_as_string);
    ZERVA_BIND(engine, value_as_number);
    ZERVA_BIND(engine, value_create_string);
    ZERVA_BIND(engine, value_free);
    ZERVA_BIND(engine, variable_get_reference);
    ZERVA_BIND(engine, value_array_item_ref);
    ZERVA_BIND(extensions, ext_all_init);
    ZERVA_BIND(extensions, ext_all_close);
    ZERVA_BIND(extensions, ext_sql_init);
    ZERVA_BIND(extensions, ext_sql_close);
    ZERVA_BIND(extensions, ext_file_init);
    ZERVA_BIND(extensions, ext_file_close);
    ZERVA_BIND(extensions, ext_string_init);
    ZERVA_BIND(extensions, ext_string_close);
#undef ZERVA_BIND
}

ZervaContext::ZervaContext(const ZervaApi& api)
    : api_(api)
    , context_(api.context_create()) {
    EXPECT_NE(context_, nullptr);
}

ZervaContext::~ZervaContext() {
    api_.context_free(context_);
}

void ZervaContext::set(const std::string& variable, const std::string& value) {
    zerva_value** slot = api_.variable_get_reference(context_, variable.c_str());
    ASSERT_NE(slot, nullptr);
    *slot = api_.value_create_string(value.c_str());
}

void ZervaContext::set(const std::string& variable, const std::string& key,
                       const std::string& value) {
    zerva_value** slot = api_.variable_get_reference(context_, variable.c_str());
    ASSERT_NE(slot, nullptr);
    zerva_value* keyValue = api_.value_create_string(key.c_str());
    zerva_value** item = api_.value_array_item_ref(slot, keyValue);
    api_.value_free(keyValue);
    ASSERT_NE(item, nullptr);
    *item = api_.value_create_string(value.c_str());
}

std::optional<std::string> ZervaContext::compile(const std::string& text) {
    if (api_.compile_string(context_, text.c_str()) == 0)
        return std::nullopt;
    return std::string(api_.compile_error(context_));
}

RunResult ZervaContext::run() {
    RunResult result;
    const zerva_result* r = api_.interprete(context_);
    EXPECT_NE(r, nullptr);
    if (!r)
        return result;
    result.status = r->status;
    if (r->text)
        result.text = r->text;
    result.error = api_.compile_error(context_);
    return result;
}

RunResult ZervaContext::render(const std::string& text) {
    auto error = compile(text);
    EXPECT_FALSE(error) << *error;
    return run();
}

} // namespace tavelon::test
