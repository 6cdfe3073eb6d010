/*
 * Turns clicks and menu choices on grid columns into changes of the producer's units. A grid
 * position leads to a unit through columns_, whose field name is looked up among the producer's
 * units, so a position holds only until the next rebuild. An action finds its units by the clicked
 * column or by the selection, asks for what it needs, changes the units and calls update(). The
 * producer's signals then lead back to rebuildColumns, which renews columns_ and selection_
 * together before the window is told.
 */
#include "Kestrel/KestrelSqlGui/dbgridmodel.h"

#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "platform/prompter.h"
#include "platform/sql_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace tavelon::kestrel {

namespace {

// Whole numbers as the platform's number conversion reads them: optional blanks and sign.
bool readWholeNumber(const std::string& text, int& value) {
    // Trims both ends, allows one sign and then takes digits alone: " -42 " gives -42, while "4
    // 2", "+" and an empty text fail. On failure value keeps what it had.
    std::size_t at = 0;
    std::size_t end = text.size();
    while (at < end && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    while (end > at && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    const std::string number = text.substr(at, end - at);
    std::size_t first = !number.empty() && (number[0] == '+' || number[0] == '-') ? 1 : 0;
    // At most ten digits go on, leading zeros included, so std::stoll below can't overflow. Ten
    // digits may still exceed an int: 2147483648 passes here and is refused by the range check.
    if (number.size() <= first || number.size() - first > 10)
        return false;
    for (std::size_t i = first; i < number.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(number[i])))
            return false;
    const long long read = std::stoll(number);
    if (read < INT32_MIN || read > INT32_MAX)
        return false;
    value = static_cast<int>(read);
    return true;
}

} // namespace

TDbGridModel::TDbGridModel(ITextInput& input)
    : input_(input) {}

TDbGridModel::~TDbGridModel() {
    // Disconnects the handlers, so the producer can't call into a destroyed model.
    setSqlProducer(nullptr);
}

void TDbGridModel::setSqlProducer(ISqlProducer* producer) {
    // The old producer is let go before the new one is taken, so setting the same producer twice
    // doesn't connect a handler twice. Both lists must name the same five signals. The columns
    // aren't rebuilt here; they stay until one of the signals calls for it.
    if (producer_) {
        producer_->BeforeUpdate.disconnect(this, &TDbGridModel::rebuildColumns);
        producer_->AfterConnectDataSource.disconnect(this, &TDbGridModel::rebuildColumns);
        producer_->OnDestroy.disconnect(this, &TDbGridModel::producerDestroyed);
        producer_->OnRowsRead.disconnect(this, &TDbGridModel::rowsRead);
        producer_->OnRowsRefreshed.disconnect(this, &TDbGridModel::rowsRefreshed);
    }
    producer_ = producer;
    if (producer_) {
        producer_->BeforeUpdate.connect(this, &TDbGridModel::rebuildColumns);
        producer_->AfterConnectDataSource.connect(this, &TDbGridModel::rebuildColumns);
        producer_->OnDestroy.connect(this, &TDbGridModel::producerDestroyed);
        producer_->OnRowsRead.connect(this, &TDbGridModel::rowsRead);
        producer_->OnRowsRefreshed.connect(this, &TDbGridModel::rowsRefreshed);
    }
}

void TDbGridModel::rowsRead() {
    KESTREL_EMIT(RowsAppended);
}

void TDbGridModel::rowsRefreshed() {
    KESTREL_EMIT(RowsRefreshed);
}

void TDbGridModel::producerDestroyed() {
    // Clears producer_ while the producer still announces its end, so later calls find null
    // instead of a dangling pointer.
    setSqlProducer(nullptr);
}

void TDbGridModel::rebuildColumns() {
    // Without a producer one blank column remains, the same state the model starts in.
    columns_ = producer_ ? gridColumns(producer_->Units(), showMasked_)
                         : std::vector<TGridColumnSpec>{TGridColumnSpec{}};
    // selection_ runs parallel to columns_ and must be resized with it. Old marks are dropped
    // because the same position may now show another unit. This comes before the signal, so
    // listeners see both lists in step.
    selection_.assign(columns_.size(), 0);
    KESTREL_EMIT(ColumnsRebuilt);
}

TSqlUnitDef* TDbGridModel::unitOfColumn(int col) const {
    // The range is checked before columns_ is indexed, and a column with an empty field name
    // stands for no unit.
    if (!producer_ || col < 0 || col >= static_cast<int>(columns_.size()) ||
        columns_[col].fieldName.empty())
        return nullptr;
    return unitNamed(producer_->Units(), columns_[col].fieldName);
}

bool TDbGridModel::hasActiveUnits() const {
    return producer_ && producer_->hasActiveUnits(showMasked_);
}

bool TDbGridModel::mouseActive() const {
    return producer_ && producer_->TableDef();
}

bool TDbGridModel::selected(int col) const {
    return col >= 0 && col < static_cast<int>(selection_.size()) && selection_[col] != 0;
}

int TDbGridModel::selectedCount() const {
    // Marks are 0 or 1 and nothing else, so counting the ones counts the selected columns.
    return static_cast<int>(std::count(selection_.begin(), selection_.end(), 1));
}

void TDbGridModel::titleClicked(int col) {
    clickedColumn_ = col;
    // Any position outside the columns clears the selection, not just -1. Inside, only the clicked
    // mark flips: with 0 and 2 selected, a click on 2 leaves 0.
    if (col < 0 || col >= static_cast<int>(selection_.size()))
        std::fill(selection_.begin(), selection_.end(), 0);
    else
        selection_[col] = selection_[col] ? 0 : 1;
    KESTREL_EMIT(LayoutChanged);
}

void TDbGridModel::cellClicked(int col) {
    clickedColumn_ = col;
    std::fill(selection_.begin(), selection_.end(), 0);
    KESTREL_EMIT(LayoutChanged);
}

void TDbGridModel::rightClicked(int col) {
    clickedColumn_ = col;
    // A click on a column already selected leaves the whole selection alone, so the menu can act
    // on several columns. The clicked column is remembered apart from it, for the actions that
    // work on a single unit.
    if (col < 0 || col >= static_cast<int>(selection_.size())) {
        std::fill(selection_.begin(), selection_.end(), 0);
    } else if (!selection_[col]) {
        std::fill(selection_.begin(), selection_.end(), 0);
        selection_[col] = 1;
    }
    KESTREL_EMIT(LayoutChanged);
}

void TDbGridModel::setAppearance(TGridAppearanceType type) {
    appearance_ = type;
    KESTREL_EMIT(LayoutChanged);
}

TGridMenuState TDbGridModel::menuState() const {
    TGridMenuInput in;
    // Selected columns without a unit are left out, so every entry handed to the menu has one.
    // Without a producer the input keeps its defaults for the producer's fields.
    for (int col = 0; col < static_cast<int>(columns_.size()); ++col)
        if (selected(col))
            if (const TSqlUnitDef* unit = unitOfColumn(col))
                in.selected.push_back({columns_[col].fieldName, unit});
    if (producer_) {
        in.adding = (producer_->ProducerFuncs & pfAdding) != 0;
        in.deleting = (producer_->ProducerFuncs & pfDeleting) != 0;
        in.totalsRow = producer_->totalsRowEnabled();
        in.tableDef = producer_->TableDef();
    }
    in.addAllowed = IAccessManager::allowed("Zapis widoków");
    in.showMasked = showMasked_;
    in.appearance = appearance_;
    return gridMenuState(in);
}

void TDbGridModel::menuItemClick(const std::string& name, int tag) {
    // No item runs without a producer, not even the appearance ones. toggleTotalsRow relies on
    // this check, as it uses producer_ directly.
    if (!producer_)
        return;
    if (name == "mnuStdApp")
        setAppearance(gaStandard);
    else if (name == "mnu3DApp")
        setAppearance(gaNew3D);
    else if (name == "mnuSortNone")
        sortClicked(sortNone);
    else if (name == "mnuSortAscending")
        sortClicked(sortAscending);
    else if (name == "mnuSortDescending")
        sortClicked(sortDescending);
    else if (name == "mnuFilterAsParam")
        toggleFilterAsParam();
    else if (name == kAddColumnEntryName)
        addFromTableColumn(tag);
    else if (name == "mnuAddString")
        addConstantText();
    else if (name == "mnuAddCount")
        addCountingColumn();
    else if (name == "mnuShowMasked")
        toggleShowMasked();
    else if (name == "mnuTotalsRow")
        toggleTotalsRow();
    else if (name == "mnuSumCol")
        aggregateColumn("SUM");
    else if (name == "mnuAvgCol")
        aggregateColumn("AVG");
    else if (name == "mnuMinCol")
        aggregateColumn("MIN");
    else if (name == "mnuMaxCol")
        aggregateColumn("MAX");
    else if (name == "mnuPlusLink")
        linkSelected("+", false);
    else if (name == "mnuMinusLink")
        linkSelected("-", false);
    else if (name == "mnuMulLink")
        linkSelected("*", false);
    else if (name == "mnuDivLink")
        linkSelected("/", false);
    else if (name == "mnuStringLink")
        linkSelected("||", true);
    else if (name == "mnuRename")
        renameColumn();
    else if (name == "mnuViewSql")
        viewSql();
    else if (name == "mnuSubStr")
        subString();
    else if (name == "mnuMask")
        maskSelected(true);
    else if (name == "mnuShow")
        maskSelected(false);
    else if (name == "mnuDelCol")
        deleteSelected();
}

bool TDbGridModel::checkColumnName(const std::string& name) const {
    if (producer_)
        return kestrel::checkColumnName(name, producer_->Units());
    // Without a producer there are no units to compare with, so the name is checked against an
    // empty collection.
    const TtASCollection<TSqlUnitDef> none(nullptr);
    return kestrel::checkColumnName(name, none);
}

bool TDbGridModel::askColumnName(const std::string& caption, const std::string& prompt,
                                 std::string& name) {
    // Editing happens on a copy, so name changes only when a name is accepted. A refused text is
    // offered again for correction.
    std::string entered = name;
    while (input_.inputQuery(caption, prompt, entered)) {
        if (checkColumnName(entered)) {
            name = entered;
            return true;
        }
    }
    return false;
}

bool TDbGridModel::askNumber(const std::string& caption, const std::string& prompt, int& value) {
    for (;;) {
        // Each round starts from value again, so a refused text is dropped rather than offered for
        // correction. Only a whole number or a cancel ends the loop; ranges are the caller's to
        // check.
        std::string text = std::to_string(value);
        if (!input_.inputQuery(caption, prompt, text))
            return false;
        int read = 0;
        if (readWholeNumber(text, read)) {
            value = read;
            return true;
        }
        showInfoBox("Musisz wprowadzic prawidlowe wyrazenie liczbowe.");
    }
}

TSqlUnitDef* TDbGridModel::newUnit(const std::string& caption, const std::string& initialName) {
    std::string name = initialName;
    // The producer is checked before the question, and the unit is added only after the name is
    // accepted, so a cancel leaves the units untouched. The caller still has to set type and Sql
    // and then call update().
    if (!producer_ || !askColumnName(caption, "Wpisz nazwę nowej kolumny:", name))
        return nullptr;
    TSqlUnitDef* unit = producer_->Units().Add();
    unit->setDisplayName(name);
    unit->Native = false;
    return unit;
}

const ISqlUnifier& TDbGridModel::unifier() const {
    // The connected database's unifier comes first; the fallback serves when there is no database
    // or it has no unifier, so callers get a valid reference either way.
    const IDatabase* database = IDatabase::global();
    const ISqlUnifier* connected = database ? database->sqlUnifier() : nullptr;
    return connected ? *connected : fallbackUnifier_;
}

std::vector<TSqlUnitDef*> TDbGridModel::selectedUnits() const {
    std::vector<TSqlUnitDef*> units;
    if (!producer_)
        return units;
    // Walks the grid positions, so the units come in the order shown. linkSelected depends on this
    // order, since "a - b" differs from "b - a".
    for (int col = 0; col < static_cast<int>(columns_.size()); ++col)
        if (selected(col) && !columns_[col].fieldName.empty())
            if (TSqlUnitDef* unit = unitNamed(producer_->Units(), columns_[col].fieldName))
                units.push_back(unit);
    return units;
}

TSqlUnitDef* TDbGridModel::clickedUnit() const {
    // A rebuild doesn't reset clickedColumn_, so it may lie beyond the present columns and its
    // range is checked at each use.
    if (!producer_ || clickedColumn_ < 0 || clickedColumn_ >= static_cast<int>(columns_.size()) ||
        columns_[clickedColumn_].fieldName.empty())
        return nullptr;
    return unitNamed(producer_->Units(), columns_[clickedColumn_].fieldName);
}

void TDbGridModel::removeUnits(const std::vector<TSqlUnitDef*>& units) {
    // The pointers are dead afterwards. Callers must have copied what they need from the units,
    // and follow up with update().
    for (TSqlUnitDef* unit : units)
        delete unit;
}

void TDbGridModel::update() {
    if (producer_)
        producer_->Update();
}

void TDbGridModel::addFromTableColumn(int index) {
    if (!producer_ || !producer_->TableDef())
        return;
    const auto& columns = producer_->TableDef()->columns();
    // index counts the table definition's columns, not the grid's; it arrives as the menu entry's
    // tag.
    if (index < 0 || index >= columns.Count())
        return;
    // Two names are kept apart: columnName finds the column in the table definition, while name
    // starts as a copy that the user may change.
    const std::string columnName = columns.Items(index)->DisplayName();
    std::string name = columnName;
    if (!askColumnName("Dodaj Kolumnę Z Bazy Danych", "Wpisz nazwę nowej kolumny:", name))
        return;
    producer_->addColFromTableDef(columnName, name);
    update();
}

void TDbGridModel::addConstantText() {
    std::string text;
    // An empty text is asked for again; only a cancel leaves without one.
    do {
        if (!input_.inputQuery("Dodaj Kolumnę", "Wpisz stały tekst dla kolumny:", text))
            return;
    } while (text.empty());
    TSqlUnitDef* unit = newUnit("Dodaj Kolumnę Ze Stałym Tekstem", "");
    if (!unit)
        return;
    unit->type = ftString;
    // The typed text is a value, never SQL: its quotes are doubled.
    unit->Sql = constantTextSql(text, unifier());
    // The maximum length comes from the text as typed, counted in characters, so the quotes added
    // for SQL don't enlarge it.
    unit->stringRestrictions().setMaxLength(static_cast<int>(platform::characterCount(text)));
    unit->setConst(true);
    update();
}

void TDbGridModel::addCountingColumn() {
    TSqlUnitDef* unit = newUnit("Dodaj Kolumnę Zliczającą", "Ilość");
    if (!unit)
        return;
    unit->type = ftInteger;
    unit->Sql = "COUNT(*)";
    update();
}

void TDbGridModel::toggleShowMasked() {
    showMasked_ = !showMasked_;
    update();
}

void TDbGridModel::toggleTotalsRow() {
    // Needs a producer; menuItemClick makes sure of one before calling.
    producer_->setTotalsRowEnabled(!producer_->totalsRowEnabled());
    update();
}

void TDbGridModel::sortClicked(TSqlSortType type) {
    // Works on the clicked column, not the selection. With sortNone only this unit loses its order
    // and the others keep theirs.
    TSqlUnitDef* unit = clickedUnit();
    if (!unit)
        return;
    // The rows sort by the chosen column, not after an order set before (the key's, at first).
    if (type != sortNone)
        for (int i = 0; i < producer_->Units().Count(); ++i)
            producer_->Units().Items(i)->SortType = sortNone;
    unit->SortType = type;
    update();
}

void TDbGridModel::toggleFilterAsParam() {
    TSqlUnitDef* unit = clickedUnit();
    if (!unit)
        return;
    unit->setFilterAsParam(!unit->filterAsParam());
    update();
}

void TDbGridModel::aggregateColumn(const std::string& function) {
    TSqlUnitDef* base = clickedUnit();
    if (!base)
        return;
    // The selection is taken before the new unit exists, so the removal below can't include it.
    const std::vector<TSqlUnitDef*> selection = selectedUnits();
    TSqlUnitDef* unit =
        newUnit("Agreguj Kolumnę - operator " + function, aggregateName(function, *base));
    if (!unit)
        return;
    // Copied from base before the question, because base may itself be among the units removed.
    unit->Sql = aggregateSql(function, *base);
    unit->type = base->type;
    if (askYesNo("Czy usunąć kolumnę podstawową?"))
        removeUnits(selection);
    update();
}

void TDbGridModel::linkSelected(const std::string& op, bool textMode) {
    const std::vector<TSqlUnitDef*> selection = selectedUnits();
    if (selection.empty())
        return;
    // The expression is built while the source units still exist, and before the name is asked, so
    // a cancel changes nothing.
    const TLinkedColumn linked =
        linkExpression(std::vector<const TSqlUnitDef*>(selection.begin(), selection.end()), op,
                       textMode, unifier());
    TSqlUnitDef* unit = newUnit("Połącz Kolumny Operatorem " + op, "");
    if (!unit)
        return;
    unit->Native = false;
    unit->Sql = linked.sql;
    // Joined text is a string with the summed length and may be constant; arithmetic gives a float
    // whatever the source types.
    unit->type = textMode ? ftString : ftFloat;
    if (textMode) {
        unit->stringRestrictions().setMaxLength(linked.totalLength);
        unit->setConst(linked.isConst);
    }
    if (askYesNo("Czy usunąć kolumny podstawowe?"))
        removeUnits(selection);
    update();
}

void TDbGridModel::subString() {
    TSqlUnitDef* base = clickedUnit();
    if (!base)
        return;
    // Both ranges stay below limit. With a limit of 10, start may be 1 to 9, and a start of 3
    // leaves lengths 1 to 7, so start + length never exceeds 10. A limit of 1 or less admits no
    // start at all.
    const int limit = substringLimit(*base);
    const std::string caption = "Część tekstu (podciąg)";
    int start = 1;
    if (!askNumber(caption,
                   "Indeks pierwszego znaku (1-" + std::to_string(limit - 1) + "):", start))
        return;
    // A number out of range ends the action; askNumber repeats the question only for text that
    // isn't a number.
    if (start < 1 || start > limit - 1) {
        showInfoBox("Indeks pierszego znaku musi byc w podanym zakresie");
        return;
    }
    int length = 1;
    if (!askNumber(caption, "Dlugość podciągu (1-" + std::to_string(limit - start) + "):", length))
        return;
    if (length < 1 || length > limit - start) {
        showInfoBox("Dlugosc musi byc w podanym zakresie");
        return;
    }
    const std::vector<TSqlUnitDef*> selection = selectedUnits();
    TSqlUnitDef* unit = newUnit(caption, "SUBSTR: " + base->DisplayName());
    if (!unit)
        return;
    unit->Native = false;
    // The new unit takes its expression and constancy from base here, since base may be deleted
    // after the question below.
    unit->Sql = unifier().subString(base->Sql, start, length);
    unit->type = ftString;
    unit->stringRestrictions().setMaxLength(length);
    unit->setConst(base->isConst());
    if (askYesNo("Czy usunąć kolumnę podstawową?"))
        removeUnits(selection);
    update();
}

void TDbGridModel::renameColumn() {
    TSqlUnitDef* unit = clickedUnit();
    if (!unit)
        return;
    std::string name = unit->DisplayName();
    if (!askColumnName("Zmień Nazwę Kolumny", "Wpisz nową nazwę:", name))
        return;
    unit->setDisplayName(name);
    update();
}

void TDbGridModel::viewSql() {
    if (TSqlUnitDef* unit = clickedUnit())
        platform::Prompter::current().message(platform::MessageKind::Information, "", unit->Sql);
}

void TDbGridModel::maskSelected(bool masked) {
    // One update() serves the whole selection. Showing a masked column again requires it to be
    // selected, hence visible through showMasked_ first.
    for (TSqlUnitDef* unit : selectedUnits())
        unit->Masked = masked;
    update();
}

void TDbGridModel::deleteSelected() {
    removeUnits(selectedUnits());
    update();
}

void TDbGridModel::columnMoved(int from, int to) {
    if (!producer_ || from == to)
        return;
    // Grid positions aren't unit indexes, because masked units may be hidden. With units A, B
    // (masked) and C the grid shows A and C; dragging A from 0 to 1 finds C as target and gives A
    // index 2, not 1.
    TSqlUnitDef* moved = unitOfColumn(from);
    TSqlUnitDef* target = unitOfColumn(to);
    if (!moved || !target)
        return;
    moved->setIndex(target->Index());
    update();
}

void TDbGridModel::columnResized(int col, int width) {
    // The width is stored without update(), as it changes neither the query nor the set of
    // columns.
    if (TSqlUnitDef* unit = unitOfColumn(col))
        unit->Width = width;
}

} // namespace tavelon::kestrel
