#pragma once

// How often a session read a table: the table is put behind an updatable view of the same
// name whose rows pass through a function counting, in a setting of the reading session, the
// statements that brought its rows (each fetch of a cursor is one; the rows a write looks at
// are not counted). Read the count with kReadsRead on that session.

#include "platform/odbc/connection.h"
#include "platform/sql_text.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace tavelon::test {

class TableReads {
public:
    static constexpr const char* kReadsRead =
        "SELECT coalesce(nullif(current_setting('tavelon.table_reads', true), ''), '0')";

    TableReads(odbc::Connection& connection, std::string table)
        : connection_(connection)
        , table_(std::move(table)) {
        connection_.execute(
            "CREATE FUNCTION tavelon_table_read() RETURNS boolean LANGUAGE plpgsql VOLATILE AS "
            "$$ BEGIN IF current_query() !~* '\\m(insert|update|delete)\\M' AND "
            "statement_timestamp()::text IS DISTINCT FROM "
            "current_setting('tavelon.table_read_at', true) THEN "
            "PERFORM set_config('tavelon.table_read_at', statement_timestamp()::text, false); "
            "PERFORM set_config('tavelon.table_reads', (coalesce(nullif(current_setting("
            "'tavelon.table_reads', true), ''), '0')::int + 1)::text, false); END IF; "
            "RETURN true; END $$");
        connection_.execute("ALTER TABLE " + platform::quoteIdentifier(table_) + " RENAME TO " +
                            platform::quoteIdentifier(rows()));
        connection_.execute("CREATE VIEW " + platform::quoteIdentifier(table_) +
                            " AS SELECT * FROM " + platform::quoteIdentifier(rows()) +
                            " WHERE tavelon_table_read()");
    }
    ~TableReads() {
        try {
            connection_.execute("DROP VIEW IF EXISTS " + platform::quoteIdentifier(table_));
            connection_.execute("ALTER TABLE " + platform::quoteIdentifier(rows()) + " RENAME TO " +
                                platform::quoteIdentifier(table_));
            connection_.execute("DROP FUNCTION IF EXISTS tavelon_table_read()");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the table stays behind its view: " << e.what();
        }
    }
    TableReads(const TableReads&) = delete;
    TableReads& operator=(const TableReads&) = delete;

private:
    std::string rows() const { return table_ + " rows"; }

    odbc::Connection& connection_;
    std::string table_;
};

} // namespace tavelon::test
