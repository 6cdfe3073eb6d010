/*
 * Stores the columns of a SqlProducer as named views in a database table and puts them back. Each
 * view is one section called group#name, with keys numbered by column position. Saving checks the
 * names, rewrites the section in one batch, then activates the view; activating reads the section
 * into the producer's units and has it refresh its rows where needed. The current view and group
 * are kept per producer until that producer is destroyed. Listeners learn of changes through
 * viewsUpdated and activeViewChanged, emitted in that order when both apply.
 */
#include "ui/grids/view_manager.h"

#include "platform/grid_expression.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_ini.h"
#include "ui/core/wx_utf8.h"
#include "ui/grids/sql_producer.h"

#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <set>
#include <vector>

namespace tavelon::ui {

// The store is made together with the database pointer, so a non-null ini means that database may
// be used. Without a connection both stay null, and the methods that need the store check ini
// first.
struct ViewManager::Implementation {
    Database* database = nullptr;
    std::unique_ptr<TableIni> ini;
    std::map<SqlProducer*, wxString> groups;
    std::map<SqlProducer*, wxString> currentViews;
    // Producers whose destroyed signal is connected to this manager; each is connected once
    // however often it is used.
    std::set<SqlProducer*> followed;
};

namespace {

const wxString kTable = "_VIEWS";
// The main program writes this key for every column; the library never does.
const wxString kProgramKey = "FilterAsParam";
const char* const kDateFormat = "%Y-%m-%d";
const char* const kTimeFormat = "%H:%M:%S";

// Applies to the part behind the first "#" of a section: in Orders##totals the group is Orders and
// the name #totals, so it is hidden.
bool hidden(const wxString& name) {
    return name.StartsWith("#");
}

// Used for reading and writing alike, so both sides agree on the keys: position 2 with "Width"
// gives Field2Width. Positions start at 0.
wxString fieldKey(int position, const char* suffix) {
    return wxString::Format("Field%d%s", position, suffix);
}

std::unique_ptr<ViewManager>& ownedGlobal() {
    static std::unique_ptr<ViewManager> manager;
    return manager;
}

// Reads of one section through the store: missing keys and unreadable values give the default.
class SectionReader {
public:
    SectionReader(TableIni& ini, const wxString& section)
        : ini_(ini)
        , prefix_("/" + section + "/") {}

    wxString text(const wxString& key) const {
        wxString value;
        return ini_.Read(prefix_ + key, &value) ? value : wxString();
    }
    long number(const wxString& key, long missing) const {
        long value = 0;
        return ini_.Read(prefix_ + key, &value) ? value : missing;
    }
    // Any whole number other than 0 is true; the toolkit's own reading warns of values but 0/1.
    bool flag(const wxString& key) const { return number(key, 0) != 0; }
    double real(const wxString& key) const {
        double value = 0;
        return ini_.Read(prefix_ + key, &value) ? value : 0;
    }

private:
    TableIni& ini_;
    wxString prefix_;
};

// The writes of one section; after the first failure nothing more is written and the server's
// message of that failure is kept.
class SectionWriter {
public:
    SectionWriter(TableIni& ini, Database& database, const wxString& section)
        : ini_(ini)
        , database_(database)
        , prefix_("/" + section + "/") {}

