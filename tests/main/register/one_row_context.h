#pragma once

// A register context without windows: the settings table and the asset table's definition
// over the program's connection, and a data source whose one row stands for the main window's
// current item. Operations under test reach the "main module" through it.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "main/register/register_context.h"

#include <memory>
#include <string>

namespace tavelon::test {

class OneRowContext : public tavelon::assets::RegisterContext {
public:
    explicit OneRowContext(tavelon::kestrel::IDatabase& database)
        : settings_(&database, "_SETTINGS") {
        definition_.setTableName("Tavelon");
        tavelon::assets::locationColumnsOf(definition_, locations_);
    }

    // Makes the item with this id the current one; false when its row cannot be read.
    bool select(const std::string& id) {
        row_ = tavelon::assets::openItemById(id);
        source_.setDataSet(row_.get());
        currentId_ = row_ && !row_->Eof() ? id : std::string();
        return !currentId_.empty();
    }

    tavelon::kestrel::ITableIni& settings() override { return settings_; }
    tavelon::kestrel::ITableDefinition& tavelonDef() override { return definition_; }
    tavelon::kestrel::TDataSource* keyDataSource() override { return &source_; }
    std::string currentItemId() const override { return currentId_; }
    std::unique_ptr<tavelon::kestrel::TmQuery> openCurrentItem() override {
        return tavelon::assets::openItemById(currentId_);
    }
    void refreshMainWindow() override { ++refreshes; }
    const tavelon::kestrel::TStringList& locationColumns() const override { return locations_; }
    std::string userName() const override { return user; }

    std::string user = "jkowalska";
    int refreshes = 0;

private:
    tavelon::kestrel::ITableIni settings_;
    tavelon::kestrel::ITableDefinition definition_{nullptr};
    tavelon::kestrel::TStringList locations_;
    std::unique_ptr<tavelon::kestrel::TmQuery> row_;
    tavelon::kestrel::TDataSource source_;
    std::string currentId_;
};

} // namespace tavelon::test
