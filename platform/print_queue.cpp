/*
 * Chooses the print queue in use and implements a queue that prints nothing but writes job calls
 * down as lines. open hands out a Destination that reports back to its RecordingPrintQueue, so job
 * numbers, call counts and lines run across all destinations of one queue. Calls that can be told
 * to fail ask fails first, then record their outcome. One mutex guards this shared state, and the
 * queue must outlive its destinations.
 */
#include "print_queue.h"

#include <algorithm>

namespace tavelon::platform {

PrintQueue& PrintQueue::current() {
    // Built on the first call and kept until the program ends, as the fallback must outlast this
    // call.
    static CupsPrintQueue system;
    return InstalledService<PrintQueue>::currentOr(system);
}

class RecordingPrintQueue::Destination : public PrintDestination {
public:
    Destination(RecordingPrintQueue& queue, std::string name)
        : queue_(queue)
        , name_(std::move(name)) {}
    ~Destination() override { queue_.record("close " + name_); }

    int createJob(const std::string& title) override {
        if (failed("create")) {
            queue_.record("create failed " + title);
            return 0;
        }
        int job = 0;
        {
            // The lock ends before record, which takes the same non-recursive mutex.
            std::lock_guard lock(queue_.mutex_);
            job = ++queue_.lastJob_;
        }
        queue_.record("create " + std::to_string(job) + " " + title);
        return job;
    }
    bool startDocument(int job, const std::string& name) override {
        const bool ok = !failed("start");
        queue_.record((ok ? "start " : "start failed ") + std::to_string(job) + " " + name);
        return ok;
    }
    bool write(std::string_view bytes) override {
        const bool ok = !failed("write");
        // The line carries the bytes but no job number, since write is not given one.
        queue_.record((ok ? "write " : "write failed ") + std::string(bytes));
        return ok;
    }
    bool finishDocument(int job) override {
        const bool ok = !failed("finish");
        queue_.record((ok ? "finish " : "finish failed ") + std::to_string(job));
        return ok;
    }
    // Never asks fails, so a cancel cannot be made to fail.
    void cancelJob(int job) override { queue_.record("cancel " + std::to_string(job)); }
    PrintProblem problem() const override { return problem_; }

private:
    bool failed(const std::string& kind) {
        const std::optional<PrintProblem> failure = queue_.fails(kind);
        // A later success leaves the last problem in place.
        if (failure)
            problem_ = *failure;
        return failure.has_value();
    }

    RecordingPrintQueue& queue_;
    std::string name_;
    PrintProblem problem_;
};

RecordingPrintQueue::RecordingPrintQueue(std::vector<std::string> names, bool reachable)
    : names_(std::move(names))
    , reachable_(reachable) {}

bool RecordingPrintQueue::destinations(std::vector<std::string>& names, PrintProblem& problem) {
    names.clear();
    if (!reachable_) {
        problem = {PrintFailure::Unreachable, {}};
        return false;
    }
    names = names_;
    return true;
}

std::unique_ptr<PrintDestination> RecordingPrintQueue::open(const std::string& name,
                                                            PrintProblem& problem) {
    // fails("open") comes last, so an unknown name or an unreachable queue does not use up a count
    // of "open".
    if (!reachable_)
        problem = {PrintFailure::Unreachable, {}};
    else if (std::find(names_.begin(), names_.end(), name) == names_.end())
        problem = {PrintFailure::NoQueue, {}};
    else if (const std::optional<PrintProblem> failure = fails("open"))
        problem = *failure;
    else {
        record("open " + name);
        return std::make_unique<Destination>(*this, name);
    }
    record("open failed " + name);
    return nullptr;
}

void RecordingPrintQueue::failAt(const std::string& kind, int n, PrintProblem problem) {
    std::lock_guard lock(mutex_);
    failures_.push_back({kind, n, std::move(problem)});
}

std::vector<std::string> RecordingPrintQueue::calls() const {
    // A copy, so the caller can read it while other threads record.
    std::lock_guard lock(mutex_);
    return calls_;
}

std::optional<PrintProblem> RecordingPrintQueue::fails(const std::string& kind) {
    std::lock_guard lock(mutex_);
    auto count = std::find_if(counts_.begin(), counts_.end(),
                              [&](const auto& entry) { return entry.first == kind; });
    if (count == counts_.end())
        count = counts_.insert(counts_.end(), {kind, 0});
    // Counted from the queue's creation, failed calls included: failAt("write", 3) lets two writes
    // pass, fails the third and lets the fourth through.
    ++count->second;
    const auto failure = std::find_if(failures_.begin(), failures_.end(), [&](const Failure& f) {
        return f.kind == kind && f.at == count->second;
    });
    if (failure == failures_.end())
        return std::nullopt;
    return failure->problem;
}

void RecordingPrintQueue::record(const std::string& line) {
    std::lock_guard lock(mutex_);
    calls_.push_back(line);
}

} // namespace tavelon::platform
