/*
 * Moves column layouts, filters and sorting between registered producers and a sectioned settings
 * store. Registering a producer lists its table's views and loads the first one: applyView reads
 * the record, readUnit rebuilds the units one by one, and the producer then fetches its rows.
 * Saving runs the other way through writeView, inside a transaction, and ends in applyView again.
 * The producers, the current view per table and the kept list of section names are shared by these
 * paths, and a table's producer must be registered before its views are listed, loaded or saved.
 */
#include "Kestrel/KestrelSqlGui/iviewmanager.h"

#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelSqlGui/gridexpression.h"

#include <algorithm>

namespace tavelon::kestrel {

ILink<IViewManager> ViewManager;

namespace {

bool hidden(const std::string& view) {
    return !view.empty() && view[0] == '#';
}

// Rolls the connection's transaction back unless it was committed.
class ViewTransaction {
public:
    explicit ViewTransaction(IDatabase& database)
        : database_(database) {
        database_.StartTransaction();
    }
    // Runs also while an exception from the save is unwinding, when a second one leaving a
    // destructor would end the program; a failed rollback is therefore only logged.
    ~ViewTransaction() {
        if (!done_) {
            try {
                database_.Rollback();
            } catch (const std::exception& e) {
                KESTREL_LOG(std::string("Rollback failed: ") + e.what());
            }
        }
    }
    // The flag is set after Commit returns, so a commit that throws is still followed by a
    // rollback.
    void commit() {
        database_.Commit();
        done_ = true;
    }
    ViewTransaction(const ViewTransaction&) = delete;
    ViewTransaction& operator=(const ViewTransaction&) = delete;

private:
    IDatabase& database_;
    bool done_ = false;
};

} // namespace

IViewManager::IViewManager(TComponent* owner)
    : TComponent(owner) {
    // Checked before setTarget, so a refused second manager leaves the link pointing at the first.
    if (ViewManager.target())
        throw Exception("Only one View Manager can exist.");
    ViewManager.setTarget(this);
    store_ = std::make_unique<ITableIni>(IDatabase::global(), "_VIEWS");
    store_->setFastWritting(true);
    if (IAccessManager* access = IAccessManager::global()) {
        access->registerGroup("System", "Widoki");
        // Each name is taken by value because splitAtFirst cuts it: from "Orders#Open" it returns
        // "Orders" and leaves "Open" in view.
        for (std::string view : storedSections()) {
            if (view.find('#') == std::string::npos) {
                KESTREL_LOG("Section without a view name skipped: " + view);
                continue;
            }
            const std::string table = splitAtFirst(view, '#');
            if (!table.empty() && !view.empty() && !hidden(view))
                registerViewAccess(table, view);
        }
        access->accessChanged.connect(this, &IViewManager::rightsChanged);
        rightsConnected_ = true;
    }
}

IViewManager::~IViewManager() {
    KESTREL_LOG("IViewManager::~IViewManager()");
    KESTREL_EMIT(BeforeDestroy);
    // The access manager is looked up again rather than remembered, since it may have gone before
    // this object.
    if (rightsConnected_)
        if (IAccessManager* access = IAccessManager::global())
            access->accessChanged.disconnect(this, &IViewManager::rightsChanged);
    // Producers still registered outlive this object's handlers, so their signals must stop
    // pointing here.
    for (auto& [table, producer] : producers_) {
        producer->AfterTableDefUpdate.disconnect(this, &IViewManager::tableDefUpdate);
        producer->BeforeUpdate.disconnect(this, &IViewManager::producerBeforeUpdate);
    }
    store_.reset();
}

// Names are taken apart again at the first "#", so a view name may contain that character
// ("Orders##last" is the hidden view "#last" of "Orders") but a table name must not.
std::string IViewManager::section(const std::string& table, const std::string& view) {
    return table + "#" + view;
}

std::string IViewManager::accessObject(const std::string& table, const std::string& view) {
    return "view_" + table + "__" + view;
}

// Reached at start, on each listing and before a save, so the access manager may be given the same
// view repeatedly.
void IViewManager::registerViewAccess(const std::string& table, const std::string& view) {
    IAccessManager* access = IAccessManager::global();
    if (!access)
        return;
    access->registerGroup("Widoki", table);
    access->registerObject(table, accessObject(table, view), nullptr, view);
}

namespace {
std::string tableOf(ISqlProducer* producer) {
    KESTREL_ASSERT(producer != nullptr);
    KESTREL_ASSERT(producer->TableDef() != nullptr);
    KESTREL_ASSERT(producer->TableDef()->tableName() != "");
    return producer->TableDef()->tableName();
}
} // namespace

// Returns a reference to the kept list, so a caller must not hold it across a save, a removal or a
// producer's registration. The flag is set only once the list is filled: a read that throws is
// tried again at the next call.
const std::vector<std::string>& IViewManager::storedSections() {
    if (!sectionsKept_) {
        TStringList read;
        store_->ReadSections(read);
        sections_.clear();
        for (int i = 0; i < read.Count(); ++i)
            sections_.push_back(read[i]);
        sectionsKept_ = true;
    }
    return sections_;
}

void IViewManager::registerProducer(ISqlProducer* producer) {
    // The first window takes the list read as the manager was made; a later one reads it anew.
    if (windowsRegistered_++ > 0)
        sectionsKept_ = false;
    const std::string table = tableOf(producer);
    producers_[table] = producer;
    producer->AfterTableDefUpdate.connect(this, &IViewManager::tableDefUpdate);
    producer->BeforeUpdate.connect(this, &IViewManager::producerBeforeUpdate);
    // The table definition is required to exist by now, so its views are loaded at once instead of
    // at the next AfterTableDefUpdate.
    tableDefUpdate(producer);
}

// The map key is derived from the producer's table definition, so this must be called while that
// definition still exists and names the same table as at registration.
void IViewManager::unregisterProducer(ISqlProducer* producer) {
    producers_.erase(tableOf(producer));
    producer->AfterTableDefUpdate.disconnect(this, &IViewManager::tableDefUpdate);
    producer->BeforeUpdate.disconnect(this, &IViewManager::producerBeforeUpdate);
}

void IViewManager::tableDefUpdate(TObject* sender) {
    updateViews(tableOf(dynamic_cast<ISqlProducer*>(sender)));
}

// An update that did not come from applyView, which disconnects this handler around its own, means
// the rows no longer stand for a loaded view. Loading "" only clears the current name and
// announces it; the producer's units stay.
void IViewManager::producerBeforeUpdate(TObject* sender) {
    loadView(tableOf(dynamic_cast<ISqlProducer*>(sender)), "");
}

// The table names are copied first: updateViews emits signals and loads views, and a handler that
// registered or unregistered a producer would change the map during the walk. Each table goes back
// to the first view still allowed.
void IViewManager::rightsChanged() {
    std::vector<std::string> tables;
    for (const auto& entry : producers_)
        tables.push_back(entry.first);
    for (const std::string& table : tables)
        updateViews(table);
}

ISqlProducer* IViewManager::producerOf(const std::string& table) const {
    const auto found = producers_.find(table);
    return found == producers_.end() ? nullptr : found->second;
}

std::unique_ptr<TStringList> IViewManager::views(const std::string& table) {
    auto list = std::make_unique<TStringList>();
    // Called for its checks alone: the table must have a registered producer with a named table
    // definition.
    tableOf(producerOf(table));
    for (std::string view : storedSections()) {
        if (view.find('#') == std::string::npos) {
            KESTREL_LOG("Section without a view name skipped: " + view);
            continue;
        }
        // The order of the tests matters: splitAtFirst shortens view to the part after the "#",
        // and the two tests behind it look at that remainder.
        if (splitAtFirst(view, '#') != table || view.empty() || hidden(view))
            continue;
        // The object is made known to the access manager before its right is asked for, which also
        // covers views other users have added since the start.
        registerViewAccess(table, view);
        // Rights fail closed: without an access manager nobody may use a view.
        if (IAccessManager::allowed(accessObject(table, view)))
            list->Add(view);
    }
    return list;
}

bool IViewManager::viewExists(const std::string& table, const std::string& view) {
    const std::vector<std::string>& sections = storedSections();
    return std::find(sections.begin(), sections.end(), section(table, view)) != sections.end();
}

// The signal goes out before the load so that listeners refill their lists first and can then find
// the name announced by AfterChangeView. With no usable view, "" is loaded and no view is current.
void IViewManager::updateViews(const std::string& table) {
    KESTREL_EMIT_1(AfterUpdateViews, table);
    const std::unique_ptr<TStringList> list = views(table);
    loadView(table, list->Count() > 0 ? (*list)[0] : std::string());
}

// Indexing adds an empty entry for a table not seen before, so the answer is then "", the same as
// for no current view.
std::string IViewManager::currentView(const std::string& table) {
    return current_[table];
}

// Rebuilds one column from the keys that writeView wrote under the same position: for position 2
// they begin with "Field2". A native column that the table no longer has is skipped with a log
// line, while one with refused SQL is also named in refused, for applyView to tell the user.
void IViewManager::readUnit(const std::string& sec, int position, ISqlProducer& producer,
                            std::vector<std::string>& refused) {
    const std::string p = "Field" + std::to_string(position);
    ITableIni& ini = *store_;
    const std::string name = ini.ReadString(sec, p + "Name", "");
    const int type = ini.ReadInteger(sec, p + "Type", 0);
    const bool native = ini.ReadBool(sec, p + "Native", false);
    const std::string nativeName = ini.ReadString(sec, p + "NativeName", "");
    TSqlUnitDef* unit = nullptr;
    if (native) {
        unit = producer.addColFromTableDef(nativeName, name);
        if (!unit) {
            KESTREL_LOG("Column " + nativeName + " is no longer in the table: " + name +
                        " skipped");
            return;
        }
    } else {
        unit = producer.Units().Add();
        unit->setDisplayName(name);
        if (type == ftString)
            unit->stringRestrictions().setMaxLength(ini.ReadInteger(sec, p + "Max", -1));
        unit->setConst(ini.ReadBool(sec, p + "IsConst", false));
    }
    // Set for both kinds of column, so for a native one the stored type takes the place of
    // whatever addColFromTableDef gave it.
    unit->type = static_cast<TFieldType>(type);
    unit->Native = native;
    std::string sql;
    // Long SQL is joined from numbered pieces, "Field0Sql", "Field0Sql2", "Field0Sql3" and so on.
    // The first missing or empty one ends the text, so the numbering must have no gaps.
    for (int piece = 1;; ++piece) {
        const std::string text =
            ini.ReadString(sec, p + "Sql" + (piece == 1 ? "" : std::to_string(piece)), "");
        if (text.empty())
            break;
        sql += text;
    }
    if (!isGridExpression(sql)) {
        // A stored expression runs for everyone who loads the view: only the grid's forms do.
        KESTREL_LOG("Column " + name + " refused: its SQL is no grid expression: " + sql);
        refused.push_back(name);
        // The unit was created before its SQL could be judged, so a refusal has to destroy it
        // again.
        delete unit;
        return;
    }
    unit->Sql = sql;
    unit->Masked = ini.ReadBool(sec, p + "Masked", false);
    unit->Width = ini.ReadInteger(sec, p + "Width", 0);
    const int sort = ini.ReadInteger(sec, p + "SortType", 0);
    // Any number other than 1 or 2, including the 0 of a missing key, means unsorted.
    unit->SortType = sort == 1 ? sortAscending : sort == 2 ? sortDescending : sortNone;
    auto& filter = unit->FilterSettings();
    const int listed = ini.ReadInteger(sec, p + "ListSelectedCount", 0);
    for (int j = 0; j < listed; ++j)
        filter.ListSelected().Add(ini.ReadString(sec, p + "ListSelected" + std::to_string(j), ""));
    filter.FromChecked = ini.ReadBool(sec, p + "FromChecked", false);
    filter.ToChecked = ini.ReadBool(sec, p + "ToChecked", false);
    filter.RangeFrom = ini.ReadFloat(sec, p + "RangeFrom", 0);
    filter.RangeTo = ini.ReadFloat(sec, p + "RangeTo", 0);
    const TDateTime zero(0.0);
    // Times and dates share the same two keys, so this choice by type must match the one in
    // writeView.
    if (type == ftTime) {
        filter.DateFrom = ini.ReadTime(sec, p + "DateFrom", zero);
        filter.DateTo = ini.ReadTime(sec, p + "DateTo", zero);
    } else {
        filter.DateFrom = ini.ReadDate(sec, p + "DateFrom", zero);
        filter.DateTo = ini.ReadDate(sec, p + "DateTo", zero);
    }
    unit->setFilterAsParam(ini.ReadBool(sec, p + "FilterAsParam", false));
}

void IViewManager::loadView(const std::string& table, const std::string& view) {
    applyView(table, view, false);
}

void IViewManager::refreshView(const std::string& table, const std::string& view) {
    applyView(table, view, false, true);
}

// The name is made current first and taken back to "" if the record is missing or the view is
// hidden. Each of these paths, and the one for an empty name, ends in AfterChangeView, so
// listeners should ask currentView for the outcome rather than assume the requested view was
// loaded.
void IViewManager::applyView(const std::string& table, const std::string& view, bool justSaved,
                             bool refreshed) {
    current_[table] = view;
    if (!view.empty()) {
        KESTREL_ASSERT(table != "");
        KESTREL_LOG("Setting view " + view + " for table " + table);
        ISqlProducer* producer = producerOf(table);
        KESTREL_ASSERT(producer != nullptr);
        const std::string sec = section(table, view);
        // Just saved, the record is known: the store is not read back over the network.
        if (!justSaved || !store_->setLocalCachedFromSent(sec))
            store_->setLocalCachedSection(sec);
        // The default of -1 tells a missing record from a stored view with 0 columns, which is
        // loaded as an empty one.
        const int count = store_->ReadInteger(sec, "FieldCount", -1);
        if (count < 0) {
            // Deleted meanwhile, or never saved: what is shown stays, and no view is current.
            store_->setLocalCached(false);
            KESTREL_LOG("View " + view + " has no record: nothing loaded");
            current_[table] = "";
        } else {
            // Cleared only now that a record is known to exist; earlier, a deleted view would wipe
            // the columns on screen.
            producer->Units().Clear();
            std::vector<std::string> refused;
            for (int i = 0; i < count; ++i)
                readUnit(sec, i, *producer, refused);
            producer->setTotalsRowEnabled(store_->ReadBool(sec, "TotalsRowEnabled", false));
            // The cache covers just this section and is switched off after its last key is read,
            // before message boxes, signals and the update can lead to other reads.
            store_->setLocalCached(false);
            KESTREL_LOG("View loaded");
            for (const std::string& name : refused)
                showInfoBox("Kolumna \"" + name + "\" widoku \"" + view +
                            "\" ma niedozwolone wyrażenie SQL i została pominięta.");
            KESTREL_EMIT_1(AfterLoadView, table);
            // A view saved as the grid shows it makes the statement of the rows shown: reading
            // them again would bring the same rows, the whole register across the network.
            if (justSaved && producer->showsUnitsStatement()) {
                KESTREL_LOG("The rows shown are the saved view's: not read again");
            } else {
                // The producer's own BeforeUpdate would otherwise reach producerBeforeUpdate and
                // set the view just loaded back to "". The handler returns afterwards to catch
                // updates started elsewhere.
                producer->BeforeUpdate.disconnect(this, &IViewManager::producerBeforeUpdate);
                if (refreshed)
                    producer->refreshChanged();
                else
                    producer->Update();
                producer->BeforeUpdate.connect(this, &IViewManager::producerBeforeUpdate);
            }
            KESTREL_LOG("View loaded");
            // A hidden view has its settings applied but is not reported as current, so lists show
            // no selection and removeCurrentView finds nothing to remove.
            if (hidden(view)) {
                KESTREL_LOG("Hidden view, setting empty name");
                current_[table] = "";
            }
        }
    }
    KESTREL_EMIT_1(AfterChangeView, table);
}

// Key names, numbering and the choices by type must stay in step with readUnit, which reads them
// back.
void IViewManager::writeView(const std::string& sec, ISqlProducer& producer) {
    ITableIni& ini = *store_;
    const auto& units = producer.Units();
    ini.WriteInteger(sec, "FieldCount", units.Count());
    for (int i = 0; i < units.Count(); ++i) {
        const TSqlUnitDef& unit = *units.Items(i);
        const std::string p = "Field" + std::to_string(i);
        ini.WriteString(sec, p + "Name", unit.DisplayName());
        ini.WriteInteger(sec, p + "Type", unit.type);
        if (!unit.Native && unit.type == ftString)
            ini.WriteInteger(sec, p + "Max", unit.stringRestrictions().maxLength());
        // Written only when true, because a missing key reads back as false.
        if (unit.isConst())
            ini.WriteBool(sec, p + "IsConst", true);
        ini.WriteBool(sec, p + "Native", unit.Native);
        ini.WriteString(sec, p + "NativeName", unit.NativeName);
        const std::vector<std::string> pieces = storedSqlPieces(unit.Sql);
        // The first piece has no number and the second is 2: three pieces for column 0 become
        // "Field0Sql", "Field0Sql2" and "Field0Sql3".
        for (std::size_t k = 0; k < pieces.size(); ++k)
            ini.WriteString(sec, p + "Sql" + (k == 0 ? "" : std::to_string(k + 1)), pieces[k]);
        ini.WriteBool(sec, p + "Masked", unit.Masked);
        ini.WriteInteger(sec, p + "Width", unit.Width);
        ini.WriteInteger(sec, p + "SortType", unit.SortType);
        const auto& filter = unit.FilterSettings();
        ini.WriteInteger(sec, p + "ListSelectedCount", filter.ListSelected().Count());
        for (int j = 0; j < filter.ListSelected().Count(); ++j)
            ini.WriteString(sec, p + "ListSelected" + std::to_string(j), filter.ListSelected()[j]);
        ini.WriteBool(sec, p + "FromChecked", filter.FromChecked);
        ini.WriteBool(sec, p + "ToChecked", filter.ToChecked);
        ini.WriteFloat(sec, p + "RangeFrom", filter.RangeFrom);
        ini.WriteFloat(sec, p + "RangeTo", filter.RangeTo);
        if (unit.type == ftTime) {
            ini.WriteTime(sec, p + "DateFrom", filter.DateFrom);
            ini.WriteTime(sec, p + "DateTo", filter.DateTo);
        } else {
            ini.WriteDate(sec, p + "DateFrom", filter.DateFrom);
            ini.WriteDate(sec, p + "DateTo", filter.DateTo);
        }
        ini.WriteBool(sec, p + "FilterAsParam", unit.filterAsParam());
    }
    ini.WriteBool(sec, "TotalsRowEnabled", producer.totalsRowEnabled());
}

bool IViewManager::saveView(const std::string& table, const std::string& view) {
    KESTREL_ASSERT(table != "");
    KESTREL_ASSERT(view != "");
    if (!hidden(view))
        registerViewAccess(table, view);
    ISqlProducer* producer = producerOf(table);
    KESTREL_ASSERT(producer != nullptr);
    KESTREL_LOG("Saving view " + view);
    IDatabase* database = IDatabase::global();
    try {
        // Thrown inside the try so that a missing connection ends in the same message and false
        // result as a failed write.
        if (!database)
            throw EIniFileException("no connection");
        // The old record goes only together with the new one written whole.
        ViewTransaction transaction(*database);
        // The view's keys go to the server together, not one statement each.
        ITableIni::HeldWrites held(*store_);
        // Erased first because a shorter record writes fewer keys: a leftover "Field0Sql3" from
        // the old one would be read as the tail of the new SQL text.
        store_->EraseSection(section(table, view));
        writeView(section(table, view), *producer);
        // The held writes must be sent before the commit, or the transaction would close without
        // them.
        held.send();
        transaction.commit();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("View not saved: ") + e.what());
        showInfoBox("Widok \"" + view + "\" nie został zapisany.");
        return false;
    }
    KESTREL_LOG("View " + view + " saved");
    // A list not kept is left alone, since the next call reads it from the store with this view in
    // it. The existence test keeps an overwritten view from being listed twice.
    if (sectionsKept_ && !viewExists(table, view))
        sections_.push_back(section(table, view));
    // A hidden view is saved silently: no list changes and the current view stays. For others the
    // lists are refilled first, so that the new name can be selected when applyView announces it.
    if (!hidden(view)) {
        KESTREL_EMIT_1(AfterUpdateViews, table);
        applyView(table, view, true);
    }
    return true;
}

void IViewManager::removeCurrentView(const std::string& table) {
    KESTREL_ASSERT(table != "");
    const std::string view = currentView(table);
    if (view.empty())
        return;
    try {
        // The store comes first: if erasing fails, the kept list, the access object and the
        // current view all stay as they were.
        store_->EraseSection(section(table, view));
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("View not removed: ") + e.what());
        showInfoBox("Widok \"" + view + "\" nie został usunięty.");
        return;
    }
    sections_.erase(std::remove(sections_.begin(), sections_.end(), section(table, view)),
                    sections_.end());
    if (!hidden(view))
        if (IAccessManager* access = IAccessManager::global())
            access->unregisterObject(accessObject(table, view));
    // Moves on to the first remaining view the user may use, or to none.
    updateViews(table);
}

} // namespace tavelon::kestrel
