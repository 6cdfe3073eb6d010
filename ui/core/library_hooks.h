#pragma once

// What parts of the library that the core does not know set up when the library starts and
// take down when it stops: each part registers a hook with a static LibraryHook in its own
// source file, and the library's start runs them all.

namespace tavelon::ui {

class LibraryHook {
public:
    using Step = void (*)();
    // Registers the pair for the life of the process.
    LibraryHook(Step start, Step stop);
    LibraryHook(const LibraryHook&) = delete;
    LibraryHook& operator=(const LibraryHook&) = delete;
};

// Runs every registered start step, once until stopLibraryHooks.
void startLibraryHooks();
// Runs the stop steps in the reverse order, when the start steps ran.
void stopLibraryHooks();

} // namespace tavelon::ui
