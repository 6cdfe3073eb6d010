#pragma once

// The grid fixture's items as the large-result tests read them: "Przedmioty" filled by the
// server, and the program's producer over their ID (sorted), name and value.

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "Kestrel/KestrelSqlGui/sqlunitdef.h"
#include "platform/odbc/connection.h"
#include "tavelon/test/queue_dispatcher.h"

#include <memory>
#include <string>

namespace tavelon::test {

// Fills "Przedmioty" with the items from ID 10 to lastId, once per database.
inline void fillItems(odbc::Connection& db, int lastId) {
    if (db.query("SELECT count(*) FROM \"Przedmioty\"").at(0, 0).toString() !=
        std::to_string(lastId))
        db.execute("INSERT INTO \"Przedmioty\" (\"ID\", \"Nazwa\", \"Wartosc Poczatkowa\") "
                   "SELECT i, 'Przedmiot ' || i, i * 1.5 FROM generate_series(10, " +
                   std::to_string(lastId) + ") i");
}

// A producer over the items' ID (sorted), name and value, reading into source through queue.
inline void makeItemProducer(std::unique_ptr<kestrel::ITableDefinition>& definition,
                             std::unique_ptr<kestrel::ISqlProducer>& producer,
                             kestrel::TDataSource& source, test::QueueDispatcher& queue) {
    definition = std::make_unique<kestrel::ITableDefinition>(nullptr);
    definition->setTableName("Przedmioty");
    producer = std::make_unique<kestrel::ISqlProducer>();
    producer->setTableDef(definition.get());
    producer->Units().Clear();
    producer->addColFromTableDef("ID", "ID")->SortType = kestrel::sortAscending;
    producer->addColFromTableDef("Nazwa", "Nazwa");
    producer->addColFromTableDef("Wartosc Poczatkowa", "Wartosc Poczatkowa");
    producer->setDataSource(&source);
    producer->setDispatcher(&queue);
}

} // namespace tavelon::test
