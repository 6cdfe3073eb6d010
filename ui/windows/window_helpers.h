#pragma once

// Cosmetic operations on windows of the library's dialogs, and following a window's life.

#include <functional>

class wxDialog;
class wxWindow;

namespace tavelon::ui {

// The window's font with this point size (or weight, a wxFontWeight such as wxFONTWEIGHT_BOLD).
void setFontSize(wxWindow* window, int pointSize);
void setFontWeight(wxWindow* window, int weight);

// Puts the dialog in the middle of the display, its size unchanged; a dialog larger than the
// display gets negative coordinates.
void centreOnDisplay(wxDialog* dialog);

// Gives the window while it lives and null once it is destroyed; null follows nothing.
std::function<wxWindow*()> followWindow(wxWindow* window);

} // namespace tavelon::ui
