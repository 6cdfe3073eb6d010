#pragma once

// A progress sink that is handed every update its run makes: its time moves by the pace's step
// at each look, so a test can follow the run value by value (a cancel at an exact value, say).

#include "platform/progress.h"

namespace tavelon::test {

template <class Sink>
class EveryUpdate : public Sink {
public:
    using Sink::Sink;

    platform::ProgressPace::Clock::time_point now() const override {
        return time_ += platform::ProgressPace::kShowEvery;
    }

private:
    mutable platform::ProgressPace::Clock::time_point time_{};
};

} // namespace tavelon::test
