// What support reads never holds a password. Each place where the program meets one gets a
// password of its own: a committee added and edited in "Komisje" (the main program's updater),
// a user added and given a new password, logins that succeed, fail and upgrade a plain stored
// password (the dialog library, whose lines reach the same log), the main program's login, and
// the data source's password on both editions' connections. Then the whole log is searched.

#include "Kestrel/KestrelBase/ASUserManager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelSqlGui/debug_log_target.h"
#include "platform/prompter.h"
#include "tests/Kestrel/KestrelBase/fake_properties_dialog.h"
#include "tests/Kestrel/KestrelBase/log_text.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "ui/core/database.h"
#include "ui/users/user_edit.h"
#include "ui/users/user_manager.h"
#include "ui/users/user_manager_sql_data_provider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::FakeDialogFactory;
using tavelon::test::FakePropertiesDialog;
using tavelon::test::Press;

namespace {

const char* const kCommitteeAdded = "KomisjaDodana-7341";
const char* const kCommitteeChanged = "KomisjaZmiana-5519";
const char* const kCommitteeRefused = "KomisjaOdmowa-6025";
const char* const kCommitteeNull = "KomisjaBezNazwy-4471";
const char* const kUserAdded = "UzytkownikNowy-2207";
const char* const kUserChanged = "UzytkownikZmiana-8830";
const char* const kUserWrong = "UzytkownikZle-4410";
const char* const kUserPlain = "UzytkownikJawne-3158";
const char* const kProgramLogin = "ProgramLogowanie-6673";
const char* const kSourceLibrary = "ZrodloBiblioteki-9921";
const char* const kSourceProgram = "ZrodloProgramu-1186";

// The main program's login as the dialog library answers it: name and password in the buffers.
int programLogin(char* userName, char* password) {
    std::strcpy(userName, "ewa.haslo");
    std::strcpy(password, kProgramLogin);
    return 1;
}

// Where the suite's data source listens on the loopback address, from its odbc.ini, and as
// whom: there the server asks for a password.
struct LoopbackSource {
    std::string port;
    std::string user;
};

LoopbackSource loopbackSource() {
    LoopbackSource source;
    const char* file = std::getenv("ODBCINI");
    std::ifstream in(file ? file : "");
    const std::regex setting(R"(\s*(\w+)\s*=\s*(.*?)\s*)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, setting))
            continue;
        if (m[1] == "Port")
            source.port = m[2];
        else if (m[1] == "Username")
            source.user = m[2];
    }
    return source;
}

// Logs each box as the program's own prompter does, so that what the user was told is in the
// log as well.
class LoggingPrompter : public tavelon::platform::RecordingPrompter {
public:
    void message(tavelon::platform::MessageKind kind, const std::string& caption,
                 const std::string& text) override {
        KESTREL_LOG(tavelon::platform::messageLogLine(kind, caption, text));
        RecordingPrompter::message(kind, caption, text);
    }
};

class PasswordsInTheLog : public tavelon::test::ProgramDatabaseTest {
protected:
    void TearDown() override {
        db().execute("DELETE FROM \"USERS\" WHERE \"Login\" IN ('ewa.haslo', 'stary.haslo')");
        db().execute("DELETE FROM \"Spisy\" WHERE \"Nazwa\" = 'Spis hasel'");
        ProgramDatabaseTest::TearDown();
    }

    std::unique_ptr<ITableDefinition> committees() {
        auto table = std::make_unique<ITableDefinition>(nullptr);
        table->setTableName("Komisje");
        return table;
    }

    // A committee of the stocktake added through the committees window's updater.
    int addCommittee(const char* name, const char* password) {
        auto table = committees();
        ITableUpdater add(nullptr);
        add.SetTableDef(table.get());
        add.setColumnModifyType("Nazwa Spisu", mtDirectValue);
        add.setColumnValue("Nazwa Spisu", "Spis hasel");
        dialogs_.script({[&](FakePropertiesDialog& d) {
            d.type("Nazwa", name);
            d.type("Haslo", password);
            d.type("Czlonkowie", "Jan, Ewa");
            return Press::Ok;
        }});
        return add.Execute(true);
    }

    // The committee's row edited: the password typed when given, else only the members.
    int editCommittee(const char* password) {
        std::unique_ptr<TmQuery> row = database_->openQuery(
            "SELECT * FROM \"Komisje\" WHERE \"Nazwa Spisu\"='Spis hasel' AND \"Nazwa\"='A'");
        EXPECT_NE(row, nullptr);
        TDataSource source;
        source.setDataSet(row.get());
        auto table = committees();
        ITableUpdater edit(nullptr);
        edit.SetTableDef(table.get());
        edit.UpdateKind = ukModify;
        edit.KeyDataSource = &source;
        dialogs_.script({[&](FakePropertiesDialog& d) {
            if (password)
                d.type("Haslo", password);
            else
                d.type("Czlonkowie", "Jan, Ewa, Ola");
            return Press::Ok;
        }});
        return edit.Execute(true);
    }

