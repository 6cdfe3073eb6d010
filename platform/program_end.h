#pragma once

// The system asked the program to end (a logout or a shutdown sends SIGTERM, Ctrl+C SIGINT):
// from then on every run the user could cancel stops as if the user had cancelled it, so that
// the program ends as closing it does, its files whole or not written at all.

namespace tavelon::platform {

// Marks the end asked for; safe on any thread. Never taken back: the program is ending.
void requestProgramEnd();
bool programEndRequested();

} // namespace tavelon::platform
