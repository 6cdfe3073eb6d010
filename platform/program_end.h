#pragma once

// The system asked the program to end (a logout or a shutdown sends SIGTERM, Ctrl+C SIGINT):
// from then on every run the user could cancel stops as if the user had cancelled it, so that
// the program ends as closing it does, its files whole or not written at all.

namespace tavelon::platform {

// Marks the end asked for; safe on any thread.
void requestProgramEnd();
bool programEndRequested();
// The request met once the program's event loop has ended (a process that runs the program
// again starts without it).
void forgetProgramEnd();

} // namespace tavelon::platform
