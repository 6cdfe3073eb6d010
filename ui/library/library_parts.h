#pragma once

// What the library's rooms set up when the library starts and take down when it stops, beyond
// the core's own start: a room with such a step adds it to library_parts.cpp.

namespace tavelon::ui {

// Runs every room's start step, once until stopLibraryParts.
void startLibraryParts();
// Runs the stop steps in the reverse order, when the start steps ran.
void stopLibraryParts();

} // namespace tavelon::ui
