#pragma once

// How the server was asked for a table's rows: the table is put behind a view of the same name
// whose rows pass through a function keeping the text the server was running in a setting of
// the reading session. Read through a cursor of the driver's, that text declares the cursor
// and fetches from it (and a further round trip closes it); read whole, it is the SELECT alone.

#include "platform/odbc/connection.h"
#include "platform/sql_text.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace tavelon::test {

class ReadWitness {
public:
    ReadWitness(odbc::Connection& connection, std::string table)
        : connection_(connection)
        , table_(std::move(table)) {
        connection_.execute("CREATE FUNCTION tavelon_read_witness() RETURNS boolean LANGUAGE sql "
                            "VOLATILE AS $$ SELECT set_config('tavelon.read_by', current_query(), "
                            "false) IS NOT NULL $$");
        connection_.execute("ALTER TABLE " + platform::quoteIdentifier(table_) + " RENAME TO " +
                            platform::quoteIdentifier(rows()));
        connection_.execute("CREATE VIEW " + platform::quoteIdentifier(table_) +
                            " AS SELECT * FROM " + platform::quoteIdentifier(rows()) +
                            " WHERE tavelon_read_witness()");
    }
    ~ReadWitness() {
        try {
            connection_.execute("DROP VIEW IF EXISTS " + platform::quoteIdentifier(table_));
            connection_.execute("ALTER TABLE " + platform::quoteIdentifier(rows()) + " RENAME TO " +
                                platform::quoteIdentifier(table_));
            connection_.execute("DROP FUNCTION IF EXISTS tavelon_read_witness()");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the table stays behind its view: " << e.what();
        }
    }
    ReadWitness(const ReadWitness&) = delete;
    ReadWitness& operator=(const ReadWitness&) = delete;

    // The statement that asks the reading session what it ran when it read the rows last.
    static std::string question() { return "SELECT current_setting('tavelon.read_by', true)"; }

private:
    std::string rows() const { return table_ + " rows"; }

    odbc::Connection& connection_;
    std::string table_;
};

} // namespace tavelon::test
