#include "platform/progress.h"

#include "platform/program_end.h"

#include <algorithm>
#include <utility>

namespace tavelon::platform {

ProgressSink& ProgressSink::current() {
    static SilentProgress silent;
    return InstalledService<ProgressSink>::currentOr(silent);
}

ProgressPace::Step ProgressPace::step(Clock::time_point now) {
    if (!shown_ || now - *shown_ >= kShowEvery) {
        shown_ = now;
        asked_ = now;
        return Step::show;
    }
    if (now - asked_ >= kAskEvery) {
        asked_ = now;
        return Step::ask;
    }
    return Step::keep;
}

void ProgressPace::shownAt(Clock::time_point now) {
    shown_ = now;
    asked_ = now;
}

ProgressScope::ProgressScope(ProgressSink& sink, const std::string& title,
                             const std::string& message, long maximum, bool cancellable)
    : sink_(sink)
    , maximum_(maximum)
    , cancellable_(cancellable) {
    sink_.begin(title, message, maximum, cancellable);
}

ProgressScope::~ProgressScope() {
    // The run's last value on the window before it goes; a sink that fails now changes nothing
    // of how the run ended.
    if (pending_ && !cancelled_) {
        try {
            show(pendingValue_, pendingCounted_ ? counted_(pendingValue_) : pendingMessage_);
        } catch (...) {
        }
    }
    sink_.end();
}

long ProgressScope::clamped(long value) const {
    // A count that grew or shrank since the maximum was taken still stays on the bar.
    return maximum_ >= 0 ? std::clamp(value, 0L, maximum_) : value;
}

bool ProgressScope::show(long value, std::string message) {
    pending_ = false;
    pendingCounted_ = false;
    pendingMessage_.clear();
    cancelled_ = !sink_.update(value, message);
    return !cancelled_;
}

bool ProgressScope::endRequested() {
    // The program asked to end stops the run as the user's cancel does.
    if (cancellable_ && programEndRequested())
        cancelled_ = true;
    return cancelled_;
}

bool ProgressScope::step(long value, const std::string* message) {
    if (cancelled_ || endRequested())
        return false;
    value = clamped(value);
    const bool last = maximum_ >= 0 && value >= maximum_;
    const ProgressPace::Step step = last ? ProgressPace::Step::show : pace_.step(sink_.now());
    if (step != ProgressPace::Step::show) {
        pending_ = true;
        pendingValue_ = value;
        // Only a message given is kept: an empty one keeps what came before.
        if (message && !message->empty()) {
            pendingMessage_ = *message;
            pendingCounted_ = false;
        } else if (!message && counted_) {
            pendingCounted_ = true;
        }
        if (step == ProgressPace::Step::ask)
            cancelled_ = !sink_.poll();
        return !cancelled_;
    }
    if (message && !message->empty())
        return show(value, *message);
    if (!message && counted_)
        return show(value, counted_(value));
    // An empty message shows the last one kept back, if any.
    return show(value, pendingCounted_ ? counted_(value) : pendingMessage_);
}

bool ProgressScope::update(long value, const std::string& message) {
    return step(value, &message);
}

bool ProgressScope::update(long value) {
    return step(value, nullptr);
}

bool ProgressScope::updateNow(long value) {
    if (cancelled_ || endRequested())
        return false;
    value = clamped(value);
    pace_.shownAt(sink_.now());
    return show(value, counted_ ? counted_(value) : pendingMessage_);
}

bool ProgressScope::relay(long value, const std::string& message) {
    if (cancelled_ || endRequested())
        return false;
    value = clamped(value);
    if (relayed_ == value && message.empty()) {
        cancelled_ = !sink_.poll();
        return !cancelled_;
    }
    relayed_ = value;
    return show(value, message);
}

void ProgressScope::resize(int width, int height) {
    sink_.resize(width, height);
}

DeferredProgressScope::DeferredProgressScope(ProgressSink& sink, std::string title,
                                             std::string message, long maximum, bool cancellable)
    : sink_(sink)
    , title_(std::move(title))
    , message_(std::move(message))
    , maximum_(maximum)
    , cancellable_(cancellable)
    , start_(sink.now()) {}

bool DeferredProgressScope::update(long value) {
    if (!scope_) {
        // Before its window the run still stops when the program is asked to end.
        if (cancellable_ && programEndRequested())
            cancelled_ = true;
        if (cancelled_ || sink_.now() - start_ < kShowAfter)
            return !cancelled_;
        scope_.emplace(sink_, title_, message_, maximum_, cancellable_);
        if (counted_)
            scope_->countWith(counted_);
    }
    return scope_->update(value);
}

} // namespace tavelon::platform
