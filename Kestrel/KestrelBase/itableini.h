#pragma once

// A settings store over a table of rows ("Section", "Key", "Value"), used like an ini file.
// With the local cache on, reads come from a snapshot of the whole table; with fast writing
// on, writes insert without looking for the row first.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/tinifile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::kestrel {

class ITableIni : public TCustomIniFile {
public:
    ITableIni(IDatabase* database, const std::string& tableName);
    ~ITableIni() override;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override;
    // Raises EIniFileException when the value could not be stored.
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override;
    void ReadSection(const std::string& section, TStringList& strings) override;
    void ReadSections(TStringList& strings) override;
    void ReadSectionValues(const std::string& section, TStringList& strings) override;
    // Both raise EIniFileException when their statement fails.
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& key) override;
    void UpdateFile() override {}

    // From holdWrites to sendHeld, on PostgreSQL, writes and section erasures wait in memory
    // (a read sees them); sendHeld sends them, erasures first, as a handful of statements
    // whatever their number, in the caller's transaction, and raises EIniFileException when the
    // server refuses them. Elsewhere every write runs at once, as without holding. A held single
    // key's deletion raises EIniFileException.
    void holdWrites();
    void sendHeld();
    // Forgets what is held and not sent, and writes at once again.
    void dropHeld();

    // Holds the writes for its life: what was not sent by then is forgotten.
    class HeldWrites {
    public:
        explicit HeldWrites(ITableIni& ini)
            : ini_(ini) {
            ini_.holdWrites();
        }
        ~HeldWrites() { ini_.dropHeld(); }
        HeldWrites(const HeldWrites&) = delete;
        HeldWrites& operator=(const HeldWrites&) = delete;
        void send() { ini_.sendHeld(); }

    private:
        ITableIni& ini_;
    };

    void setLocalCached(bool on);
    // The local cache on, holding only the section as the table holds it, read in one query:
    // a view's keys, not those of every view saved.
    void setLocalCachedSection(const std::string& section);
    // The local cache on, holding only the section as the last sendHeld erased and wrote it
    // anew (what was committed with it), without reading the table; false, and nothing
    // changed, when that send did not rewrite the section whole.
    bool setLocalCachedFromSent(const std::string& section);
    bool localCached() const { return cached_; }
    void setFastWritting(bool on);
    bool fastWritting() const { return fastWriting_; }

    // The key condition and the section condition, with one blank before "WHERE" left to the
    // caller.
    std::string Where(const std::string& section, const std::string& key) const;
    std::string Where(const std::string& section) const;

    // One line per remaining row of the open query: its columns joined by "=" (a row whose
    // first column is empty gives the rest without a leading "=").
    static void FillStrings(TmQuery& query, TStringList& strings);

private:
    bool connected() const;
    // Fills the cache from the rows (section, key, value) of the query.
    void fillCache(const std::string& sql);
    // Opens a reading statement in the read query; false when it cannot be opened. A key's own
    // row is read whole in one round trip (small), a listing in blocks.
    bool openRead(const std::string& sql, bool small = false);
    bool keyExists(const std::string& section, const std::string& key);
    void run(const std::string& sql, const char* operation);
    // Stores a key that was not found: inserted, or updated when another user stored it since.
    void insertOrUpdate(const std::string& insert, const std::string& update);

    IDatabase* database_;
    std::string tableName_;
    std::string quotedTableName_;
    std::unique_ptr<TmQuery> readQuery_;
    bool cached_ = false;
    std::map<std::string, std::map<std::string, std::string>> cache_;
    bool fastWriting_ = false;
    bool held_ = false;
    std::vector<std::string> heldErasures_;
    std::map<std::string, std::map<std::string, std::string>> heldWrites_;
    // The sections the last sendHeld erased, with the keys it wrote into them.
    std::map<std::string, std::map<std::string, std::string>> sent_;
};

} // namespace tavelon::kestrel
