// Database and Query without a server: what a connection that is not open answers, the global
// instance, and the text helpers.
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::LogCapture;

namespace {

// Exercises Database and Query objects that have no open connection behind them. Constructing a
// Database registers it in GlobalObject<Database> if that place is empty, and destroying the
// registered one empties it, so the first test relies on no Database being alive when it starts. A
// closed Database answers through its return values: false, null, empty text, a zero count or an
// invalid Query. A Query remembers the Database that made it and notices when that object is
// destroyed. The version and binary text helpers work without either object.
TEST(Database, TheFirstConstructedIsTheGlobalOneUntilItIsDestroyed) {
    ASSERT_EQ(GlobalObject<Database>::get(), nullptr);
    {
        Database first("TAVELON");
        EXPECT_EQ(GlobalObject<Database>::get(), &first);
        {
            Database second("OTHER");
            EXPECT_EQ(GlobalObject<Database>::get(), &first);
        }
        EXPECT_EQ(GlobalObject<Database>::get(), &first);
        EXPECT_EQ(first.aliasName(), "TAVELON");
    }
    EXPECT_EQ(GlobalObject<Database>::get(), nullptr);

    // A Database made while another is global never takes the role over.
    auto first = std::make_unique<Database>("A");
    Database second("B");
    // The place becomes empty although second is still alive: the role is not handed on to a
    // Database that was passed over when it was made.
    first.reset();
    EXPECT_EQ(GlobalObject<Database>::get(), nullptr);
}

TEST(Database, NotConnectedEverythingFailsQuietly) {
    Database database("TAVELON");
    EXPECT_FALSE(database.isOpen());
    EXPECT_EQ(database.sqlUnifier(), nullptr);
    EXPECT_EQ(database.connection(), nullptr);

    Query query = database.openQuery("SELECT 1");
    EXPECT_FALSE(query.isValid());
    EXPECT_EQ(query.columnsCount(), 0u);
    EXPECT_TRUE(query[1].IsNull());
    EXPECT_FALSE(query.next());

    // Starting from 7 shows that a failed call does write the count: -1 means failure, while 0 is
    // left for a statement that touched no row.
    long affected = 7;
    EXPECT_FALSE(database.execQuery("DELETE FROM \"x\"", {}, &affected));
    EXPECT_EQ(affected, -1);

    std::vector<Database::Column> columns = {{"kept", ftString}};
    database.tableColumns("x", columns);
    ASSERT_EQ(columns.size(), 1u) << "the list is left as it was";
    EXPECT_EQ(columns[0].name, "kept");

    EXPECT_TRUE(database.tableNames(true).IsEmpty());
    EXPECT_EQ(database.driverName(), "");
    EXPECT_EQ(database.driverVersion(), "");
    EXPECT_EQ(database.serverVersion(), "");
    EXPECT_FALSE(database.serverDate().IsValid());
    EXPECT_FALSE(database.serverTime().IsValid());
    // Zero can mean an empty table or no connection, so a caller that must tell them apart has to
    // ask isOpen().
    EXPECT_EQ(database.countTableRows("x"), 0);
    EXPECT_EQ(database.countQueryRows("SELECT 1"), 0);
    EXPECT_FALSE(database.beginTransaction());
    EXPECT_FALSE(database.commitTransaction());
    EXPECT_FALSE(database.rollbackTransaction());
    EXPECT_FALSE(database.dispAllErrors(nullptr));
    EXPECT_EQ(database.lastError(), "");
}

TEST(Database, AFailedConnectLeavesItClosedAndLogsTheDiagnostics) {
    LogCapture log;
    Database database("TAVELON_NO_SUCH_SOURCE");
    EXPECT_FALSE(database.connect("", ""));
    EXPECT_FALSE(database.isOpen());
    EXPECT_EQ(database.lastError(), "") << "nothing is open to hold a history";
    // The driver manager's "data source not found", at debug level: the Database shows no
    // message of its own; its callers do.
    EXPECT_TRUE(log.contains(wxLOG_Debug, "SQL State = IM002"));
    // wxWidgets log levels grow as they get less severe, so a level above wxLOG_Message rules out
    // errors, warnings and plain messages.
    for (const auto& record : log.records())
        EXPECT_GT(record.first, wxLOG_Message) << record.second;

    // It may be tried again.
    EXPECT_FALSE(database.connect("", ""));
    EXPECT_EQ(database.sqlUnifier(), nullptr);
}

TEST(Query, AnEmptyHandleIsNotValidAndReadsNothing) {
    Query query;
    Query copy(query);
    Query assigned;
    assigned = query;
    for (Query* q : {&query, &copy, &assigned}) {
        EXPECT_FALSE(q->isValid());
        EXPECT_EQ(q->columnsCount(), 0u);
        EXPECT_EQ(q->countColumns(), 0);
        EXPECT_FALSE(q->next());
        EXPECT_FALSE(q->gotoRow(0));
        EXPECT_FALSE(q->prev());
        EXPECT_TRUE((*q)[1].IsNull());
        EXPECT_TRUE((*q)["ID"].IsNull());
        EXPECT_EQ(q->columnNameByNumber(1), "");
        EXPECT_EQ(q->columnTypeByNumber(1), ftNone);
        // The "not found" number is the largest unsigned value, so a test for less than zero would
        // never catch it.
        EXPECT_EQ(q->columnNumberByName("ID"), static_cast<unsigned>(-1));
        EXPECT_FALSE(q->hasColumn("ID"));
        EXPECT_EQ(q->affectedRows(), -1);
    }
    // A result whose Database is gone is not valid either.
    Query orphan;
    {
        Database database("TAVELON");
        orphan = database.openQuery("SELECT 1");
        // The link to the Database is set even though the query failed; it turns null when the
        // block ends, and does not dangle.
        EXPECT_EQ(orphan.database(), &database);
    }
    EXPECT_FALSE(orphan.isValid());
    EXPECT_EQ(orphan.database(), nullptr);
    EXPECT_TRUE(orphan[1].IsNull());
}

TEST(Database, VersionNumberIsCutFromTheServersVersionText) {
    // One rule fits these cases: take the first word that starts with a digit, or the first word
    // if none does. The SQL Server text therefore gives 2019, not the 15.0.2000.5 at its end.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"PostgreSQL 8.4.2 on i686, 32-bit", "8.4.2"},
        {"PostgreSQL 15.4 (Debian 15.4-2) on x86_64", "15.4"},
        {"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5", "2019"},
        {"15.0.2000", "15.0.2000"},
        {"Oracle Database 19c Enterprise Edition", "19c"},
        {"no digits here", "no"},
        {"", ""},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(versionNumber(text), number) << text;
}

TEST(Database, BinaryDataTravelsInAStringOneCharacterPerByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // Byte n becomes character U+00n, zero included, so the length of 256 also shows that the text
    // is not cut at its first character.
    const wxString text = binaryString(bytes);
    ASSERT_EQ(text.length(), 256u);
    EXPECT_EQ(text[0].GetValue(), 0u);
    EXPECT_EQ(text[255].GetValue(), 0xFFu);
    std::string back;
    EXPECT_TRUE(binaryBytes(text, back));
    EXPECT_EQ(back, bytes);

    // Failure is reported instead of cutting 0x17C down to 0x7C, which would silently turn the
    // letter into "|".
    EXPECT_FALSE(binaryBytes(tavelon::test::utf8("ż"), back)) << "U+017C is no byte";
}

} // namespace
