#pragma once

// What the tests of the asset operations share: a program connection with the register
// context over one selected item, a scripted properties dialog, a prompter that also records
// the order of a run's events, and helpers that read back what was stored.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "main/register/document.h"
#include "main/register/register_context.h"
#include "one_row_context.h"
#include "platform/prompter.h"
#include "tests/Kestrel/KestrelBase/fake_properties_dialog.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::test {

using Lines = std::vector<std::string>;
using Rows = std::vector<Lines>;
using tavelon::assets::ScopedRegisterContext;
using tavelon::kestrel::IDatabase;
using tavelon::kestrel::ScopedPropertiesDialogFactory;
using tavelon::kestrel::TmQuery;
using tavelon::kestrel::TmSession;
using tavelon::platform::Answer;

// Messages since the mark that begin with the text, at any indent (signal handlers log one
// level deeper).
inline int loggedStarting(const LogMark& log, const std::string& start) {
    int n = 0;
    for (std::string message : log.messages()) {
        while (message.rfind("--- ", 0) == 0)
            message.erase(0, 4);
        n += message.rfind(start, 0) == 0;
    }
    return n;
}

// Records the run's events beside the recording it keeps.
class EventPrompter : public tavelon::platform::RecordingPrompter {
public:
    explicit EventPrompter(Lines& events)
        : events_(events) {}
    void message(tavelon::platform::MessageKind kind, const std::string& caption,
                 const std::string& text) override {
        events_.push_back("message " + text);
        RecordingPrompter::message(kind, caption, text);
    }
    tavelon::platform::Answer question(tavelon::platform::MessageKind kind,
                                       const std::string& caption, const std::string& text,
                                       unsigned buttons,
                                       tavelon::platform::Answer defaultAnswer) override {
        events_.push_back("question");
        return RecordingPrompter::question(kind, caption, text, buttons, defaultAnswer);
    }

private:
    Lines& events_;
};

class OperationTest : public ProgramDatabaseTest {
public:
    // As another step of the same connection would.
    void deleteItems() { database_->execQuery("DELETE FROM \"Tavelon\""); }

protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        lookups();
        prompts_ = std::make_unique<tavelon::platform::ScopedPrompter>(prompter_);
        factory_ = std::make_unique<ScopedPropertiesDialogFactory>(dialogs_);
        context_ = std::make_unique<OneRowContext>(*database_);
        installed_ = std::make_unique<ScopedRegisterContext>(*context_);
    }
    void TearDown() override {
        if (database_->InTransaction())
            database_->Rollback();
        for (const char* table :
             {"Tavelon", "_Usuniete", "Historia", "Dokumenty", "_DOCUMENT_LOCKS", "_TRANSLATIONS"})
            database_->execQuery(std::string("DELETE FROM \"") + table + "\"");
        setting("Other", "Operations confirmation method", "");
        setting("Calculations", "ValChangeOnlyAfterCalc", "1");
        setting("Documents", "ChangeLocDocFields", "");
        setting("Documents", "ChangeOtherDocFields", "");
        installed_.reset();
        context_.reset();
        factory_.reset();
        prompts_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // Entries of the location and contractor lists that the tests choose from.
    void lookups() {
        exec("INSERT INTO \"Budynki\" VALUES ('B1','1'),('B2','2'),('B7','7'),('B9','9') "
             "ON CONFLICT DO NOTHING");
        exec("INSERT INTO \"Pomieszczenia\" VALUES ('P1','1'),('P2','2') ON CONFLICT DO NOTHING");
        exec("INSERT INTO \"Kontrahenci\" VALUES ('Spółka B') ON CONFLICT DO NOTHING");
    }
    void exec(const std::string& sql) { ASSERT_TRUE(database_->execQuery(sql)) << sql; }
    void setting(const std::string& section, const std::string& key, const std::string& value) {
        context_->settings().WriteString(section, key, value);
    }

    // The item, committed, made the main window's current one.
    void item(int id, const std::string& extraColumns = "", const std::string& extraValues = "") {
        exec("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Budynek\","
             "\"Dane Potwierdzone\",\"Data Danych\"" +
             extraColumns + ") VALUES (" + std::to_string(id) +
             ",'tavelon','B1','tak','2024-02-01'" + extraValues + ")");
        ASSERT_TRUE(context_->select(std::to_string(id)));
    }

    Rows count(const std::string& table) { return rows("SELECT COUNT(*) FROM \"" + table + "\""); }
    Lines shown() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    // One showing of the operation's dialog: the data date entered, OK.
    static Showing dated(const std::string& date, Lines* events = nullptr) {
        return [date, events](FakePropertiesDialog& d) {
            if (events)
                events->push_back("dialog");
            d.type("Data Danych", date);
            return Press::Ok;
        };
    }

    // Whether another user's connection takes a number of the type and year without waiting.
    std::optional<int> numberForAnotherUser(const std::string& type, int year) {
        TmSession session;
        IDatabase other;
        other.setSession(&session);
        other.setDataBaseName("TAVELON");
        other.Params().Add("Database=" + databaseName());
        other.connect();
        EXPECT_TRUE(other.execQuery("SET lock_timeout = '2s'"));
        other.StartTransaction();
        const std::optional<int> number = tavelon::assets::nextDocumentNumber(other, type, year);
        other.Rollback();
        return number;
    }

    Lines events_;
    EventPrompter prompter_{events_};
    FakeDialogFactory dialogs_;
    std::unique_ptr<tavelon::platform::ScopedPrompter> prompts_;
    std::unique_ptr<ScopedPropertiesDialogFactory> factory_;
    std::unique_ptr<OneRowContext> context_;
    std::unique_ptr<ScopedRegisterContext> installed_;
};

} // namespace tavelon::test
