#include "print_queue.h"

#include <algorithm>

namespace tavelon::platform {

PrintQueue& PrintQueue::current() {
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
        if (queue_.fails("create")) {
            queue_.record("create failed " + title);
            return 0;
        }
        int job = 0;
        {
            std::lock_guard lock(queue_.mutex_);
            job = ++queue_.lastJob_;
        }
        queue_.record("create " + std::to_string(job) + " " + title);
        return job;
    }
    bool startDocument(int job, const std::string& name) override {
        const bool ok = !queue_.fails("start");
        queue_.record((ok ? "start " : "start failed ") + std::to_string(job) + " " + name);
        return ok;
    }
    bool write(std::string_view bytes) override {
        const bool ok = !queue_.fails("write");
        queue_.record((ok ? "write " : "write failed ") + std::string(bytes));
        return ok;
    }
    bool finishDocument(int job) override {
        const bool ok = !queue_.fails("finish");
        queue_.record((ok ? "finish " : "finish failed ") + std::to_string(job));
        return ok;
    }
    void cancelJob(int job) override { queue_.record("cancel " + std::to_string(job)); }

private:
    RecordingPrintQueue& queue_;
    std::string name_;
};

RecordingPrintQueue::RecordingPrintQueue(std::vector<std::string> names, bool reachable)
    : names_(std::move(names))
    , reachable_(reachable) {}

bool RecordingPrintQueue::destinations(std::vector<std::string>& names) {
    names.clear();
    if (!reachable_)
        return false;
    names = names_;
    return true;
}

std::unique_ptr<PrintDestination> RecordingPrintQueue::open(const std::string& name) {
    if (!reachable_ || std::find(names_.begin(), names_.end(), name) == names_.end()) {
        record("open failed " + name);
        return nullptr;
    }
    record("open " + name);
    return std::make_unique<Destination>(*this, name);
}

void RecordingPrintQueue::failAt(const std::string& kind, int n) {
    std::lock_guard lock(mutex_);
    failures_.emplace_back(kind, n);
}

std::vector<std::string> RecordingPrintQueue::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

bool RecordingPrintQueue::fails(const std::string& kind) {
    std::lock_guard lock(mutex_);
    auto count = std::find_if(counts_.begin(), counts_.end(),
                              [&](const auto& entry) { return entry.first == kind; });
    if (count == counts_.end())
        count = counts_.insert(counts_.end(), {kind, 0});
    ++count->second;
    return std::find(failures_.begin(), failures_.end(), std::make_pair(kind, count->second)) !=
           failures_.end();
}

void RecordingPrintQueue::record(const std::string& line) {
    std::lock_guard lock(mutex_);
    calls_.push_back(line);
}

} // namespace tavelon::platform
