#pragma once

// How logic shows how far a long run has come, without knowing any window: the window layer
// installs its progress dialog once; without one a run goes on silently.

#include "platform/installed_service.h"
#include <string>

namespace tavelon::platform {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // A maximum below 0: the count is unknown and the bar pulses. cancellable: the user may
    // stop the run. Texts are UTF-8.
    virtual void begin(const std::string& title, const std::string& message, long maximum,
                       bool cancellable) = 0;
    // The value is within 0 and the maximum; an empty message keeps the one shown. False when
    // the user cancelled.
    virtual bool update(long value, const std::string& message) = 0;
    virtual void resize(int width, int height) = 0;
    virtual void end() = 0;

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
// The sink gets values kept within 0 and the maximum; once the user has cancelled, every later
// update answers false without asking the sink again. A cancellable run is cancelled too once
// the program was asked to end (programEndRequested).
class ProgressScope {
public:
    ProgressScope(ProgressSink& sink, const std::string& title, const std::string& message,
                  long maximum, bool cancellable);
    ~ProgressScope();

    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    bool update(long value, const std::string& message);
    void resize(int width, int height);
    bool cancelled() const { return cancelled_; }

private:
    ProgressSink& sink_;
    long maximum_;
    bool cancellable_;
    bool cancelled_ = false;
};

} // namespace tavelon::platform
