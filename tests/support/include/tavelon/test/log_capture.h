#pragma once

#include <wx/log.h>

#include <mutex>
#include <utility>
#include <vector>

namespace tavelon::test {

// Records what is logged through the toolkit's log while it lives (from any thread).
class LogCapture : public wxLog {
public:
    LogCapture()
        : previous_(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(previous_); }

    std::vector<std::pair<wxLogLevel, wxString>> records() const {
        std::lock_guard guard(lock_);
        return records_;
    }
    // Whether some record of this level holds the text.
    bool contains(wxLogLevel level, const wxString& text) const {
        for (const auto& [recordLevel, message] : records())
            if (recordLevel == level && message.Contains(text))
                return true;
        return false;
    }
    bool anyContains(const wxString& text) const {
        for (const auto& record : records())
            if (record.second.Contains(text))
                return true;
        return false;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        std::lock_guard guard(lock_);
        records_.emplace_back(level, message);
    }

private:
    wxLog* previous_;
    mutable std::mutex lock_;
    std::vector<std::pair<wxLogLevel, wxString>> records_;
};

} // namespace tavelon::test
