#pragma once

// Waiting for the toolkit's own work in a nested event loop: for work that tells its end only
// through events to the window thread (the window manager placing a window) and that a caller waits
// for whole; and the input waiting for a long run's cancel button. The only place outside the
// toolkit's layout where the product turns a nested loop.

#include <chrono>
#include <functional>

namespace tavelon::platform {

// Turns the event loop until done() holds, at most for the limit; false when the limit came
// first.
bool turnLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Takes the user's input waiting (a click on a progress window's cancel button, a key), nothing
// else: no paint, no timer, no posted work; for a long run on the window thread that asks for
// its cancel button between the window's paints.
void takeWaitingInput();

// Once the event loop has ended: runs the events posted meanwhile (windows closed on the way
// are then destroyed), so that nothing posted outlives what it refers to.
void runEventsLeftAfterTheLoop();

} // namespace tavelon::platform
