#pragma once

// A chosen font as the toolkit holds it and as logic names it.

#include "platform/prompter.h"

#include <wx/font.h>

namespace tavelon::platform {

// The face, size and style of the font; a slanted font counts as upright.
FontChoice fontChoiceOf(const wxFont& font);
// The window font with the choice's face (when named), size (when given) and style.
wxFont fontOf(const FontChoice& choice);

} // namespace tavelon::platform
