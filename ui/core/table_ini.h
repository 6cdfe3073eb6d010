#pragma once

#include <wx/arrstr.h>
#include <wx/config.h>

#include <map>
#include <vector>

namespace tavelon::ui {

class Database;
class Query;

// A settings table ("Section", "Key", "Value") read and written through the toolkit's
// configuration interface. Paths are "/section/key"; any other path is never read or written.
// Numbers are stored in the one locale-free form ("." decimals, full precision), booleans as
// "1" and "0", and stored texts are returned exactly as stored (no variables expanded).
// Failures are false results; nothing is shown.
class TableIni : public wxConfigBase {
public:
    TableIni(Database& database, const wxString& table);
    ~TableIni() override;

    // On: loads the whole table once and answers reads from that snapshot. Off: forgets it.
    void setLocalCached(bool on);
    // On, with a snapshot of only the section as the table holds it, read in one query: a
    // view's keys, not those of every view saved.
    void setLocalCachedSection(const wxString& section);
    // On, with a snapshot of only the section as the last batch deleted and wrote it anew (as
    // committed), without reading the table; false, and nothing changed, when that batch did
    // not rewrite the section whole or a write came after it.
    bool setLocalCachedFromBatch(const wxString& section);
    // On: writes insert without looking for an existing row first.
    void setFastWritting(bool on);

    // A batch is one transaction: endBatch commits it, unless a write inside it failed, in
    // which case everything is rolled back, the failure is logged and the result is false.
    // On PostgreSQL the writes and section deletions of a batch are held until endBatch, which
    // sends them together (a handful of statements whatever their number); a batch that holds
    // nothing sends nothing at all.
    bool beginBatch();
    bool endBatch();
    // The path of the key the server refused when the last batch failed; "" when it named none.
    const wxString& refusedPath() const { return refusedPath_; }

    bool readSection(const wxString& section, wxArrayString& keys);
    // Every section once, by name; names that differ only in case are listed separately.
    bool readSections(wxArrayString& sections);
    // "key=value" per row of the section.
    bool readSectionValues(const wxString& section, wxArrayString& lines);

    bool splitPath(const wxString& path, wxString& section, wxString& key) const;
    wxString where(const wxString& section) const;
    wxString where(const wxString& section, const wxString& key) const;
    void fillStrings(Query& query, wxArrayString& lines);

    // wxConfigBase
    void SetPath(const wxString&) override {}
    const wxString& GetPath() const override { return path_; }
    bool GetFirstGroup(wxString&, long&) const override { return false; }
    bool GetNextGroup(wxString&, long&) const override { return false; }
    bool GetFirstEntry(wxString&, long&) const override { return false; }
    bool GetNextEntry(wxString&, long&) const override { return false; }
    size_t GetNumberOfEntries(bool = false) const override { return 0; }
    size_t GetNumberOfGroups(bool = false) const override { return 0; }
    bool HasGroup(const wxString&) const override { return false; }
    bool HasEntry(const wxString&) const override { return false; }
    bool Flush(bool = false) override { return false; }
    bool RenameEntry(const wxString&, const wxString&) override { return false; }
    bool RenameGroup(const wxString&, const wxString&) override { return false; }
    bool DeleteEntry(const wxString& path, bool deleteGroupIfEmpty = true) override;
    bool DeleteGroup(const wxString& section) override;
    bool DeleteAll() override { return false; }

protected:
    bool DoReadString(const wxString& path, wxString* value) const override;
    bool DoReadLong(const wxString& path, long* value) const override;
    bool DoReadDouble(const wxString& path, double* value) const override;
    bool DoWriteString(const wxString& path, const wxString& value) override;
    bool DoWriteLong(const wxString& path, long value) override;
    bool DoWriteDouble(const wxString& path, double value) override;
    // Settings tables hold texts only.
    bool DoReadBinary(const wxString&, wxMemoryBuffer*) const override { return false; }
    bool DoWriteBinary(const wxString&, const wxMemoryBuffer&) override { return false; }

private:
    // Runs a writing statement; inside a batch a failure marks the batch.
    bool run(const wxString& sql, long* affectedRows = nullptr);
    // Marks the batch, if any, as failed; false.
    bool failed();
    // Stores a key that was not found: inserted, or updated when another user stored it since.
    bool insertOrUpdate(const wxString& insert, const wxString& update);
    bool keyExists(const wxString& path) const;
    // Whether writes are held for the batch's end.
    bool holding() const { return inBatch_ && held_; }
    // The held deletions and writes in one transaction; false when the server refused them.
    bool sendHeld();

    Database& database_;
    wxString table_;
    wxString quotedTable_;
    wxString path_;
    bool cached_ = false;
    bool fastWriting_ = false;
    bool inBatch_ = false;
    bool batchFailed_ = false;
    std::map<wxString, std::map<wxString, wxString>> cache_;
    // A batch held for its end: the sections to delete first, then the keys' values.
    bool held_ = false;
    std::vector<wxString> heldDeletions_;
    std::map<wxString, std::map<wxString, wxString>> heldWrites_;
    // The sections the last batch deleted, with the keys it wrote into them.
    std::map<wxString, std::map<wxString, wxString>> sent_;
    wxString refusedPath_;
};

} // namespace tavelon::ui
