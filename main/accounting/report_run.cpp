#include "main/accounting/report_run.h"

#include <algorithm>
#include <system_error>

namespace tavelon::accounting {

ReportRun::ReportRun(const assets::DialogLibraryFunctions& library,
                     odbc::RunningCanceller canceller)
    : canceller_(std::move(canceller)) {
    progress_.emplace(library, "", kBarSteps);
    progress_->countWith([this](long) { return message(); });
    // The first update is always shown: the window is on the screen before any statement.
    ask();
}

// The progress window's last count reads the run's texts, so it goes before they do.
ReportRun::~ReportRun() {
    progress_.reset();
}

std::string ReportRun::message() const {
    std::string text = "Tworzenie raportu bilansowego";
    if (!title_.empty())
        text += ", " + title_;
    if (count_ >= 0 && row_ > 0)
        text += ", lp: " + std::to_string(row_);
    return text + " ...";
}

void ReportRun::section(const std::string& title) {
    title_ = title;
    count_ = -1;
    row_ = 0;
    position_ = 0;
    // The user reads at once which section is being made.
    if (!stopped_)
        stopWhen(progress_->updateNow(position_));
}

void ReportRun::counted(int count) {
    count_ = count;
}

bool ReportRun::row(int number) {
    row_ = number;
    if (count_ > 0)
        position_ =
            std::min<long>(kBarSteps - 1, static_cast<long>(number) * (kBarSteps - 1) / count_);
    // The section's first row at once: the count has begun.
    if (number == 1 && !stopped_)
        stopWhen(progress_->updateNow(position_));
    return ask();
}

bool ReportRun::ask() {
    if (!stopped_)
        stopWhen(progress_->update(position_));
    return !stopped_;
}

bool ReportRun::stopWhen(bool answered) {
    if (!answered) {
        stopped_ = true;
        progress_.reset();
    }
    return answered;
}

void ReportRun::cancelStatement() {
    if (cancelling_.valid() && !cancelling_.ready())
        return;
    try {
        cancelling_ = platform::dispatch::async([canceller = canceller_] { canceller.cancel(); });
    } catch (const std::system_error&) {
        // No thread to be had: the request is sent from here.
        canceller_.cancel();
    }
}

} // namespace tavelon::accounting
