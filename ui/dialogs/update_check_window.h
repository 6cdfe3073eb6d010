#pragma once

// The library's update check as check_updates runs it: inside the call, on the host's
// user-interface thread, with the host's window disabled from before the request until the
// log has been shown.

namespace tavelon::ui {

// Reads the update page from the settings, takes the machine identifier and runs one check.
// Returns when the check is over; an empty page or identifier leaves the host's window alone.
void runUpdateCheck();

} // namespace tavelon::ui
