#pragma once

// What the asset operations need of the main module, behind a small interface: the program's
// main module implements it, tests implement it over a one-row data source, so that no
// operation needs a window. One context is current at a time, installed for a scope.

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/modbc.h"
#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelBase/tstrings.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::assets {

class RegisterContext {
public:
    virtual ~RegisterContext() = default;

    // The settings table "_SETTINGS".
    virtual kestrel::ITableIni& settings() = 0;
    // The definition of the asset table "Tavelon".
    virtual kestrel::ITableDefinition& tavelonDef() = 0;
    // The main window's data source: its current row is the item an editing operation changes.
    virtual kestrel::TDataSource* keyDataSource() = 0;
    // "ID Przedmiotu" of the item selected in the main window, as text.
    virtual std::string currentItemId() const = 0;
    // The selected item's row, newly opened; null when it cannot be opened.
    virtual std::unique_ptr<kestrel::TmQuery> openCurrentItem() = 0;
    // Runs the main window's query again.
    virtual void refreshMainWindow() = 0;
    // Brings the main window's rows of these items up to date after an operation changed them,
    // with what others changed meanwhile; without a window, as refreshMainWindow.
    virtual void refreshItems(const std::vector<std::string>& itemIds) {
        static_cast<void>(itemIds);
        refreshMainWindow();
    }
    // Runs it again, its rows standing on the item's row (one just added); without a window to
    // stand in, as refreshMainWindow.
    virtual void refreshMainWindowOn(const std::string& itemId) {
        static_cast<void>(itemId);
        refreshMainWindow();
    }
    // The asset table's location columns, in column order.
    virtual const kestrel::TStringList& locationColumns() const = 0;
    // The name of the user logged in.
    virtual std::string userName() const = 0;
    // The folder of the program's own files (the engine libraries, the inventory-number
    // script): the running program's folder.
    virtual std::filesystem::path programFolder() const;
};

// The context installed last, or null when none is.
RegisterContext* registerContext();

// Installs a context for its life and puts the previous one back afterwards.
class ScopedRegisterContext {
public:
    explicit ScopedRegisterContext(RegisterContext& context);
    ~ScopedRegisterContext();

    ScopedRegisterContext(const ScopedRegisterContext&) = delete;
    ScopedRegisterContext& operator=(const ScopedRegisterContext&) = delete;

private:
    RegisterContext* previous_;
};

// The names of the definition's location columns, in column order: those whose Attributes hold
// a capital "L".
void locationColumnsOf(const kestrel::ITableDefinition& definition, kestrel::TStringList& columns);

// The row of the asset table with this "ID Przedmiotu", the id written as an SQL string
// literal: "SELECT * FROM \"Tavelon\" WHERE \"ID Przedmiotu\"='…'".
std::string itemQueryByLiteralId(const std::string& id);
// That row opened on the global database; null when there is none or the query fails.
std::unique_ptr<kestrel::TmQuery> openItemById(const std::string& id);

} // namespace tavelon::assets
