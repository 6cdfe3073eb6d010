// What both editions' table updaters promise alike for automatic numbers taken under a table
// lock: the library's TableUpdater, which opens a transaction of its own, and the program's
// ITableUpdater, which needs its caller's and works on the one global connection of its
// process. Each edition is reached through a small context, and another user through a thread
// (library) or a second program (program). What only one edition does stays in its own tests.
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace kestrel = tavelon::kestrel;
namespace ui = tavelon::ui;
using tavelon::test::DescriptionTest;

namespace {

using Strings = std::vector<std::string>;

// One edition's updater over "Numery", writing rows for one user.
class NumberingEdition {
public:
    virtual ~NumberingEdition() = default;
    // Inserts one row with the same values as before; the number the updater gave it, or ""
    // when the insert failed.
    virtual std::string insert() = 0;
};

// Another user inserting rows into "Numery" alongside the test, one after another.
class OtherUser {
public:
    virtual ~OtherUser() = default;
    // Waits for the user to finish; true when every row was written.
    virtual bool finished() = 0;
};

class LibraryNumbering : public NumberingEdition {
public:
    LibraryNumbering(ui::Database& database, const std::string& who)
        : definition_(database, "Numery")
        , updater_(&definition_) {
        updater_.setColumnModifyType("Kto", ui::mtDirectValue);
        updater_.setColumnValue("Kto", wxString::FromUTF8(who));
    }
    std::string insert() override {
        if (updater_.execute() != 0)
            return "";
        return updater_.columnValueAsString("Nr").utf8_string();
    }

private:
    ui::TableDefinition definition_;
    ui::TableUpdater updater_;
};

// A connection of its own in a thread of its own.
class LibraryUser : public OtherUser {
public:
    LibraryUser(const std::string& connectionString, const std::string& who, int rows)
        : thread_([this, connectionString, who, rows] {
            ui::Database database(wxString::FromUTF8(connectionString));
            if (!database.connect("", "")) {
                failures_ = rows;
                return;
            }
            LibraryNumbering numbering(database, who);
            for (int i = 0; i < rows; ++i)
                if (numbering.insert().empty())
                    ++failures_;
        }) {}
    ~LibraryUser() override {
        if (thread_.joinable())
            thread_.join();
    }
    bool finished() override {
        thread_.join();
        return failures_ == 0;
    }

private:
    std::atomic<int> failures_{0};
    std::thread thread_;
};

// The program's updater on the global connection, each row in a transaction of its own, as
// its callers write them.
class ProgramNumbering : public NumberingEdition {
public:
    ProgramNumbering(kestrel::IDatabase& database, const std::string& who)
        : database_(database) {
        definition_.setTableName("Numery");
        updater_.SetTableDef(&definition_);
        updater_.setColumnModifyType("Kto", kestrel::mtDirectValue);
        updater_.setColumnValue("Kto", who);
    }
    std::string insert() override {
        tavelon::test::ProgramTransaction transaction(database_);
        if (updater_.Execute(true) != 0)
            return "";
        transaction.commit();
        return updater_.columnValueAsString("Nr");
    }

private:
    kestrel::IDatabase& database_;
    kestrel::ITableDefinition definition_{nullptr};
    kestrel::ITableUpdater updater_{nullptr};
};

// A second program, since the program's updater works only on its process's global
// connection: itableupdater_child, with a runtime folder of its own.
class ProgramUser : public OtherUser {
public:
    ProgramUser(const std::string& databaseName, const std::string& who, int rows)
        : runtime_("updater-child") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
                env.emplace_back(*e);
        env.push_back("XDG_RUNTIME_DIR=" + runtime_.path().string());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = tavelon::test::builtFile("itableupdater_child");
        std::string database = databaseName;
        std::string count = std::to_string(rows);
        std::string name = who;
        char* argv[] = {program.data(), database.data(), count.data(), name.data(), nullptr};
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv, envp.data()) != 0)
            pid_ = 0;
    }
    ~ProgramUser() override {
        if (pid_ > 0)
            finished();
    }
    bool finished() override {
        if (pid_ <= 0)
            return false;
        int status = 0;
        const pid_t waited = ::waitpid(pid_, &status, 0);
        const bool ok = waited == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        pid_ = 0;
        return ok;
    }

