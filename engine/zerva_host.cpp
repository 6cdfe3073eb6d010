/*
 * Binds the engine's C functions at run time and wraps one engine context around them. Libraries
 * opens the two shared objects and fills a Functions table, each Name going through two switches:
 * bindingOf gives the symbol and its library, bindOne the member that takes the address. Context
 * keeps a reference to such a table and makes every engine call through it, so the libraries must
 * stay loaded until the Context is gone. A host loads, creates a Context, opens extensions,
 * compiles, sets variables and runs.
 */
#include "engine/zerva_host.h"

#include <algorithm>

namespace zerva::host {

namespace {

struct Binding {
    const char* exported;
    bool inExtensions;
};

// There is no default case, so a compiler can warn about an enumerator left out. A new Name needs
// a case here and in bindOne, as well as a member in Functions.
Binding bindingOf(Name name) {
    switch (name) {
    case Name::context_create:
        return {"zerva_context_create", false};
    case Name::context_free:
        return {"zerva_context_free", false};
    case Name::set_debug_callback:
        return {"zerva_set_debug_callback", false};
    case Name::compile_string:
        return {"zerva_compile_string", false};
    case Name::compile_file:
        return {"zerva_compile_file", false};
    case Name::compile_error:
        return {"zerva_compile_error", false};
    case Name::interprete:
        return {"zerva_interprete", false};
    case Name::add_extension:
        return {"zerva_add_extension", false};
    case Name::value_as_string:
        return {"zerva_value_as_string", false};
    case Name::value_as_number:
        return {"zerva_value_as_number", false};
    case Name::value_create_string:
        return {"zerva_value_create_string", false};
    case Name::value_free:
        return {"zerva_value_free", false};
    case Name::variable_get_reference:
        return {"zerva_variable_get_reference", false};
    case Name::value_array_item_ref:
        return {"zerva_value_array_item_ref", false};
    case Name::ext_all_init:
        return {"zerva_ext_all_init", true};
    case Name::ext_all_close:
        return {"zerva_ext_all_close", true};
    case Name::ext_sql_init:
        return {"zerva_ext_sql_init", true};
    case Name::ext_sql_close:
        return {"zerva_ext_sql_close", true};
    case Name::ext_file_init:
        return {"zerva_ext_file_init", true};
    case Name::ext_file_close:
        return {"zerva_ext_file_close", true};
    case Name::ext_string_init:
        return {"zerva_ext_string_init", true};
    case Name::ext_string_close:
        return {"zerva_ext_string_close", true};
    }
    return {"", false};
}

// F is deduced from the member, so the address takes the signature declared in zerva.h; nothing
// checks that the library's function really has it. A null address is stored too and reported as
// false.
template <typename F>
bool bind(void* address, F& function) {
    function = reinterpret_cast<F>(address);
    return function != nullptr;
}

bool bindOne(Name name, void* address, Functions& f) {
    switch (name) {
    case Name::context_create:
        return bind(address, f.context_create);
    case Name::context_free:
        return bind(address, f.context_free);
    case Name::set_debug_callback:
        return bind(address, f.set_debug_callback);
    case Name::compile_string:
        return bind(address, f.compile_string);
    case Name::compile_file:
        return bind(address, f.compile_file);
    case Name::compile_error:
        return bind(address, f.compile_error);
    case Name::interprete:
        return bind(address, f.interprete);
    case Name::add_extension:
        return bind(address, f.add_extension);
    case Name::value_as_string:
        return bind(address, f.value_as_string);
    case Name::value_as_number:
        return bind(address, f.value_as_number);
    case Name::value_create_string:
        return bind(address, f.value_create_string);
    case Name::value_free:
        return bind(address, f.value_free);
    case Name::variable_get_reference:
        return bind(address, f.variable_get_reference);
    case Name::value_array_item_ref:
        return bind(address, f.value_array_item_ref);
    case Name::ext_all_init:
        return bind(address, f.ext_all_init);
    case Name::ext_all_close:
        return bind(address, f.ext_all_close);
    case Name::ext_sql_init:
        return bind(address, f.ext_sql_init);
    case Name::ext_sql_close:
        return bind(address, f.ext_sql_close);
    case Name::ext_file_init:
        return bind(address, f.ext_file_init);
    case Name::ext_file_close:
        return bind(address, f.ext_file_close);
    case Name::ext_string_init:
        return bind(address, f.ext_string_init);
    case Name::ext_string_close:
        return bind(address, f.ext_string_close);
    }
    return false;
}

} // namespace

const char* exportedName(Name name) {
    return bindingOf(name).exported;
}

Libraries::~Libraries() {
    unload();
}

LoadResult Libraries::load(const std::filesystem::path& engine,
                           const std::filesystem::path& extensions,
                           std::initializer_list<Name> names) {
    // A second load drops the former pair first, so function pointers copied out earlier must not
    // be used after it.
    unload();
    try {
        engine_.load(engine);
    } catch (const tavelon::platform::DynamicLibraryError&) {
        return LoadResult::engineMissing;
    }
    try {
        extensions_.load(extensions);
    } catch (const tavelon::platform::DynamicLibraryError&) {
        // The engine is already open at this point and has to be closed again for the failure to
        // leave nothing behind.
        unload();
        return LoadResult::extensionsMissing;
    }
    for (Name name : names) {
        const Binding binding = bindingOf(name);
        const tavelon::platform::DynamicLibrary& library =
            binding.inExtensions ? extensions_ : engine_;
        // Members bound in earlier rounds are cleared by the unload, so a caller never sees a
        // half-filled table.
        if (!bindOne(name, library.findSymbol(binding.exported), functions_)) {
            unload();
            return LoadResult::functionMissing;
        }
    }
    return LoadResult::loaded;
}

LoadResult Libraries::loadFrom(const std::filesystem::path& folder,
                               std::initializer_list<Name> names) {
    return load(folder / engineFileName, folder / extensionsFileName, names);
}

void Libraries::unload() {
    // The table is emptied in place before the libraries close, so it holds no address into
    // unmapped code. A Context that still refers to it would then call null pointers.
    functions_ = Functions();
    extensions_.unload();
    engine_.unload();
}

// Calls context_create at once, so that name must be among those loaded, and context_free too for
// the destructor.
Context::Context(const Functions& functions)
    : f_(functions)
    , context_(functions.context_create()) {}

Context::~Context() {
    // The closes take the context as their argument, so they have to run before it is freed.
    for (auto close = closes_.rbegin(); close != closes_.rend(); ++close)
        (*close)();
    f_.context_free(context_);
}

void Context::addHostFunction(const char* name, zerva_host_function function) {
    // One argument and one result are the only counts the engine's interface accepts.
    f_.add_extension(context_, name, function, 1, 1);
}

void Context::openAllExtensions(const std::string& dataSource) {
    f_.ext_all_init(context_, dataSource.c_str(), "", "");
    // The closure captures this, which stays valid because a Context can be neither copied nor
    // moved.
    closes_.push_back([this] { f_.ext_all_close(context_); });
}

void Context::openSqlExtension(const std::string& dataSource) {
    f_.ext_sql_init(context_, dataSource.c_str(), "", "");
    closes_.push_back([this] { f_.ext_sql_close(context_); });
}

void Context::openFileExtension() {
    f_.ext_file_init(context_);
    closes_.push_back([this] { f_.ext_file_close(context_); });
}

void Context::openStringExtension() {
    f_.ext_string_init(context_);
    closes_.push_back([this] { f_.ext_string_close(context_); });
}

void Context::set(const std::string& variable, const std::string& value) {
    // The slot is asked for anew at each store, since that is when the engine takes over the value
    // already in it. Storing twice through a kept slot pointer would leave the first value without
    // an owner.
    zerva_value** slot = f_.variable_get_reference(context_, variable.c_str());
    if (!slot)
        return;
    // The stored value belongs to the context from here on.
    *slot = f_.value_create_string(value.c_str());
}

void Context::set(const std::string& variable, const std::string& key, const std::string& value) {
    zerva_value** slot = f_.variable_get_reference(context_, variable.c_str());
    if (!slot)
        return;
    zerva_value* keyValue = f_.value_create_string(key.c_str());
    // Asking for an item turns the variable into an array, so a plain text set earlier under the
    // same name does not remain.
    zerva_value** item = f_.value_array_item_ref(slot, keyValue);
    // The key stays the caller's, and it is freed before the check so that a null item does not
    // leak it.
    f_.value_free(keyValue);
    if (item)
        *item = f_.value_create_string(value.c_str());
}

std::string Context::errorText() const {
    const char* text = f_.compile_error(context_);
    return text ? text : "";
}

std::optional<std::string> Context::compileString(const std::string& text) {
    if (f_.compile_string(context_, text.c_str()) == 0)
        return std::nullopt;
    return errorText();
}

std::optional<std::string> Context::compileFile(const std::filesystem::path& path) {
    if (f_.compile_file(context_, path.c_str()) == 0)
        return std::nullopt;
    return errorText();
}

RunResult Context::run() {
    // An empty function selects the copying path, so the text comes back in the result.
    return run(nullptr);
}

RunResult Context::run(const std::function<void(std::string_view)>& write) {
    RunResult result;
    const zerva_result* r = f_.interprete(context_);
    // Without a record the defaults stand: ZERVA_NOT_COMPILED and no text.
    if (!r)
        return result;
    result.status = r->status;
    if (r->status != ZERVA_OK)
        result.error = errorText();
    else if (r->text && write) {
        // Blocks of 1,048,576 bytes: a text of 2,500,000 bytes arrives as two full blocks and one
        // of 402,848. The cut counts bytes, so a UTF-8 character may be split between two calls.
        // write must not run this context again, as the engine keeps the text only until its next
        // run.
        constexpr std::size_t block = 1 << 20;
        for (std::string_view text(r->text); !text.empty();
             text.remove_prefix(std::min(block, text.size())))
            write(text.substr(0, std::min(block, text.size())));
        return result;
    }
    // Reached without a write function and after a failed run. The output made before an error is
    // therefore returned here, even when write was given, and is not passed to it.
    if (r->text)
        result.text = r->text;
    return result;
}

} // namespace zerva::host
