#pragma once

// A small stocktaking history: three items in two buildings, versions before and within the
// period of a closed stocktaking (one of them unconfirmed, one after the period), the same
// stocktaking under a name with an apostrophe, and an open stocktaking with a version dated
// after the server's date.

#include "platform/odbc/connection.h"

#include <string>

namespace tavelon::test {

// One history row; date and confirmation are SQL expressions.
inline void addVersion(odbc::Connection& db, int item, const std::string& name,
                       const std::string& mark, const std::string& value,
                       const std::string& building, const std::string& room,
                       const std::string& date, const std::string& confirmed,
                       const std::string& source) {
    db.execute("INSERT INTO \"Historia\" (\"ID Przedmiotu\", \"Nazwa\", \"Ozn Inwent\", "
               "\"Kategoria\", \"Status\", \"Wartosc Poczatkowa\", \"Budynek\", "
               "\"Pomieszczenie\", \"Data Danych\", \"Dane Potwierdzone\", "
               "\"Zrodlo Danych\") VALUES (?, ?, ?, 'tavelon', 'nie wyróżniony', " +
                   value + ", ?, ?, " + date + ", " + confirmed + ", ?)",
               {item, name, mark, building, room, source});
}

// The stocktakings and the history; "Spisy" and "Historia" are empty before.
inline void fillStocktakingHistory(odbc::Connection& db) {
    db.execute("INSERT INTO \"Spisy\" VALUES "
               "('Spis 2024', '2024-03-05', '08:00:00', '2024-03-15', '15:30:00'), "
               "('Spis O''Brien', '2024-03-05', NULL, '2024-03-15', NULL), "
               "('Bieżący', CURRENT_DATE - 3, '09:00:00', NULL, NULL)");
    // Item, name, inventory mark, value, building, room, date, confirmed, source.
    addVersion(db, 1, "Krzesło", "INW/1", "100.00", "A", "101", "'2024-01-10'", "'tak'",
               "Kolektor");
    addVersion(db, 1, "Krzesło", "INW/1", "100.00", "A", "101", "'2024-03-06'", "'tak'",
               "Komisja 1");
    addVersion(db, 2, "Stół", "INW/2", "1234.50", "A", "102", "'2024-01-10'", "'tak'", "Kolektor");
    addVersion(db, 2, "Stół", "INW/2", "1234.50", "B", "201", "'2024-03-07'", "'tak'", "Komisja 2");
    addVersion(db, 3, "Szafa", "INW/3", "99.99", "B", "201", "'2024-01-10'", "'tak'", "Kolektor");
    addVersion(db, 3, "Szafa", "INW/3", "99.99", "A", "101", "'2024-03-08'", "NULL", "Komisja 1");
    addVersion(db, 3, "Szafa", "INW/3", "99.99", "B", "202", "'2024-04-01'", "'tak'", "Kolektor");
    addVersion(db, 1, "Krzesło", "INW/1", "100.00", "B", "202", "CURRENT_DATE - 1", "'tak'",
               "Komisja 1");
    addVersion(db, 1, "Krzesło", "INW/1", "100.00", "C", "301", "CURRENT_DATE + 5", "'tak'",
               "Kolektor");
    addVersion(db, 2, "Stół", "INW/2", "1234.50", "A", "101", "CURRENT_DATE", "'tak'", "Komisja 2");
}

} // namespace tavelon::test