    LoggingPrompter prompter_;
    FakeDialogFactory dialogs_;
};

TEST_F(PasswordsInTheLog, NoPasswordOfAnyKindReachesTheDebugLog) {
    DebugLogTarget toolkitLog;
    tavelon::platform::ScopedPrompter prompts(prompter_);
    ScopedPropertiesDialogFactory dialogFactory(dialogs_);

    // The committees window: added, its password changed, then edited otherwise (the stored
    // password is written again with the row).
    ASSERT_TRUE(database_->execQuery(
        "INSERT INTO \"Spisy\"(\"Nazwa\", \"Data rozpoczęcia\") VALUES ('Spis hasel', "
        "CURRENT_DATE)"));
    ASSERT_EQ(addCommittee("A", kCommitteeAdded), 0);
    ASSERT_EQ(editCommittee(kCommitteeChanged), 0);
    ASSERT_EQ(editCommittee(nullptr), 0);
    EXPECT_EQ(rows("SELECT \"Haslo\", \"Czlonkowie\" FROM \"Komisje\""),
              (std::vector<std::vector<std::string>>{{kCommitteeChanged, "Jan, Ewa, Ola"}}));
    // A committee the server refuses: its name is taken.
    EXPECT_EQ(addCommittee("A", kCommitteeRefused), 2);
    // The statements themselves are still there for support, without the passwords' values.
    const std::string log = tavelon::test::readProgramLog();
    EXPECT_NE(log.find("INSERT INTO \"Komisje\"(\"Nazwa Spisu\",\"Nazwa\",\"Haslo\",\"Czlonkowie\""
                       ") VALUES ('***','***','***','***')"),
              std::string::npos);
    EXPECT_NE(log.find("\"Haslo\"='***',\"Czlonkowie\"='***'"), std::string::npos);
    // A row the server refuses, written by position: neither the statement nor the server's
    // "Query failed" words hold its password.
    EXPECT_FALSE(database_->execQuery("INSERT INTO \"Komisje\" VALUES ('Spis hasel', NULL, '" +
                                      std::string(kCommitteeNull) + "', 'Jan')"));
    EXPECT_NE(tavelon::test::readProgramLog().find("Query failed: "), std::string::npos);

    // The dialog library: a user added and given a new password, logins, an old plain password
    // upgraded at its login.
    {
        tavelon::ui::Database library(wxString::FromUTF8(connectionString()));
        ASSERT_TRUE(library.connect("", "")) << library.lastError();
        db().execute("INSERT INTO \"USERS\" VALUES ('stary.haslo', '', '', '" +
                     std::string(kUserPlain) + "')");
        auto store = std::make_unique<tavelon::ui::UserManagerSqlDataProvider>(library);
        store->load();
        tavelon::ui::UserManager manager(std::move(store));
        tavelon::ui::UserDialogLogic add(manager.provider(), nullptr, "");
        ASSERT_TRUE(add.validate({"ewa.haslo", "Ewa", "Hasłowa", wxString::FromUTF8(kUserAdded),
                                  wxString::FromUTF8(kUserAdded), ""}));
        tavelon::ui::UserDialogLogic change(manager.provider(), nullptr, "ewa.haslo");
        ASSERT_TRUE(
            change.validate({"ewa.haslo", "Ewa", "Hasłowa", wxString::FromUTF8(kUserChanged),
                             wxString::FromUTF8(kUserChanged), ""}));
        EXPECT_FALSE(manager.login("ewa.haslo", wxString::FromUTF8(kUserWrong)));
        EXPECT_TRUE(manager.login("ewa.haslo", wxString::FromUTF8(kUserChanged)));
        EXPECT_TRUE(manager.login("stary.haslo", wxString::FromUTF8(kUserPlain)));
    }
    // The main program's login, its password kept for the attachments program.
    {
        TASUserManager users(nullptr);
        ASSERT_TRUE(users.LoginDialog(programLogin));
        EXPECT_EQ(users.UserPassword(), kProgramLogin);
    }

    // The data source's password where the server asks for one: both editions are refused,
    // and the program tells the user why.
    const LoopbackSource source = loopbackSource();
    ASSERT_FALSE(source.port.empty());
    const std::string loopback =
        "DSN=TAVELON;Servername=127.0.0.1;Port=" + source.port + ";Database=" + databaseName();
    {
        tavelon::ui::Database library(wxString::FromUTF8(loopback));
        EXPECT_FALSE(
            library.connect(wxString::FromUTF8(source.user), wxString::FromUTF8(kSourceLibrary)));
    }
    {
        IDatabase program;
        program.setDataBaseName("TAVELON");
        program.Params().Add("Servername=127.0.0.1");
        program.Params().Add("Port=" + source.port);
        program.Params().Add("Database=" + databaseName());
        program.Params().Add("UID=" + source.user);
        program.Params().Add(std::string("PWD=") + kSourceProgram);
        try {
            program.connect();
            ADD_FAILURE() << "the server took a wrong password";
        } catch (const std::exception& e) {
            prompter_.message(tavelon::platform::MessageKind::Fatal, "Tavelon",
                              fatalErrorText(e.what()));
        }
    }

    const std::string whole = tavelon::test::readProgramLog();
    ASSERT_NE(whole.find("password authentication failed"), std::string::npos) << whole;
    std::vector<std::string> secrets = {kCommitteeAdded, kCommitteeChanged, kCommitteeRefused,
                                        kCommitteeNull,  kUserAdded,        kUserChanged,
                                        kUserWrong,      kUserPlain,        kProgramLogin,
                                        kSourceLibrary,  kSourceProgram};
    // Nor the stored hashes, which stand for the passwords.
    for (const auto& row :
         rows("SELECT \"Password\" FROM \"USERS\" WHERE \"Login\" LIKE '%.haslo'")) {
        ASSERT_EQ(row[0].rfind("$argon2id$", 0), 0u) << row[0];
        secrets.push_back(row[0]);
    }
    for (const std::string& secret : secrets)
        EXPECT_EQ(whole.find(secret), std::string::npos)
            << secret << " is in the log:\n"
            << whole.substr(whole.rfind('\n', whole.find(secret)) + 1, 400);
}

} // namespace
