#pragma once

// What the bench programs share: their clock, their line of figures, and the grid views of the
// two editions driven without windows.

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "bench/proxy_count.h"
#include "tavelon/test/queue_dispatcher.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/grids/sql_producer.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavelon::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The figures of one run, printed in the order they were added.
class Figures {
public:
    void add(const std::string& key, long long value) {
        items_.emplace_back(key, std::to_string(value));
    }
    void addSeconds(const std::string& key, double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", seconds);
        items_.emplace_back(key, text);
    }
    // What the relay counted since the meter was made, when there is a relay.
    void addCounted(const ProxyMeter& meter) {
        for (const auto& [key, value] : meter.figures())
            add(key, value);
    }
    void print() const {
        std::string line;
        for (const auto& [key, value] : items_)
            line += (line.empty() ? "" : " ") + key + "=" + value;
        std::cout << line << std::endl;
    }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// A grid view of every column of the table as the program's record windows make one, over the
// program's global connection (made before it): the table's definition and a producer with a
// unit per column, its runs reported through a queue the bench turns.
class ProgramView {
public:
    explicit ProgramView(const std::string& table)
        : own_(std::make_unique<kestrel::ITableDefinition>(nullptr)) {
        own_->setTableName(table);
        attach(*own_);
    }
    // Over a definition made before, as a record window opened again reads its table's.
    explicit ProgramView(kestrel::ITableDefinition& definition) { attach(definition); }

    kestrel::ISqlProducer& producer() { return producer_; }
    kestrel::TDataSource& source() { return source_; }

    // Update, then the user-interface steps until every row is read; the seconds from the
    // update to its first rows attached go into firstRows.
    void update(double* firstRows = nullptr) {
        const auto start = Clock::now();
        producer_.Update();
        finish([&] {
            if (firstRows)
                *firstRows = secondsSince(start);
        });
    }
    // The user-interface steps until the producer has no run left; firstRows runs when a new
    // result is first attached to the data source.
    void finish(const std::function<void()>& firstRows = {}) {
        bool attached = false;
        if (!queue_.pumpUntil(
                [&] {
                    if (!attached && source_.DataSet() != shown_) {
                        attached = true;
                        if (firstRows)
                            firstRows();
                    }
                    return producer_.state() == 0;
                },
                std::chrono::hours(1)))
            throw std::runtime_error("the producer did not finish");
        shown_ = source_.DataSet();
    }

private:
    void attach(kestrel::ITableDefinition& definition) {
        producer_.setTableDef(&definition);
        producer_.setDataSource(&source_);
        producer_.setDispatcher(&queue_);
    }

    std::unique_ptr<kestrel::ITableDefinition> own_;
    test::QueueDispatcher queue_;
    kestrel::TDataSource source_;
    kestrel::ISqlProducer producer_;
    const kestrel::TDataSet* shown_ = nullptr;
};

// The dialog library's grid view of every column of the table: the library's connection, the
// table's definition and a producer with a unit per column, its runs reported through the
// toolkit's event loop as in the library.
class LibraryGridView {
public:
    LibraryGridView(const char* dataSource, const std::string& table)
        : database_(dataSource) {
        if (!initializer_.IsOk())
            throw std::runtime_error("the toolkit did not start");
        // The table has no column-description table: its absence is no news in a benchmark.
        wxLog::SetLogLevel(wxLOG_Warning);
        if (!database_.connect("", ""))
            throw std::runtime_error("the library did not connect: " +
                                     database_.lastError().utf8_string());
        definition_ = std::make_unique<ui::TableDefinition>(database_, wxString::FromUTF8(table));
        producer_.setTableDef(definition_.get());
        producer_.updated.connect(this, &LibraryGridView::updated);
        producer_.resultChanged.connect(this, &LibraryGridView::firstRows);
    }

    ui::Database& database() { return database_; }
    ui::SqlProducer& producer() { return producer_; }
    // When the last update's first rows replaced the shown result.
    Clock::time_point firstRowsAt() const { return firstRowsAt_; }

    // Update, then the event loop's turns until the producer reports the result.
    void update() {
        const int before = updates_;
        producer_.update();
        waitForUpdate(before);
    }
    int updates() const { return updates_; }
    // The event loop's turns until the producer has reported more results than before.
    void waitForUpdate(int before) {
        const auto end = Clock::now() + std::chrono::hours(1);
        while (updates_ == before) {
            wxTheApp->ProcessPendingEvents();
            if (Clock::now() > end)
                throw std::runtime_error("the producer did not finish");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // The event loop's turns until the producer has no run left or waiting.
    void settle() {
        const auto end = Clock::now() + std::chrono::hours(1);
        do {
            wxTheApp->ProcessPendingEvents();
            if (Clock::now() > end)
                throw std::runtime_error("the producer did not finish");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } while (producer_.state() != 0);
        wxTheApp->ProcessPendingEvents();
    }

private:
    void updated() { ++updates_; }
    void firstRows() { firstRowsAt_ = Clock::now(); }

    wxInitializer initializer_;
    ui::Database database_;
    std::unique_ptr<ui::TableDefinition> definition_;
    ui::SqlProducer producer_;
    int updates_ = 0;
    Clock::time_point firstRowsAt_;
};

} // namespace tavelon::bench
