/*
 * Puts two database layers behind one interface of standard strings, bools and optionals. A test
 * constructs an edition, calls connect, and then runs statements, queries and transactions through
 * the base class, while the derived class translates each call for its own layer. Each edition
 * owns its connection for its whole life, and database() gives direct access to it for anything
 * the interface does not cover.
 */
#pragma once

// One small context per edition's connection (the library's Database, the program's
// IDatabase), so that a test body runs against both.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/text_helpers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::test {

namespace kestrel = tavelon::kestrel;
namespace ui = tavelon::ui;

using Rows = std::vector<std::string>;

// One edition's connection to the suite's database, as its callers use it.
class Edition {
public:
    virtual ~Edition() = default;
    virtual bool connect() = 0;
    virtual bool isOpen() = 0;
    // The first column of every row as text; nothing when the statement failed.
    virtual std::optional<Rows> rows(const std::string& sql) = 0;
    virtual bool exec(const std::string& sql) = 0;
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    // A text as the edition writes it into SQL.
    virtual std::string literal(const std::string& text) = 0;
};

// Converts between UTF-8 strings and wxString at each call and passes on the bool results of the
// Database unchanged.
class LibraryEdition : public Edition {
public:
    ui::Database& database() { return database_; }
    explicit LibraryEdition(const std::string& connectionString)
        : database_(wxString::FromUTF8(connectionString)) {}

    bool connect() override { return database_.connect("", ""); }
    bool isOpen() override { return database_.isOpen(); }
    std::optional<Rows> rows(const std::string& sql) override {
        ui::Query query = database_.openQuery(wxString::FromUTF8(sql));
        // A failed statement gives nullopt, whereas a valid query without rows gives an empty
        // list, so a test can tell the two apart.
        if (!query.isValid())
            return std::nullopt;
        Rows out;
        // next() has to run before the first row is read, and columns are numbered from 1 here.
        while (query.next())
            out.push_back(query[1].GetString().utf8_string());
        return out;
    }
    bool exec(const std::string& sql) override {
        return database_.execQuery(wxString::FromUTF8(sql));
    }
    bool begin() override { return database_.beginTransaction(); }
    bool commit() override { return database_.commitTransaction(); }
    bool rollback() override { return database_.rollbackTransaction(); }
    std::string literal(const std::string& text) override {
        return ui::sqlLiteral(wxString::FromUTF8(text)).utf8_string();
    }

private:
    ui::Database database_;
};

// Connecting and the transaction calls report failure by throwing in this layer, so they go
// through succeeds to give the same bool as the other edition.
class ProgramEdition : public Edition {
public:
    kestrel::IDatabase& database() { return database_; }
    explicit ProgramEdition(const std::string& databaseName) {
        database_.setDataBaseName("TAVELON");
        // A databaseName of "suite" adds the parameter "Database=suite", which is in place before
        // connect() can be called.
        database_.Params().Add("Database=" + databaseName);
    }

    bool connect() override {
        return succeeds([&] { database_.connect(); });
    }
    bool isOpen() override { return database_.Connected(); }
    std::optional<Rows> rows(const std::string& sql) override {
        std::unique_ptr<kestrel::TmQuery> query = database_.openQuery(sql);
        if (!query)
            return std::nullopt;
        Rows out;
        // The end is tested before each read, so an empty result adds nothing. Fields are numbered
        // from 0, which makes Fields(0) the same column as query[1] in LibraryEdition.
        for (query->First(); !query->Eof(); query->Next())
            out.push_back(query->Fields(0).AsString());
        return out;
    }
    bool exec(const std::string& sql) override { return database_.execQuery(sql); }
    bool begin() override {
        return succeeds([&] { database_.StartTransaction(); });
    }
    bool commit() override {
        return succeeds([&] { database_.Commit(); });
    }
    bool rollback() override {
        return succeeds([&] { database_.Rollback(); });
    }
    std::string literal(const std::string& text) override { return kestrel::sqlLiteral(text); }

private:
    template <typename Call>
    static bool succeeds(Call call) {
        // Only ESQLerror becomes false. Any other exception type passes through to the caller, so
        // it is not mistaken for an ordinary database failure.
        try {
            call();
            return true;
        } catch (const kestrel::ESQLerror&) {
            return false;
        }
    }

    kestrel::IDatabase database_;
};

} // namespace tavelon::test
