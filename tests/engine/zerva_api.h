#pragma once

// The engine libraries as a host sees them: loaded from the build by path through the host
// unit, every function bound by name.

#include "engine/zerva_host.h"

#include <optional>
#include <string>

namespace tavelon::test {

using RunResult = zerva::host::RunResult;

// Every function of both libraries, callable as api.context_create(...).
struct ZervaApi : zerva::host::Functions {
    ZervaApi();

    zerva::host::Libraries libraries;
};

// One context for one test, freed with it.
class ZervaContext {
public:
    explicit ZervaContext(const ZervaApi& api);

    zerva_context* get() const { return context_.get(); }

    // Stores a text into the variable, or into its item under the key, as the binders do.
    void set(const std::string& variable, const std::string& value);
    void set(const std::string& variable, const std::string& key, const std::string& value);

    // Compiles the template: empty when it compiled, else the engine's error text.
    std::optional<std::string> compile(const std::string& text);
    RunResult run();
    // Compiles and runs; a compilation error fails the test.
    RunResult render(const std::string& text);

private:
    zerva::host::Context context_;
};

} // namespace tavelon::test
