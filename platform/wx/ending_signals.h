#pragma once

// SIGTERM (a logout, a shutdown) and SIGINT end the program as closing its main window does.
// Nothing is done in the signal handler: the toolkit's main loop notices the signal (also the
// loops of modal windows and the yields of progress windows) and marks the end asked for
// (program_end.h), so that a running export or report cancels as its user would. The program's
// own watch then answers the modal windows open with Cancel, innermost first, each once the code
// that runs in it has returned, and closes the main window, whose close keeps the window's place
// and ends the program, its connection closed.

#include <wx/timer.h>

#include <functional>

namespace tavelon::platform {

class EndingSignals {
public:
    // closeMain closes the main window; it may be asked more than once. Without it the watch
    // only marks the end (a library with its own copy of the mark, whose host closes).
    explicit EndingSignals(std::function<void()> closeMain = {});
    // The signals take their default action again once no watch is left; the end asked for is
    // met.
    ~EndingSignals();

    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

private:
    static int received(void* self);
    void step();

    std::function<void()> closeMain_;
    unsigned sources_[2] = {0, 0};
    wxTimer steps_;
};

} // namespace tavelon::platform
