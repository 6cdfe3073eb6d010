#pragma once

// How logic shows how far a long run has come, without knowing any window: the window layer
// installs its progress dialog once; without one a run goes on silently.

#include "platform/installed_service.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace tavelon::platform {

// The one rate of every progress window, by time: a window repainted for each of a million
// rows costs more than the rows. An update is shown when kShowEvery has passed since the last
// one shown; between those the sink is asked for the cancel button every kAskEvery, which
// repaints nothing; every other update only keeps its value for later.
class ProgressPace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kShowEvery{100};
    static constexpr std::chrono::milliseconds kAskEvery{20};

    enum class Step { keep, ask, show };
    // What an update at now does: the first is shown.
    Step step(Clock::time_point now);
    // An update was shown at now out of the pace.
    void shownAt(Clock::time_point now);

private:
    std::optional<Clock::time_point> shown_;
    Clock::time_point asked_;
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // A maximum below 0: the count is unknown and the bar pulses. cancellable: the user may
    // stop the run. Texts are UTF-8.
    virtual void begin(const std::string& title, const std::string& message, long maximum,
                       bool cancellable) = 0;
    // Shows the value, within 0 and the maximum; an empty message keeps the one shown. False
    // when the user cancelled.
    virtual bool update(long value, const std::string& message) = 0;
    // Whether the user has cancelled, answered without showing anything anew: false when so.
    virtual bool poll() { return true; }
    virtual void resize(int width, int height) = 0;
    virtual void end() = 0;
    // The time the pace of a run on this sink reads: the steady clock, unless the sink keeps
    // its own (a test's, say).
    virtual ProgressPace::Clock::time_point now() const { return ProgressPace::Clock::now(); }

    // The sink installed last, else a silent one.
    static ProgressSink& current();
};

// Shows nothing and never cancels: runs without windows.
class SilentProgress : public ProgressSink {
public:
    void begin(const std::string&, const std::string&, long, bool) override {}
    bool update(long, const std::string&) override { return true; }
    void resize(int, int) override {}
    void end() override {}
};

// Installs a sink for its life and puts the previous one back afterwards.
using ScopedProgressSink = InstalledService<ProgressSink>::Scope;

// One run on a sink, from its making to its end, which comes exactly once however the run ends.
// The sink gets values kept within 0 and the maximum, at the pace above whatever the caller's
// own rate: the value at the maximum at once, and the last value and message kept back shown
// before the end. Once the user has cancelled, every later update answers false without asking
// the sink again. A cancellable run is cancelled too once the program was asked to end
// (programEndRequested).
class ProgressScope {
public:
    ProgressScope(ProgressSink& sink, const std::string& title, const std::string& message,
                  long maximum, bool cancellable);
    ~ProgressScope();

    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    bool update(long value, const std::string& message);
    // Shown at once whatever the pace, for a new stage of the run that the user should read as
    // it begins (a few in a run, never one a row); a counted message is made from the value.
    bool updateNow(long value);
    // The message made from the value by the counted message (see countWith), only when the
    // update is shown; without one, the message shown stays.
    bool update(long value);
    // The message of every later update(value): made only for the updates shown.
    void countWith(std::function<std::string(long)> message) { counted_ = std::move(message); }
    // For a host whose own scope already keeps the pace: each update is shown as it comes,
    // except one that changes neither the value nor the message, which only asks for the cancel.
    bool relay(long value, const std::string& message);
    void resize(int width, int height);
    bool cancelled() const { return cancelled_; }

private:
    bool step(long value, const std::string* message);
    // Cancels a cancellable run once the program was asked to end; whether the run is cancelled.
    bool endRequested();
    bool show(long value, std::string message);
    long clamped(long value) const;

    ProgressSink& sink_;
    long maximum_;
    ProgressPace pace_;
    std::function<std::string(long)> counted_;
    bool cancellable_;
    bool cancelled_ = false;
    // The last update kept back, shown before the end unless a later one was shown.
    bool pending_ = false;
    long pendingValue_ = 0;
    std::string pendingMessage_;
    bool pendingCounted_ = false;
    std::optional<long> relayed_;
};

// A run whose window comes only once it has lasted kShowAfter (by the sink's clock): a short run
// shows nothing and has nothing to cancel, a long one (many pages, a slow disk) shows its window
// and its Cancel from then on, as a ProgressScope would.
class DeferredProgressScope {
public:
    static constexpr std::chrono::milliseconds kShowAfter{250};

    DeferredProgressScope(ProgressSink& sink, std::string title, std::string message, long maximum,
                          bool cancellable);

    // The message made from the value, as ProgressScope::countWith.
    void countWith(std::function<std::string(long)> message) { counted_ = std::move(message); }
    // False once the run is cancelled.
    bool update(long value);
    bool cancelled() const { return cancelled_ || (scope_ && scope_->cancelled()); }
    bool shown() const { return scope_.has_value(); }

private:
    ProgressSink& sink_;
    std::string title_;
    std::string message_;
    long maximum_;
    bool cancellable_;
    std::function<std::string(long)> counted_;
    ProgressPace::Clock::time_point start_;
    bool cancelled_ = false;
    std::optional<ProgressScope> scope_;
};

} // namespace tavelon::platform
