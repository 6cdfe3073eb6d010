#pragma once

// UTF-8 in and out of the toolkit's strings, for the text units of ui/core: the platform's one
// conversion under the library's names.

#include "platform/wx/wx_utf8.h"

namespace tavelon::ui {

using platform::assignUtf8;
using platform::fromUtf8;
using platform::toUtf8;

} // namespace tavelon::ui
