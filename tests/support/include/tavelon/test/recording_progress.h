#pragma once

// A progress window as a test sees it: each run begun, with the values and messages it showed
// and whether it ended; its clock moves by a step at each look, so that a run's pace and a
// window that comes only after a moment come as the test says; its Cancel is clicked where the
// test says.

#include "platform/progress.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::test {

class RecordingProgress : public platform::ProgressSink {
public:
    struct Run {
        std::string title;
        std::string message;
        long maximum = 0;
        bool cancellable = false;
        std::vector<long> values;
        std::vector<std::string> messages;
        bool ended = false;
    };
    // Whether the user cancels the run at the value shown.
    using Cancels = std::function<bool(const Run& run, long value)>;

    explicit RecordingProgress(std::chrono::milliseconds step, Cancels cancels = {})
        : step_(step)
        , cancels_(std::move(cancels)) {}

    void begin(const std::string& title, const std::string& message, long maximum,
               bool cancellable) override {
        runs.push_back(Run{title, message, maximum, cancellable, {}, {}, false});
    }
    bool update(long value, const std::string& message) override {
        Run& run = runs.back();
        run.values.push_back(value);
        run.messages.push_back(message);
        return !(cancels_ && cancels_(run, value));
    }
    void resize(int, int) override {}
    void end() override {
        if (!runs.empty())
            runs.back().ended = true;
    }
    platform::ProgressPace::Clock::time_point now() const override { return time_ += step_; }

    // The run begun with the message; null when none was.
    const Run* run(const std::string& message) const {
        for (const Run& run : runs)
            if (run.message == message)
                return &run;
        return nullptr;
    }
    bool allEnded() const {
        for (const Run& run : runs)
            if (!run.ended)
                return false;
        return true;
    }

    std::vector<Run> runs;

private:
    std::chrono::milliseconds step_;
    Cancels cancels_;
    mutable platform::ProgressPace::Clock::time_point time_{};
};

} // namespace tavelon::test
