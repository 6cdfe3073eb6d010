#pragma once

// The title of a window of an operation on one asset: the operation's caption, then the asset's
// inventory number and name ("Zlikwiduj przedmiot – ST-014 Agregat prądotwórczy"), so that the
// user sees which asset the window acts on. A title bar too narrow for it must not cut it where
// the window manager would (in its middle, through the inventory number): the title is fitted
// here, through the width function of the window that shows it.

#include <functional>
#include <string>

namespace tavelon::platform {

// The width a text takes in a title, in pixels.
using TitleWidth = std::function<int(const std::string&)>;

// The whole title: the caption alone without a number or name, else "caption – number name".
std::string itemTitle(const std::string& caption, const std::string& inventoryNumber,
                      const std::string& name);

// The title fitted to width: whole when it fits; else the name cut at its end (between
// characters, behind "…") to the longest start that fits, or left out when not even one
// character does. The caption and the inventory number are never cut: a window too narrow for
// them gets them whole (its title bar must be made wide enough).
std::string fittedItemTitle(const std::string& caption, const std::string& inventoryNumber,
                            const std::string& name, int width, const TitleWidth& measure);

} // namespace tavelon::platform
