#pragma once

namespace tavelon::test {

// Makes every critical or error that GTK and the libraries under it (GDK, GLib, GObject, Pango,
// GdkPixbuf...) log fail the running test at once, with its domain, message and stack: GLib only
// writes them to the standard error and carries on, so a toolkit refusing a call would pass
// unseen. They are still written there too. Warnings are left to the standard error: the toolkit
// gives some that no program can avoid (a settings store with no bus to reach). Called once per
// program, before the toolkit starts: GLib takes one log writer per process.
void failTestsOnToolkitCriticals();

// True when one was logged while no test was running: the program must then end with a failure.
bool toolkitCriticalOutsideTests();

} // namespace tavelon::test
