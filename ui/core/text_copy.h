#pragma once

// Text handed back to the host through a buffer that the host owns.

#include <cstddef>
#include <string_view>

namespace tavelon::ui {

// Copies the text with its terminating zero into a buffer of size bytes. A longer text is cut
// at the last whole UTF-8 character that fits; a null buffer or size 0 receives nothing.
// Returns the number of text bytes written.
std::size_t copyText(char* buffer, std::size_t size, std::string_view text);

} // namespace tavelon::ui
