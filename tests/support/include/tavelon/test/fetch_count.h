#pragma once

#include "platform/odbc/connection.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace tavelon::test {

// A view "Wiersze widziane" of the numbers 1..rows whose rows are made as the server's
// statements ask for them; the reading session's setting "tavelon.fetches" counts the
// statements that gave rows (read it with kFetchesRead on that session): the round trips of
// a cursor's read.
class FetchCountingView {
public:
    static constexpr const char* kFetchesRead = "SELECT current_setting('tavelon.fetches', true)";

    FetchCountingView(odbc::Connection& db, int rows)
        : db_(db) {
        db_.execute("CREATE TABLE \"Wiersze\" AS SELECT i FROM generate_series(1, " +
                    std::to_string(rows) + ") AS i");
        db_.execute("CREATE FUNCTION tavelon_fetch_seen() RETURNS boolean LANGUAGE plpgsql "
                    "VOLATILE AS $$ BEGIN IF statement_timestamp()::text IS DISTINCT FROM "
                    "current_setting('tavelon.fetch_at', true) THEN "
                    "PERFORM set_config('tavelon.fetch_at', statement_timestamp()::text, false); "
                    "PERFORM set_config('tavelon.fetches', (coalesce(nullif(current_setting("
                    "'tavelon.fetches', true), ''), '0')::int + 1)::text, false); END IF; "
                    "RETURN true; END $$");
        db_.execute("CREATE VIEW \"Wiersze widziane\" AS SELECT i FROM \"Wiersze\" "
                    "WHERE tavelon_fetch_seen()");
    }
    ~FetchCountingView() {
        try {
            db_.execute("DROP VIEW IF EXISTS \"Wiersze widziane\"");
            db_.execute("DROP FUNCTION IF EXISTS tavelon_fetch_seen()");
            db_.execute("DROP TABLE IF EXISTS \"Wiersze\"");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the counting view stays: " << e.what();
        }
    }
    FetchCountingView(const FetchCountingView&) = delete;
    FetchCountingView& operator=(const FetchCountingView&) = delete;

private:
    odbc::Connection& db_;
};

} // namespace tavelon::test
