#pragma once

// The ground of the updater tests against the real server: the program's connection inside a
// transaction that is rolled back after each test (the updater's callers own theirs), a
// recording prompter, the scripted properties dialog and a reading of the statements it ran.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "fake_properties_dialog.h"
#include "log_text.h"
#include "platform/prompter.h"
#include "program_database_fixture.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::test {

using Lines = std::vector<std::string>;
using Rows = std::vector<Lines>;

class UpdaterDbTest : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        prompts_ = std::make_unique<tavelon::platform::ScopedPrompter>(prompter_);
        dialogFactory_ =
            std::make_unique<tavelon::kestrel::ScopedPropertiesDialogFactory>(dialogs_);
        database_->StartTransaction();
    }
    void TearDown() override {
        if (database_->InTransaction())
            database_->Rollback();
        dialogFactory_.reset();
        prompts_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // Statements that ran or were opened since the mark, in order.
    static Lines statements(const LogMark& mark) {
        Lines out;
        for (std::string message : mark.messages()) {
            while (message.rfind("--- ", 0) == 0)
                message.erase(0, 4);
            for (const char* head : {"Executing query ", "Opening query "})
                if (message.rfind(head, 0) == 0)
                    out.push_back(message.substr(std::strlen(head)));
        }
        return out;
    }
    static bool ran(const LogMark& mark, const std::string& start) {
        for (const std::string& s : statements(mark))
            if (s.rfind(start, 0) == 0)
                return true;
        return false;
    }
    // Log messages since the mark that begin with the text, the indent taken off.
    static Lines logged(const LogMark& mark, const std::string& start) {
        Lines out;
        for (std::string message : mark.messages()) {
            while (message.rfind("--- ", 0) == 0)
                message.erase(0, 4);
            if (message.rfind(start, 0) == 0)
                out.push_back(message);
        }
        return out;
    }

    // Whether the log got the message since the mark, at any indent.
    static bool saw(const LogMark& mark, const std::string& message) {
        for (const std::string& m : logged(mark, message))
            if (m == message)
                return true;
        return false;
    }

    Lines shownTexts() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    std::unique_ptr<tavelon::kestrel::ITableDefinition> definition(const std::string& table) {
        auto d = std::make_unique<tavelon::kestrel::ITableDefinition>(nullptr);
        d->setTableName(table);
        return d;
    }

    tavelon::platform::RecordingPrompter prompter_;
    std::unique_ptr<tavelon::platform::ScopedPrompter> prompts_;
    FakeDialogFactory dialogs_;
    std::unique_ptr<tavelon::kestrel::ScopedPropertiesDialogFactory> dialogFactory_;
};

} // namespace tavelon::test
