#pragma once

// The program's side of the dialog library in tests: the built libtavelon_ui.so loaded by its
// absolute path into a host that runs the toolkit, started on the suite's own database, with its
// modal windows driven step by step and its message boxes answered and recorded.

#include "platform/dynamic_library.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::test {

// Keeps what the library logs from the host's boxes.
class QuietHostLog : public wxLog {
public:
    QuietHostLog()
        : previous_(wxLog::SetActiveTarget(this)) {}
    ~QuietHostLog() override { wxLog::SetActiveTarget(previous_); }
    std::vector<wxString> records;
    // The level of each record.
    std::vector<wxLogLevel> levels;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        records.push_back(message);
        levels.push_back(level);
    }

private:
    wxLog* previous_;
};

// The program's main window: shown, and the application's top window.
class HostFrame {
public:
    HostFrame()
        : frame_(new wxFrame(nullptr, wxID_ANY, "Tavelon")) {
        frame_->SetSize(400, 300);
        frame_->Show();
        wxTheApp->SetTopWindow(frame_.get());
        // A host's window is up and active before it starts the library: a window manager that
        // activates it only later, on a busy machine, would take the keys from the library's
        // first window (the login) as no user meets it.
        waitFor([this] { return frame_->IsActive(); }, 10000);
    }
    ~HostFrame() { delete frame_.get(); }
    wxFrame* get() const { return frame_.get(); }

private:
    wxWeakRef<wxFrame> frame_;
};

// A suite database reached by the library through its data source TAVELON: the run's data
// source names no database (scripts/lib/common.sh), so the driver takes the one PGDATABASE names,
// set for each test.
class LibraryHostTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        const char* previous = std::getenv("PGDATABASE");
        previousDatabase_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("PGDATABASE", databaseName().c_str(), 1);
        library_.load(libraryPath());
    }
    void TearDown() override {
        library_.unload();
        if (previousDatabase_)
            ::setenv("PGDATABASE", previousDatabase_->c_str(), 1);
        else
            ::unsetenv("PGDATABASE");
        DatabaseTest::TearDown();
    }

    // The built library's absolute path.
    virtual std::filesystem::path libraryPath() const = 0;

    // An exported function, bound by name with its declared type.
    template <class Function>
    Function* bound(const char* name) {
        return library_.function<Function*>(name);
    }

    platform::DynamicLibrary& library() { return library_; }

private:
    std::optional<std::string> previousDatabase_;
    platform::DynamicLibrary library_;
};

} // namespace tavelon::test
