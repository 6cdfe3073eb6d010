#pragma once

namespace tavelon::platform {

// Sends every toolkit assertion to the log, with its place, instead of the toolkit's English
// box: a user cannot act on it, and support finds it in the debug log. The record is written at
// the debug level, so no log target shows it to the user.
void logToolkitAssertions();

} // namespace tavelon::platform