    void text(const wxString& key, const wxString& value) {
        if (failure_.empty() && !ini_.Write(prefix_ + key, value))
            fail();
    }
    void number(const wxString& key, long value) {
        if (failure_.empty() && !ini_.Write(prefix_ + key, value))
            fail();
    }
    void flag(const wxString& key, bool value) { number(key, value ? 1 : 0); }
    void real(const wxString& key, double value) {
        if (failure_.empty() && !ini_.Write(prefix_ + key, value))
            fail();
    }
    // An empty failure_ stands for success, so a failure for which the server has no message still
    // needs some text.
    void fail() {
        failure_ = database_.lastError();
        if (failure_.empty())
            failure_ = "?";
    }
    bool failed() const { return !failure_.empty(); }
    const wxString& failure() const { return failure_; }

private:
    TableIni& ini_;
    Database& database_;
    wxString prefix_;
    wxString failure_;
};

// The store's local cache, on for one view's reads and off again whatever happens; the view
// just saved is cached as the save sent it, not read back.
class CachedReads {
public:
    CachedReads(TableIni& ini, const wxString& section, const wxString& justSaved)
        : ini_(ini) {
        // The batch's copy serves only for a section just saved; when it cannot be used, the
        // section is cached the ordinary way.
        if (justSaved.empty() || !ini_.setLocalCachedFromBatch(justSaved))
            ini_.setLocalCachedSection(section);
    }
    ~CachedReads() { ini_.setLocalCached(false); }
    // Not copyable, because the end of a copy would switch the cache off while the original still
    // relies on it.
    CachedReads(const CachedReads&) = delete;
    CachedReads& operator=(const CachedReads&) = delete;

private:
    TableIni& ini_;
};

// A format counts only when it uses up the whole text. "14:30" fails the first time format,
// matches the second and gives today at 14:30. Text that fits neither, the empty one included,
// gives an invalid date, and the caller then leaves the bound unset.
wxDateTime parseBound(const wxString& text, bool time) {
    wxDateTime value;
    wxString::const_iterator end;
    if (time) {
        // The date part is today's.
        for (const char* format : {kTimeFormat, "%H:%M"}) {
            wxDateTime read = wxDateTime::Today();
            if (read.ParseFormat(text, format, wxDateTime::Today(), &end) && end == text.end())
                return read;
        }
        return value;
    }
    for (const char* format : {kDateFormat, "%d.%m.%Y"}) {
        wxDateTime read;
        if (read.ParseFormat(text, format, wxDateTime::Today(), &end) && end == text.end())
            return read.GetDateOnly();
    }
    return value;
}

// The store may hold any number, so the range is checked before the cast; what lies outside
// becomes ftNone.
FieldType fieldType(long stored) {
    return stored >= ftNone && stored <= ftBlob ? static_cast<FieldType>(stored) : ftNone;
}

SqlSortType sortType(long stored) {
    return stored == sortAscending    ? sortAscending
           : stored == sortDescending ? sortDescending
                                      : sortNone;
}

} // namespace

ViewManager::ViewManager()
    : d_(std::make_unique<Implementation>()) {
    if (Database* database = Database::get()) {
        d_->database = database;
        d_->ini = std::make_unique<TableIni>(*database, kTable);
        d_->ini->setFastWritting(true);
    }
}

ViewManager::ViewManager(Database& database)
    : d_(std::make_unique<Implementation>()) {
    d_->database = &database;
    d_->ini = std::make_unique<TableIni>(database, kTable);
    d_->ini->setFastWritting(true);
}

// The signal goes out first, while the manager is still whole, so that listeners can drop their
// pointers. The producers may live longer than the manager, so each must be disconnected or its
// own end would call into freed memory.
ViewManager::~ViewManager() {
    destroyed.emit();
    for (SqlProducer* producer : d_->followed)
        producer->destroyed.disconnect(this, &ViewManager::producerDestroyed);
}

void ViewManager::follow(SqlProducer* producer) {
    if (d_->followed.insert(producer).second)
        producer->destroyed.connect(producer, this, &ViewManager::producerDestroyed);
}

// The pointer serves only as a key here. Were its entries left, a later producer at the same
// address would inherit a group and view that are not its own.
void ViewManager::producerDestroyed(SqlProducer* producer) {
    d_->followed.erase(producer);
    d_->groups.erase(producer);
    d_->currentViews.erase(producer);
}

// A manager already known to get() is used as it is; only one made here is owned by ownedGlobal()
// and freed by destroyGlobal().
ViewManager& ViewManager::ensureGlobal() {
    if (ViewManager* manager = get())
        return *manager;
    ownedGlobal() = std::make_unique<ViewManager>();
    return *ownedGlobal();
}

void ViewManager::destroyGlobal() {
    ownedGlobal().reset();
}

void ViewManager::setViewsGroup(SqlProducer* producer, const wxString& group) {
    follow(producer);
    d_->groups[producer] = group;
}

// A group set for the producer wins over its table's name, even when it is empty. An empty result
// means the producer has no views: views() lists none and saving is refused.
wxString ViewManager::viewsGroup(SqlProducer* producer) const {
    const auto found = d_->groups.find(producer);
    if (found != d_->groups.end())
        return found->second;
    const TableDefinition* definition = producer->tableDef();
    return definition ? definition->tableName() : wxString();
}

wxString ViewManager::currentView(SqlProducer* producer) const {
    const auto found = d_->currentViews.find(producer);
    return found == d_->currentViews.end() ? wxString() : found->second;
}

namespace {

// Whether the main program wrote the section: its columns carry keys the library never writes.
bool programSection(TableIni& ini, const wxString& section) {
    wxArrayString keys;
    ini.readSection(section, keys);
    for (const wxString& key : keys)
        if (key.EndsWith(kProgramKey))
            return true;
    return false;
}

} // namespace

wxArrayString ViewManager::views(SqlProducer* producer) {
    wxArrayString names;
    const wxString group = viewsGroup(producer);
    if (!d_->ini || group.empty())
        return names;
    wxArrayString sections;
    d_->ini->readSections(sections);
    for (const wxString& section : sections) {
        // Orders#Open is cut at 6 into the group Orders and the name Open. A section without "#"
        // is no view.
        const int hash = section.Find('#');
        if (hash == wxNOT_FOUND || section.Left(hash) != group)
            continue;
        const wxString name = section.Mid(hash + 1);
        // The cheap tests on the name stand first, since programSection() reads the keys of the
        // section.
        if (name.empty() || hidden(name) || programSection(*d_->ini, section))
            continue;
        names.Add(name);
    }
    return names;
}

// Unlike views(), this also finds hidden views and those the main program wrote; saveNameProblem()
// uses the difference.
bool ViewManager::viewExists(SqlProducer* producer, const wxString& name) {
    if (!d_->ini)
        return false;
    wxArrayString sections;
    d_->ini->readSections(sections);
    return sections.Index(viewsGroup(producer) + "#" + name, true) != wxNOT_FOUND;
}

void ViewManager::setCurrentView(SqlProducer* producer, const wxString& name) {
    activate(producer, name, false);
}

void ViewManager::refreshView(SqlProducer* producer, const wxString& name) {
    activate(producer, name, false, true);
}

// The name is entered before the view is applied, so code that asks currentView() during the
// producer's update gets the new one; it is withdrawn when applying fails. An empty name applies
// nothing and leaves the producer's columns as they are. The signal is sent in each case, after a
// failure too.
void ViewManager::activate(SqlProducer* producer, const wxString& name, bool justSaved,
                           bool refreshed) {
    follow(producer);
    d_->currentViews[producer] = name;
    if (!name.empty() && !applyView(producer, name, justSaved, refreshed))
        d_->currentViews[producer] = wxString();
    // A hidden view's columns are applied, but it never becomes the active view.
    if (hidden(name))
        d_->currentViews[producer] = wxString();
    activeViewChanged.emit(producer);
}

bool ViewManager::applyView(SqlProducer* producer, const wxString& name, bool justSaved,
                            bool refreshed) {
    if (!d_->ini)
        return false;
    const wxString section = viewsGroup(producer) + "#" + name;
    // A section this manager has just written whole is its own.
    if (!justSaved && programSection(*d_->ini, section)) {
        wxLogWarning(_("The view \"%s\" was saved by the main program and is not opened here."),
                     name);
        return false;
    }
    std::vector<wxString> refused;
    {
        CachedReads cached(*d_->ini, section, justSaved ? section : wxString());
        const SectionReader read(*d_->ini, section);
        const long count = read.number("FieldCount", -1);
        // Deleted meanwhile, or never saved whole: what is shown stays.
        if (count < 0)
            return false;
        // Each return of false stands above this point, so a view that cannot be opened leaves the
        // old columns untouched. From here on they are gone, and a column that cannot be restored
        // is skipped without giving up the view.
        std::vector<SqlUnitDef>& units = producer->units();
        units.clear();
        const TableDefinition* definition = producer->tableDef();
        Database& database = definition ? definition->database() : *d_->database;
        // The index i is the stored position. After a skipped column it runs ahead of the unit's
        // index in units, so the keys must be built from i.
        for (int i = 0; i < count; ++i) {
            const wxString columnName = read.text(fieldKey(i, "Name"));
            const FieldType type = fieldType(read.number(fieldKey(i, "Type"), 0));
            const bool native = read.flag(fieldKey(i, "Native"));
            const wxString nativeName = read.text(fieldKey(i, "NativeName"));
            // Points into the vector, so it holds for this turn only: adding the next unit may
            // move them all.
            SqlUnitDef* unit = nullptr;
            if (native) {
                unit = producer->addColFromTableDef(nativeName, columnName);
                if (!unit) {
                    const wxString gone =
                        _("The view \"%s\" lost its column \"%s\": not in the table.");
                    wxLogWarning(gone, name, columnName);
                    continue;
                }
            } else {
                unit = &units.emplace_back(database);
                unit->setDisplayName(columnName);
                if (type == ftString)
                    unit->stringRestrictions().setMaxLength(
                        static_cast<int>(read.number(fieldKey(i, "Max"), -1)));
                unit->setConst(read.flag(fieldKey(i, "IsConst")));
            }
            unit->setType(type);
            unit->setNative(native);
            wxString sql;
            // A long expression is spread over numbered keys: Field0Sql, Field0Sql2, Field0Sql3
            // and so on. The first missing or empty piece ends it.
            for (int piece = 1;; ++piece) {
                const wxString text =
                    read.text(piece == 1 ? fieldKey(i, "Sql")
                                         : fieldKey(i, "Sql") + wxString::Format("%d", piece));
                if (text.empty())
                    break;
                // Pieces are joined as stored: a blank at a piece's end belongs to the text.
                sql += text;
            }
            // The expression runs for every user who opens the view: only the grids' own forms.
            if (!platform::isGridExpression(toUtf8(sql))) {
                refused.push_back(columnName);
                // Relies on the unit of this turn standing last in units. The column is noted and
                // reported once the cache is off again.
                units.pop_back();
                continue;
            }
            unit->setSql(sql);
            unit->setMasked(read.flag(fieldKey(i, "Masked")));
            unit->setWidth(static_cast<int>(read.number(fieldKey(i, "Width"), 0)));
            unit->setSortType(sortType(read.number(fieldKey(i, "SortType"), 0)));
            UnitDefFilterSettings& filter = *unit->filterSettings();
            // The stored count bounds the loop, so an item whose key is missing becomes an empty
            // entry and does not end the list.
            const long listed = read.number(fieldKey(i, "ListSelectedCount"), 0);
            for (long j = 0; j < listed; ++j)
                filter.listSelected().Add(
                    read.text(fieldKey(i, "ListSelected") + wxString::Format("%ld", j)));
            filter.setFromChecked(read.flag(fieldKey(i, "FromChecked")));
            filter.setToChecked(read.flag(fieldKey(i, "ToChecked")));
            filter.setRangeFrom(read.real(fieldKey(i, "RangeFrom")));
            filter.setRangeTo(read.real(fieldKey(i, "RangeTo")));
            const bool time = type == ftTime;
            const wxDateTime from = parseBound(read.text(fieldKey(i, "DateFrom")), time);
            if (from.IsValid())
                filter.setDateFrom(from);
            const wxDateTime to = parseBound(read.text(fieldKey(i, "DateTo")), time);
            if (to.IsValid())
                filter.setDateTo(to);
        }
        producer->setTotalsRowEnabled(read.flag("TotalsRowEnabled"));
    }
    for (const wxString& column : refused)
        wxLogError(_("The view \"%s\" lost its column \"%s\": its SQL is not allowed."), name,
                   column);
    // A view saved as the grid shows it makes the statement of the rows shown: reading them
    // again would bring the same rows, the whole table across the network.
    if (refreshed)
        producer->refreshChanged();
    else if (!justSaved || !producer->showsUnitsStatement())
        producer->update();
    return true;
}

// Gives the reason a view cannot be stored, or "" when it can. A "/" is refused because it
// separates section and key in the store's paths and would split the name.
wxString ViewManager::storeProblem(SqlProducer* producer, const wxString& name) const {
    const wxString group = viewsGroup(producer);
    if (name.empty())
        return _("A view needs a name.");
    if (group.empty())
        return _("The view belongs to no table.");
    if (group.Contains("/") || name.Contains("/"))
        return _("A view name may not hold \"/\".");
    const wxString section = group + "#" + name;
    // The section also holds the "#", which is why the message allows the two names one character
    // less than kSectionLength.
    if (static_cast<int>(section.length()) > kSectionLength)
        return wxString::Format(
            _("The table name and the view name together may have at most %d characters."),
            kSectionLength - 1);
    const auto tooLong = [](const wxString& value) {
        return static_cast<int>(value.length()) > kValueLength;
    };
    // The length of an expression is not checked here, since saveView() cuts it into pieces.
    for (const SqlUnitDef& unit : producer->units()) {
        if (tooLong(unit.displayName()) || tooLong(unit.nativeName()))
            return wxString::Format(
                _("The name of the column \"%s\" is longer than %d characters."),
                unit.displayName(), kValueLength);
        for (const wxString& item : unit.filterSettings()->listSelected())
            if (tooLong(item))
                return wxString::Format(
                    _("A filter value of the column \"%s\" is longer than %d characters."),
                    unit.displayName(), kValueLength);
    }
    return wxString();
}

// The steps depend on their order: check, open the batch, delete the old section, write the new
// one, end the batch, then tell listeners. A failure before the end leaves the stored view as it
// was, is logged and gives false.
bool ViewManager::saveView(SqlProducer* producer, const wxString& name) {
    const wxString cannot = wxString::Format(_("The view \"%s\" could not be saved."), name);
    if (!d_->ini) {
        wxLogError("%s", cannot);
        return false;
    }
    // Checked before anything is written: the old view stays as it was.
    const wxString problem = storeProblem(producer, name);
    if (!problem.empty()) {
        wxLogError("%s\n%s", cannot, problem);
        return false;
    }
    const wxString section = viewsGroup(producer) + "#" + name;
    TableIni& ini = *d_->ini;
    if (!ini.beginBatch()) {
        wxLogError("%s\n%s", cannot, d_->database->lastError());
        return false;
    }
    // Keeps the first failure and turns later writes into no-ops, so the loop below needs no check
    // after each key.
    SectionWriter write(ini, *d_->database, section);
    // The whole section is rewritten, so that no key of an earlier view of the name survives.
    if (!ini.DeleteGroup(section))
        write.fail();
    const std::vector<SqlUnitDef>& units = producer->units();
    write.number("FieldCount", static_cast<long>(units.size()));
    for (int i = 0; i < static_cast<int>(units.size()); ++i) {
        const SqlUnitDef& unit = units[static_cast<std::size_t>(i)];
        const FieldType type = unit.type();
        write.text(fieldKey(i, "Name"), unit.displayName());
        write.number(fieldKey(i, "Type"), type);
        if (!unit.native() && (type == ftString || type == ftFileName))
            write.number(fieldKey(i, "Max"), unit.stringRestrictions().maxLength());
        if (unit.isConst())
            write.flag(fieldKey(i, "IsConst"), true);
        write.flag(fieldKey(i, "Native"), unit.native());
        write.text(fieldKey(i, "NativeName"), unit.nativeName());
        // The first piece takes the bare key and the next ones count from 2, which is the
        // numbering applyView() reads back.
        const std::vector<std::string> pieces = platform::storedSqlPieces(toUtf8(unit.sql()));
        for (std::size_t k = 0; k < pieces.size(); ++k)
            write.text(k == 0 ? fieldKey(i, "Sql")
                              : fieldKey(i, "Sql") + wxString::Format("%zu", k + 1),
                       fromUtf8(pieces[k]));
        write.flag(fieldKey(i, "Masked"), unit.masked());
        write.number(fieldKey(i, "Width"), unit.width());
        write.number(fieldKey(i, "SortType"), unit.sortType());
        const UnitDefFilterSettings& filter = *unit.filterSettings();
        const wxArrayString& listed = filter.listSelected();
        write.number(fieldKey(i, "ListSelectedCount"), static_cast<long>(listed.size()));
        for (std::size_t j = 0; j < listed.size(); ++j)
            write.text(fieldKey(i, "ListSelected") + wxString::Format("%zu", j), listed[j]);
        write.flag(fieldKey(i, "FromChecked"), filter.fromChecked());
        write.flag(fieldKey(i, "ToChecked"), filter.toChecked());
        write.real(fieldKey(i, "RangeFrom"), filter.rangeFrom());
        write.real(fieldKey(i, "RangeTo"), filter.rangeTo());
        // These are the formats parseBound() tries first. For a time column only the time of day
        // is kept; reading it back adds the current day.
        const char* format = type == ftTime ? kTimeFormat : kDateFormat;
        write.text(fieldKey(i, "DateFrom"), filter.dateFrom().Format(format));
        write.text(fieldKey(i, "DateTo"), filter.dateTo().Format(format));
    }
    write.flag("TotalsRowEnabled", producer->totalsRowEnabled());
    // A failed write has marked the batch: ending it rolls everything back.
    const bool committed = ini.endBatch() && !write.failed();
    if (!committed) {
        wxLogError("%s\n%s", cannot, write.failed() ? write.failure() : d_->database->lastError());
        return false;
    }
    if (!hidden(name)) {
        // The list must hold the new name before the view becomes active, or a combo could not
        // select it. A hidden view is stored without either step, so the active view stays.
        viewsUpdated.emit(producer);
        activate(producer, name, true);
    }
    return true;
}

// When deleting fails, the view stays current and no signal is sent. After success the first view
// left becomes active.
void ViewManager::removeCurrentView(SqlProducer* producer) {
    const wxString name = currentView(producer);
    if (name.empty() || !d_->ini)
        return;
    if (!d_->ini->DeleteGroup(viewsGroup(producer) + "#" + name)) {
        wxLogError("%s\n%s", wxString::Format(_("The view \"%s\" could not be removed."), name),
                   d_->database->lastError());
        return;
    }
    updateViews(producer);
}

void ViewManager::updateViews(SqlProducer* producer) {
    viewsUpdated.emit(producer);
    const wxArrayString names = views(producer);
    // With no view left the empty name is activated: the producer keeps its columns, but no view
    // is current.
    setCurrentView(producer, names.empty() ? wxString() : names[0]);
}

// Takes a plain wxObject and ignores whatever is not a SqlProducer, null included.
void ViewManager::tableDefUpdate(wxObject* object) {
    if (auto* producer = dynamic_cast<SqlProducer*>(object))
        updateViews(producer);
}

wxString ViewManager::saveNameProblem(SqlProducer* producer, const wxString& name) {
    if (name.Contains("/"))
        return _("A view name may not hold \"/\".");
    if (hidden(name))
        return _("A view name may not begin with \"#\".");
    // Hidden names were turned away above, so a section that exists but is not listed is one the
    // main program wrote; saving under its name would overwrite it.
    if (viewExists(producer, name) && views(producer).Index(name, true) == wxNOT_FOUND)
        return _("A view of this name is kept for another use; choose another name.");
    return wxString();
}

} // namespace tavelon::ui
