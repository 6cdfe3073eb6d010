// A table of assets in the test's own database, a producer over it sorted by number and a frame
// for the grid under test, with the wait for the grid's next fill.
#pragma once

#include "tests/support/window_controls.h"
#include "tests/ui/core/description_fixture.h"
#include "ui/core/table_definition.h"
#include "ui/grids/sql_producer.h"

#include <wx/frame.h>

#include <memory>
#include <string>

namespace tavelon::test {

struct Counter {
    void hit() { ++count; }
    int count = 0;
};

class AssetGridTest : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Srodki\" (\"nr\" INTEGER, \"nazwa\" VARCHAR(40), "
                     "\"kwota\" NUMERIC(12,2), \"data\" DATE)");
        describe("Srodki", "nr", "Type", "integer");
        describe("Srodki", "nazwa", "Type", "string");
        describe("Srodki", "kwota", "Type", "currency");
        describe("Srodki", "kwota", "Precision", "2");
        describe("Srodki", "data", "Type", "date");
    }
    void TearDown() override {
        if (frame_)
            frame_->Destroy();
        frame_ = nullptr;
        processPending();
        producer_.reset();
        table_.reset();
        DescriptionTest::TearDown();
    }

    void rows(int count) {
        db().execute("INSERT INTO \"Srodki\" SELECT n, 'Środek ' || n, n * 1000 + 0.5, "
                     "DATE '2024-03-05' + n FROM generate_series(1, " +
                     std::to_string(count) + ") AS n");
    }

    // The producer over the table, its rows sorted by number, and the frame the grid goes in.
    void makeProducerAndFrame(const char* title) {
        using namespace tavelon::ui;
        table_ = std::make_unique<TableDefinition>(database(), "Srodki");
        producer_ = std::make_unique<SqlProducer>();
        producer_->setTableDef(table_.get());
        // Room for the units a test adds, so that none it holds moves.
        producer_->units().reserve(32);
        for (SqlUnitDef& unit : producer_->units())
            if (unit.displayName() == "nr")
                unit.setSortType(sortAscending);
        frame_ = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(600, 400));
    }

    // One update to its fill and the end of its read.
    bool update() {
        const int before = fills_.count;
        producer_->update();
        return filled(before);
    }
    bool filled(int before) {
        return waitFor([&] { return fills_.count > before && producer_->state() == 0; }, 30000);
    }

    wxFrame* frame_ = nullptr;
    std::unique_ptr<tavelon::ui::TableDefinition> table_;
    std::unique_ptr<tavelon::ui::SqlProducer> producer_;
    Counter fills_;
};

} // namespace tavelon::test
