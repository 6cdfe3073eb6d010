#pragma once

// A table whose column "Miejsce" takes its lookup table from the value of the column "Grupa",
// with labels that differ in letter case only, and a producer over it.

#include "tests/ui/core/description_fixture.h"
#include "ui/core/table_definition.h"
#include "ui/grids/sql_producer.h"

#include <memory>

namespace tavelon::test {

// "Miejsce" takes its lookup table K_<Grupa>, "Pokoj" K_<a column nobody has>; group c has no
// table of its own and falls back to K_inne. "Stan" is a plain lookup with labels.
class FilterLookupTest : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Przedmioty\" (\"Grupa\" VARCHAR(20), \"Miejsce\" "
                     "VARCHAR(20), \"Pokoj\" VARCHAR(20), \"Stan\" VARCHAR(20))");
        db().execute("CREATE TABLE \"Grupy\" (\"Kod\" VARCHAR(20))");
        db().execute("INSERT INTO \"Grupy\" VALUES ('a'), ('b'), ('c')");
        db().execute("CREATE TABLE \"K_a\" (\"Nazwa\" VARCHAR(20))");
        db().execute("INSERT INTO \"K_a\" VALUES ('Abc'), ('Łódź'), ('tylko a')");
        db().execute("CREATE TABLE \"K_b\" (\"Nazwa\" VARCHAR(20))");
        db().execute("INSERT INTO \"K_b\" VALUES ('ABC'), ('ŁÓDŹ'), ('tylko b')");
        db().execute("CREATE TABLE \"K_inne\" (\"Nazwa\" VARCHAR(20))");
        db().execute("INSERT INTO \"K_inne\" VALUES ('zapas'), ('abc')");
        db().execute("CREATE TABLE \"Stany\" (\"Kod\" VARCHAR(5), \"Opis\" VARCHAR(20))");
        db().execute("INSERT INTO \"Stany\" VALUES ('N', 'nowy'), ('U', 'używany'), "
                     "('X', NULL)");

        describe("Przedmioty", "Grupa", "LookupTable", "Grupy");
        describe("Przedmioty", "Miejsce", "LookupTable", "K");
        describe("Przedmioty", "Miejsce", "LookupTableSuffixField", "Grupa");
        describe("Przedmioty", "Miejsce", "LookupFallbackTable", "K_inne");
        describe("Przedmioty", "Pokoj", "LookupTable", "K");
        describe("Przedmioty", "Pokoj", "LookupTableSuffixField", "Nieznana");
        describe("Przedmioty", "Stan", "LookupTable", "SELECT \"Kod\", \"Opis\" FROM \"Stany\"");
        definition = std::make_unique<ui::TableDefinition>(database(), "Przedmioty");
        producer = std::make_unique<ui::SqlProducer>();
        producer->setTableDef(definition.get());
        ASSERT_EQ(producer->units().size(), 4u);
    }
    void TearDown() override {
        producer.reset();
        definition.reset();
        DescriptionTest::TearDown();
    }

    ui::SqlUnitDef& unit(const char* name) {
        return *ui::findByAlias(producer->units(), utf8(name));
    }

    std::unique_ptr<ui::TableDefinition> definition;
    std::unique_ptr<ui::SqlProducer> producer;
};

} // namespace tavelon::test
