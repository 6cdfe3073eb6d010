#pragma once

// A progress window as a wait for another user's lock drives it: each window begun, as its
// title and first message, and how many ended; whether to go on is asked of the test at every
// update and poll, so that its Cancel comes once the test has seen what it waits for.

#include "platform/progress.h"

#include <functional>
#include <string>
#include <vector>

namespace tavelon::test {

class WaitingWindow : public platform::ProgressSink {
public:
    struct Shown {
        std::string title;
        std::string message;
        bool cancellable = false;
    };

    void begin(const std::string& title, const std::string& message, long,
               bool cancellable) override {
        shown.push_back({title, message, cancellable});
    }
    bool update(long, const std::string&) override { return poll(); }
    bool poll() override { return goesOn ? goesOn() : true; }
    void resize(int, int) override {}
    void end() override { ++ended; }

    std::vector<Shown> shown;
    int ended = 0;
    // False: the user pressed Cancel.
    std::function<bool()> goesOn;
};

} // namespace tavelon::test
