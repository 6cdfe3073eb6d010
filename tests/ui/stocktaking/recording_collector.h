/*
 * Lets tests check what a collector exchange does by comparing lines of text. The device turns the
 * calls it gets into lines in a list the test owns, and the sink keeps its own list for the
 * progress window and the notices. Each list is in call order; to see both in one sequence, give
 * the device the sink's shown. The device's answers are plain fields that the test sets before the
 * exchange runs.
 */
#pragma once

// A collector device and an exchange sink that record every call as a line, for the exchanges'
// tests.

#include "ui/stocktaking/collector_exchange.h"
#include "ui/stocktaking/mobile_device.h"

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tavelon::test {

using Lines = std::vector<std::string>;

class RecordingDevice : public ui::MobileDevice {
public:
    explicit RecordingDevice(Lines& calls)
        : calls_(calls) {}

    // Answers the test can turn to false. open and close leave their line whatever they answer,
    // while storesData leaves none.
    bool stores = true;
    bool opens = true;
    bool closes = true;

    bool storesData() override { return stores; }
    bool open(int direction, const wxString& parameters) override {
        calls_.push_back("open " + std::to_string(direction) + " " + parameters.utf8_string());
        return opens;
    }
    void writeItem(const wxString& code, const wxString& mark, const wxString& name,
                   const wxString& path, const wxString& value) override {
        calls_.push_back("item " + join({code, mark, name, path, value}));
    }
    void writeSection(const wxString& name) override {
        calls_.push_back("section " + name.utf8_string());
    }
    void writePair(const wxString& code, const wxString& value) override {
        calls_.push_back("pair " + join({code, value}));
    }
    void writeTriple(const wxString& password, const wxString& name,
                     const wxString& members) override {
        calls_.push_back("triple " + join({password, name, members}));
    }
    int readRecord(wxString&, wxString&, wxString&, wxString&, wxString&) override {
        calls_.push_back("read");
        // No record is ever handed out, and the arguments stay as they were.
        return dataEnded;
    }
    bool close() override {
        calls_.push_back("close");
        return closes;
    }

private:
    static std::string join(const std::vector<wxString>& fields) {
        std::string out;
        // Empty fields keep their place, so "a", "" and "b" give "a||b".
        for (std::size_t i = 0; i < fields.size(); ++i)
            out += (i ? "|" : "") + fields[i].utf8_string();
        return out;
    }
    // A reference, so the list must outlive the device.
    Lines& calls_;
};

// Records the progress window's title and its last message, and the message boxes.
class RecordingSink : public ui::ExchangeSink, public platform::ProgressSink {
public:
    Lines shown;
    std::string lastProgress;
    int progressCalls = 0;

    platform::ProgressSink& progress() override { return *this; }
    void begin(const std::string& title, const std::string&, long, bool) override {
        shown.push_back("progress " + title);
    }
    bool update(long, const std::string& message) override {
        // Updates add no line to shown; only their number and the latest message are kept.
        ++progressCalls;
        lastProgress = message;
        return true;
    }
    void resize(int, int) override {}
    void end() override { shown.push_back("progress end"); }
    void notice(const wxString& text) override { shown.push_back("notice " + text.utf8_string()); }
};

} // namespace tavelon::test
