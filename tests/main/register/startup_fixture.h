#pragma once

// The program's whole start run in the test's process, as main runs it: over the suite's
// database reached through the data source TAVELON, with a dialog library from a given folder.
// The program's debug log is read back from where the test began, and the main window is
// driven from a timer while the program's event loop runs.

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "main/register/MainModuleUnit.h"
#include "main/register/Tavelon.h"
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/timer.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tavelon::test {

using Lines = std::vector<std::string>;

// Debug-log lines written since it was made.
class LogTail {
public:
    LogTail()
        : start_(size()) {}

    Lines lines() const {
        std::ifstream file(kestrel::Logger::global().path(), std::ios::binary);
        file.seekg(static_cast<std::streamoff>(start_));
        Lines out;
        for (std::string line; std::getline(file, line);)
            out.push_back(line);
        return out;
    }
    // The messages written from one source file ("Tavelon.cpp"), indentation removed.
    Lines messagesOf(const std::string& sourceFile) const {
        Lines out;
        for (const std::string& line : lines()) {
            const auto at = line.find(" " + sourceFile + "(");
            const auto tabs = line.find(":\t\t\t");
            if (at == std::string::npos || tabs == std::string::npos)
                continue;
            std::string message = line.substr(tabs + 4);
            while (message.rfind("--- ", 0) == 0)
                message.erase(0, 4);
            out.push_back(message);
        }
        return out;
    }
    // The position of the first line holding the text, or -1.
    int find(const std::string& text) const {
        const Lines all = lines();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
    // The position of the first statement over the asset table itself, or -1.
    int firstAssetQuery() const {
        const Lines all = lines();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string& line = all[i];
            const auto from = line.find("FROM \"Tavelon\"");
            if (line.find("Opening query ") != std::string::npos && from != std::string::npos)
                return static_cast<int>(i);
        }
        return -1;
    }

private:
    static std::size_t size() {
        std::ifstream file(kestrel::Logger::global().path(), std::ios::binary | std::ios::ate);
        return file ? static_cast<std::size_t>(file.tellg()) : 0;
    }
    std::size_t start_;
};

// The main window's form; null before the main module made it.
inline kestrel::TDbEditorForm* mainWindowForm() {
    assets::TMainModule* module = assets::MainModule;
    kestrel::IDbEditorDialog* window = module ? module->TavelonDb : nullptr;
    return window && window->hasForm() ? window->form() : nullptr;
}

// The main window's form once it is on screen with the rows of its first query; null before.
inline kestrel::TDbEditorForm* readyMainWindow() {
    kestrel::TDbEditorForm* form = mainWindowForm();
    if (!form || !form->IsShownOnScreen())
        return nullptr;
    kestrel::TDataSet* rows = form->dataSource().DataSet();
    if (!rows || !rows->Active() || form->producer().state() != 0)
        return nullptr;
    return form;
}

// Once the main window has shown the rows of its first query, runs the step and closes the
// window, which ends the program's event loop. A window not ready within twenty seconds is
// closed all the same, and the step does not run.
class WhenMainWindowReady : public WhenReady {
public:
    using Step = std::function<void(kestrel::TDbEditorForm&)>;
    explicit WhenMainWindowReady(const Step& step)
        : WhenReady([] { return readyMainWindow() != nullptr; },
                    [step] {
                        kestrel::TDbEditorForm* form = readyMainWindow();
                        step(*form);
                        form->Close();
                    },
                    std::chrono::seconds(20),
                    [] {
                        if (kestrel::TDbEditorForm* form = mainWindowForm())
                            form->Close();
                    }) {}
};

// The button of the form's toolbar with this caption, or null.
inline kestrel::TASToolbarButton* toolbarButton(wxWindow& window, const std::string& caption) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* button = dynamic_cast<kestrel::TASToolbarButton*>(child);
            button && button->Caption() == caption)
            return button;
        if (auto* found = toolbarButton(*child, caption))
            return found;
    }
    return nullptr;
}

// The column's texts over every row of the data set, in order.
inline Lines columnOf(kestrel::TDataSet& rows, const std::string& column) {
    Lines out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out.push_back(rows.FieldByName(column).AsString());
    return out;
}

} // namespace tavelon::test
