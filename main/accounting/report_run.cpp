#include "main/accounting/report_run.h"

#include <algorithm>

namespace tavelon::accounting {

ReportRun::ReportRun(const assets::DialogLibraryFunctions& library,
                     odbc::RunningCanceller canceller)
    : progress_(library, "", kBarSteps)
    , canceller_(std::move(canceller)) {
    progress_.countWith([this](long) { return message(); });
    // The first update is always shown: the window is on the screen before any statement.
    ask();
}

ReportRun::~ReportRun() = default;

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
    if (!stopped_ && !progress_.updateNow(position_))
        stopped_ = true;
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
    if (number == 1 && !stopped_ && !progress_.updateNow(position_))
        stopped_ = true;
    return ask();
}

bool ReportRun::ask() {
    if (!stopped_ && !progress_.update(position_))
        stopped_ = true;
    return !stopped_;
}

} // namespace tavelon::accounting
