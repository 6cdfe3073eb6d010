/*
 * Gathers pairs of start and stop steps in one process-wide list, runs the starts in registration
 * order and the stops backwards. The started flag ties the two runs together: a repeated start, or
 * a stop without a start, does nothing.
 */
#include "ui/core/library_hooks.h"

#include <utility>
#include <vector>

namespace tavelon::ui {

namespace {

struct Hooks {
    std::vector<std::pair<LibraryHook::Step, LibraryHook::Step>> steps;
    bool started = false;
};

// Made on first use: hooks register while the library's objects are being initialised.
Hooks& hooks() {
    static Hooks registered;
    return registered;
}

} // namespace

LibraryHook::LibraryHook(Step start, Step stop) {
    hooks().steps.emplace_back(start, stop);
}

void startLibraryHooks() {
    Hooks& h = hooks();
    if (h.started)
        return;
    // Set before the steps run, so a step that calls startLibraryHooks again returns at once.
    h.started = true;
    for (const auto& step : h.steps)
        if (step.first)
            step.first();
}

void stopLibraryHooks() {
    Hooks& h = hooks();
    if (!h.started)
        return;
    h.started = false;
    for (auto it = h.steps.rbegin(); it != h.steps.rend(); ++it)
        if (it->second)
            it->second();
}

} // namespace tavelon::ui