private:
    tavelon::test::TemporaryFolder runtime_;
    pid_t pid_ = 0;
};

class NumberEditions : public DescriptionTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        // No constraint on "Nr": a number taken twice stays visible.
        db().execute("CREATE TABLE \"Numery\" (\"Nr\" INTEGER, \"Kto\" VARCHAR(10))");
        describe("Numery", "Nr", "Type", "autoinc");
        describe("Numery", "Nr", "PrimaryKey", "1");
        describe("Numery", "Kto", "Type", "string");
    }
    void TearDown() override {
        program_.reset();
        DescriptionTest::TearDown();
    }

    bool library() const { return GetParam() == "library"; }

    // The edition's updater, writing rows for the user.
    std::unique_ptr<NumberingEdition> open(const std::string& who) {
        if (library())
            return std::make_unique<LibraryNumbering>(database(), who);
        if (!program_) {
            program_ = tavelon::test::connectProgram(databaseName());
            EXPECT_EQ(kestrel::IDatabase::global(), program_.get());
        }
        return std::make_unique<ProgramNumbering>(*program_, who);
    }
    // Another user of the same edition, already writing.
    std::unique_ptr<OtherUser> startUser(const std::string& who, int rows) {
        if (library())
            return std::make_unique<LibraryUser>(connectionString(), who, rows);
        return std::make_unique<ProgramUser>(databaseName(), who, rows);
    }

    // "Nr Kto" per row, in number order.
    Strings rows() {
        Strings result;
        auto rs = db().query("SELECT \"Nr\", \"Kto\" FROM \"Numery\" ORDER BY \"Nr\"");
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            result.push_back(rs.at(r, 0).toString() + " " + rs.at(r, 1).toString());
        return result;
    }

private:
    std::unique_ptr<kestrel::IDatabase> program_;
};

TEST_P(NumberEditions, NumbersStartAtOneAndFollowTheLargest) {
    auto numbering = open("ja");
    EXPECT_EQ(numbering->insert(), "1");
    // The same updater again: the number is taken anew, the other values stay.
    EXPECT_EQ(numbering->insert(), "2");
    db().execute("INSERT INTO \"Numery\" VALUES (41, 'ktoś')");
    EXPECT_EQ(numbering->insert(), "42");
    EXPECT_EQ(rows(), (Strings{"1 ja", "2 ja", "41 ktoś", "42 ja"}));
}

// Two users insert into one table at once, each row in a transaction of its own.
TEST_P(NumberEditions, TwoUsersInsertingAtOnceNeverTakeOneNumberTwice) {
    constexpr int perUser = 50;
    auto first = startUser("pierwszy", perUser);
    auto second = startUser("drugi", perUser);
    EXPECT_TRUE(first->finished());
    EXPECT_TRUE(second->finished());

    auto rs = db().query("SELECT COUNT(*), COUNT(DISTINCT \"Nr\"), MIN(\"Nr\"), MAX(\"Nr\") "
                         "FROM \"Numery\"");
    EXPECT_EQ(rs.at(0, 0).integer(), 2 * perUser);
    EXPECT_EQ(rs.at(0, 1).integer(), 2 * perUser);
    EXPECT_EQ(rs.at(0, 2).integer(), 1);
    EXPECT_EQ(rs.at(0, 3).integer(), 2 * perUser);
    auto perName = db().query("SELECT \"Kto\", COUNT(*) FROM \"Numery\" GROUP BY \"Kto\" "
                              "ORDER BY \"Kto\"");
    ASSERT_EQ(perName.rowCount(), 2u);
    EXPECT_EQ(perName.at(0, 0).toString(), "drugi");
    EXPECT_EQ(perName.at(0, 1).integer(), perUser);
    EXPECT_EQ(perName.at(1, 0).toString(), "pierwszy");
    EXPECT_EQ(perName.at(1, 1).integer(), perUser);
}

INSTANTIATE_TEST_SUITE_P(Editions, NumberEditions, ::testing::Values("library", "program"),
                         [](const auto& info) { return info.param; });

} // namespace
