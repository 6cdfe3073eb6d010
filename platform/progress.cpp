#include "platform/progress.h"

#include "platform/program_end.h"

#include <algorithm>

namespace tavelon::platform {

ProgressSink& ProgressSink::current() {
    static SilentProgress silent;
    return InstalledService<ProgressSink>::currentOr(silent);
}

ProgressScope::ProgressScope(ProgressSink& sink, const std::string& title,
                             const std::string& message, long maximum, bool cancellable)
    : sink_(sink)
    , maximum_(maximum)
    , cancellable_(cancellable) {
    sink_.begin(title, message, maximum, cancellable);
}

ProgressScope::~ProgressScope() {
    sink_.end();
}

bool ProgressScope::update(long value, const std::string& message) {
    if (cancelled_)
        return false;
    // The program asked to end stops the run as the user's cancel does.
    if (cancellable_ && programEndRequested()) {
        cancelled_ = true;
        return false;
    }
    // A count that grew or shrank since the maximum was taken still stays on the bar.
    if (maximum_ >= 0)
        value = std::clamp(value, 0L, maximum_);
    cancelled_ = !sink_.update(value, message);
    return !cancelled_;
}

void ProgressScope::resize(int width, int height) {
    sink_.resize(width, height);
}

} // namespace tavelon::platform
