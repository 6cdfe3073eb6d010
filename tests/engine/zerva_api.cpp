/*
 * Connects the engine tests to the libraries produced by the build. Constructing the API object
 * loads both shared libraries, binds the listed functions and copies them into the object itself,
 * so that tests can call them as members. The context wrapper then passes its calls to the host
 * unit's context, adding test expectations where it is created and where a template is rendered.
 */
#include "zerva_api.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

namespace tavelon::test {

ZervaApi::ZervaApi() {
    using zerva::host::Name;
    const auto result = libraries.load(tavelon::test::builtFile("libzerva.so"),
                                       tavelon::test::builtFile("libzerva_extensions.so"),
                                       {Name::context_create,
                                        Name::context_free,
                                        Name::set_debug_callback,
                                        Name::compile_string,
                                        Name::compile_file,
                                        Name::compile_error,
                                        Name::interprete,
                                        Name::add_extension,
                                        Name::value_as_string,
                                        Name::value_as_number,
                                        Name::value_create_string,
                                        Name::value_free,
                                        Name::variable_get_reference,
                                        Name::value_array_item_ref,
                                        Name::ext_all_init,
                                        Name::ext_all_close,
                                        Name::ext_sql_init,
                                        Name::ext_sql_close,
                                        Name::ext_file_init,
                                        Name::ext_file_close,
                                        Name::ext_string_init,
                                        Name::ext_string_close});
    // A constructor cannot use the fatal ASSERT macros, which return from the function, so an
    // exception ends the test before its body runs.
    if (result != zerva::host::LoadResult::loaded)
        throw std::runtime_error("the engine libraries of the build cannot be bound");
    // Assigns only the base part of this object, leaving the libraries member, which did the
    // loading, in place beside the functions.
    static_cast<zerva::host::Functions&>(*this) = libraries.functions();
}

ZervaContext::ZervaContext(const ZervaApi& api)
    : context_(api) {
    EXPECT_NE(context_.get(), nullptr);
}

void ZervaContext::set(const std::string& variable, const std::string& value) {
    context_.set(variable, value);
}

void ZervaContext::set(const std::string& variable, const std::string& key,
                       const std::string& value) {
    context_.set(variable, key, value);
}

std::optional<std::string> ZervaContext::compile(const std::string& text) {
    return context_.compileString(text);
}

RunResult ZervaContext::run() {
    return context_.run();
}

RunResult ZervaContext::render(const std::string& text) {
    // A compilation error marks the test as failed but does not stop it: run() is still called and
    // its result returned.
    auto error = compile(text);
    EXPECT_FALSE(error) << *error;
    return run();
}

} // namespace tavelon::test
