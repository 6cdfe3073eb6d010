/*
 * Shows the result of a SqlProducer in a wxGrid and turns clicks, keys, label drags and menu
 * choices into row selection, column moves and commands. The producer's signals drive the display:
 * beforeUpdate rebuilds the columns and blanks the cells, updated puts the result in, rowsRead
 * adds rows and rowsRefreshed follows changes made in place. Columns are selected by the toolkit,
 * rows by selection_, which the table and the row labels read while painting, so a change of it
 * needs a repaint. Cell text is not copied: the table reads it from the result on demand.
 */
#include "ui/grids/db_grid_window.h"

#include "platform/column_width.h"
#include "platform/prompter.h"
#include "ui/core/file_helpers.h"
#include "ui/core/query.h"
#include "ui/grids/sql_producer.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::ui {

namespace {

// Without the file the bitmap returned is not IsOk, which DrawColLabel tests before it draws one.
wxBitmap gridPicture(const wxString& name) {
    wxBitmap bitmap;
    const wxString path = imagePath(name);
    // A missing picture is simply not drawn.
    if (wxFileExists(path))
        bitmap.LoadFile(path, wxBITMAP_TYPE_PNG);
    return bitmap;
}

} // namespace

// Numbers that do not fit their column show "###" instead of losing digits.
class NumberCellRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        // The base renderer paints just the background. The string renderer's Draw would also put
        // down the full digits under the fitted text.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        SetTextColoursAndFont(grid, attr, dc, isSelected);
        // The toolkit's text rectangle keeps two pixels each side.
        const wxString text =
            fittedNumberText(grid.GetCellValue(row, col), rect.width - 4,
                             [&dc](const wxString& t) { return dc.GetTextExtent(t).GetWidth(); });
        int horizontal = 0;
        int vertical = 0;
        attr.GetAlignment(&horizontal, &vertical);
        grid.DrawTextRectangle(dc, text, rect, horizontal, vertical);
    }
    wxGridCellRenderer* Clone() const override { return new NumberCellRenderer; }
};

// The producer's last result read in place: each cell is read and formatted when drawn, the
// selection colours and masked columns given as cell attributes.
class DbGridTable : public wxGridTableBase {
public:
    // The key finds the column in the result, the label is what the header shows, and masked and
    // number choose the cell attribute.
    struct Column {
        wxString key;
        wxString label;
        bool masked = false;
        bool number = false;
        int precision = 0;
        // The result column of the key (from 1) and its type; 0 when the result has none.
        unsigned resultColumn = 0;
        FieldType type = ftNone;
    };

    // The eight attributes are made once and shared by the cells, indexed by number, masked and
    // selected in that order, so a repaint allocates none.
    explicit DbGridTable(const GridRowSelection& selection)
        : selection_(selection) {
        const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        for (int number = 0; number < 2; ++number)
            for (int masked = 0; masked < 2; ++masked)
                for (int selected = 0; selected < 2; ++selected) {
                    wxGridCellAttrPtr attr(new wxGridCellAttr);
                    if (number) {
                        attr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
                        attr->SetRenderer(new NumberCellRenderer);
                    }
                    // Selected goes before masked: a masked column's selected cell has the
                    // highlight colours, not the grey.
                    if (selected) {
                        attr->SetBackgroundColour(highlight);
                        attr->SetTextColour(highlightText);
                    } else if (masked) {
                        attr->SetBackgroundColour(*wxLIGHT_GREY);
                    }
                    attrs_[number][masked][selected] = attr;
                }
    }

    // Blank rows until the next result: the columns' result numbers are cleared.
    void setColumns(std::vector<Column> columns) {
        // Taken before the move, since GetNumberCols counts columns_. The row count is left alone,
        // so the grid keeps its rows while their cells are blank.
        const int before = GetNumberCols();
        columns_ = std::move(columns);
        for (Column& column : columns_)
            column.resultColumn = 0;
        // Makes shows() false, so that the next result goes through setResult, which finds the
        // columns again, even if it is the same result.
        columnsBlank_ = true;
        notify(before, GetNumberCols(), wxGRIDTABLE_NOTIFY_COLS_DELETED,
               wxGRIDTABLE_NOTIFY_COLS_APPENDED);
    }
    // Whether the result shown is this one and its columns are found in it: then only its
    // later rows need adding.
    bool shows(const Query& result) const { return !columnsBlank_ && result_.sameResult(result); }
    // The rows read since are added; the columns stay.
    void growRows() {
        // The result held here reports more rows as they are fetched. With 50 rows shown and 120
        // fetched, 70 are appended; a count that is equal or smaller changes nothing.
        const int before = rows_;
        const int now = static_cast<int>(result_.fetchedRowCount());
        if (now <= before)
            return;
        if (before == 0) {
            // The columns of a result are found once it has rows.
            setResult(Query(result_));
            return;
        }
        rows_ = now;
        notify(before, rows_, wxGRIDTABLE_NOTIFY_ROWS_DELETED, wxGRIDTABLE_NOTIFY_ROWS_APPENDED);
    }
    // Rows of the result were put in or taken out in place: the count follows, each cell
    // being read again when drawn.
    void followRowCount() {
        // Unlike growRows this also follows a falling count. From 0 rows it goes through
        // setResult, because columns are not looked up in an empty result.
        const int before = rows_;
        if (before == 0) {
            // A copy is passed because setResult assigns its argument to result_, which would
            // otherwise be assigned to itself.
            setResult(Query(result_));
            return;
        }
        rows_ = static_cast<int>(result_.fetchedRowCount());
        notify(before, rows_, wxGRIDTABLE_NOTIFY_ROWS_DELETED, wxGRIDTABLE_NOTIFY_ROWS_APPENDED);
    }
    void setResult(const Query& result) {
        // The old count is needed for the message at the end and is lost once rows_ is set.
        const int before = GetNumberRows();
        result_ = result;
        columnsBlank_ = false;
        rows_ = static_cast<int>(result_.fetchedRowCount());
        for (Column& column : columns_) {
            const unsigned number = result_.columnNumberByName(column.key);
            // A name that is not in the result comes back as -1 in unsigned form. It is stored as
            // 0, which GetValue shows as a blank cell, and the type is asked for found columns
            // alone.
            const bool found = number != static_cast<unsigned>(-1) && rows_ > 0;
            column.resultColumn = found ? number : 0;
            column.type = found ? result_.columnTypeByNumber(number) : ftNone;
        }
        notify(before, rows_, wxGRIDTABLE_NOTIFY_ROWS_DELETED, wxGRIDTABLE_NOTIFY_ROWS_APPENDED);
    }
    // Null for an index outside the columns, -1 included, so callers can pass on what the toolkit
    // gives them.
    const Column* column(int col) const {
        return col >= 0 && static_cast<std::size_t>(col) < columns_.size()
                   ? &columns_[static_cast<std::size_t>(col)]
                   : nullptr;
    }

    int GetNumberRows() override { return rows_; }
    int GetNumberCols() override { return static_cast<int>(columns_.size()); }
    bool IsEmptyCell(int row, int col) override { return GetValue(row, col).empty(); }
    wxString GetValue(int row, int col) override {
        const Column* c = column(col);
        if (!c || c->resultColumn == 0 || row < 0 || row >= rows_)
            return {};
        // Reading moves the result's current row, so each cell positions it anew and relies on no
        // earlier position. A row that cannot be reached is drawn blank.
        if (!result_.gotoRow(static_cast<unsigned>(row)))
            return {};
        return gridCellText(result_[c->resultColumn], c->type, c->number, c->precision);
    }
    // Cells are never written through the grid: the table is a view of the result.
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override {
        const Column* c = column(col);
        return c ? c->label : wxString();
    }
    wxString GetRowLabelValue(int) override { return {}; }
    bool CanHaveAttributes() override { return true; }
    // A selected cell of an unmasked number column gets attrs_[1][0][1]. Since selection_ is asked
    // on each call, selecting a row changes no attribute.
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override {
        const Column* c = column(col);
        if (!c)
            return nullptr;
        wxGridCellAttr* attr =
            attrs_[c->number ? 1 : 0][c->masked ? 1 : 0][selection_.selected(row) ? 1 : 0].get();
        // The grid releases the attribute it is given; without a reference of its own for each
        // call the shared one would be deleted while attrs_ still holds it.
        attr->IncRef();
        return attr;
    }

private:
    // Tells the grid how its row or column count changed; callers have already stored the new
    // count. Going from 10 to 7 deletes 3 from position 7, going from 7 to 10 appends 3. Before
    // the table is set on a grid there is nobody to tell.
    void notify(int before, int after, int deleted, int appended) {
        wxGrid* grid = GetView();
        if (!grid || before == after)
            return;
        if (after < before) {
            wxGridTableMessage message(this, deleted, after, before - after);
            grid->ProcessTableMessage(message);
        } else {
            wxGridTableMessage message(this, appended, after - before);
            grid->ProcessTableMessage(message);
        }
    }

    // The grid's own selection, not a copy: selectRow changes it and the next repaint shows it.
    const GridRowSelection& selection_;
    std::vector<Column> columns_;
    Query result_;
    int rows_ = 0;
    // The columns changed since result_ was set: its cells are blank until it is set again.
    bool columnsBlank_ = false;
    wxGridCellAttrPtr attrs_[2][2][2];
};

// The prompter's text box, over the window the user works in. An empty text typed is an answer
// too: the commands say what it means.
class DbGrid::PromptedEntry : public TextEntry {
public:
    // The value passed in is the text the box starts with, and it stays as it was when the user
    // cancels. Text crosses to the prompter and back as UTF-8.
    bool ask(const wxString& message, const wxString& caption, wxString& value) override {
        const std::optional<std::string> answer = platform::Prompter::current().askText(
            caption.utf8_string(), message.utf8_string(), value.utf8_string());
        if (!answer)
            return false;
        value = wxString::FromUTF8(*answer);
        return true;
    }
};

// Hands the questions to the prompter or to the entry a test set.
class DbGrid::ForwardingEntry : public TextEntry {
public:
    // The commands keep one TextEntry reference for life, so the entry is switched behind this
    // object instead of being replaced in them.
    explicit ForwardingEntry(TextEntry& fallback)
        : fallback_(fallback) {}
    bool ask(const wxString& message, const wxString& caption, wxString& value) override {
        return (target_ ? *target_ : fallback_).ask(message, caption, value);
    }
    // The target is not owned; null goes back to the fallback.
    void setTarget(TextEntry* target) { target_ = target; }

private:
    TextEntry& fallback_;
    TextEntry* target_ = nullptr;
};

DbGrid::DbGrid(wxWindow* parent)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS)
    , promptedEntry_(std::make_unique<PromptedEntry>())
    , entry_(std::make_unique<ForwardingEntry>(*promptedEntry_))
    , commands_(*entry_)
    , table_(new DbGridTable(selection_)) {
    // With true the grid owns the table and deletes it, so table_ is a borrowed pointer. The
    // toolkit's selection is limited to columns because rows have their own.
    SetTable(table_, true, wxGridSelectColumns);
    // Room for the current row's arrow only: row labels carry no text.
    SetRowLabelSize(12);
    const int rowHeight = GetDefaultRowSize() + 1;
    SetColLabelSize(rowHeight);
    SetDefaultRowSize(rowHeight);
    // Long text is cut at the edge of its cell instead of running on into an empty neighbour.
    SetDefaultCellOverflow(false);
    GetGridWindow()->SetToolTip(
        _("Click left mouse button:\n\t- on row label or cell to select row(s).\n\t- on column "
          "label to select column(s).\n\t- holding Ctrl to append to existing selection.\n\t- "
          "holding Shift to select range.\nClick right mouse button to display context menu."));
    // No frame around the toolkit's cursor cell, which does not follow the selected row.
    SetCellHighlightPenWidth(0);
    SetCellHighlightROPenWidth(0);
    wxFont labelFont = GetLabelFont();
    labelFont.SetWeight(wxFONTWEIGHT_NORMAL);
    SetLabelFont(labelFont);
    SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    EnableEditing(false);
    EnableDragRowSize(false);

    sortAscendingBitmap_ = gridPicture("grid_sort_d_12.png");
    sortDescendingBitmap_ = gridPicture("grid_sort_u_12.png");
    filterBitmap_ = gridPicture("grid_filter_12.png");

    // Covers the fixed commands, 100 to 128. Entries for table columns start at 129 and are bound
    // at each popup, when their number is known.
    Bind(wxEVT_MENU, &DbGrid::onMenu, this, idMenuTitle, idTotalsRow);
    Bind(wxEVT_GRID_COL_SIZE, &DbGrid::onColSize, this);
    // A lone column fills the window and has to follow its size. Skip lets the toolkit's own size
    // handling run as well.
    GetGridWindow()->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        fillLoneColumn();
        event.Skip();
    });
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &DbGrid::onCellLeftDClick, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &DbGrid::onCellLeftClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &DbGrid::onCellRightClick, this);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &DbGrid::onLabelLeftClick, this);
    Bind(wxEVT_KEY_DOWN, &DbGrid::onKeyDown, this);
    // Drags that reorder columns are followed on the label window itself, since the mouse events
    // there go to it and not to the grid.
    wxWindow* labels = GetGridColLabelWindow();
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEAVE_WINDOW, wxEVT_MOTION})
        labels->Bind(type, &DbGrid::onColLabelMouse, this);
}

DbGrid::~DbGrid() {
    // A producer that lives on must not signal a grid that is gone.
    connectProducer(false);
}

// Acts on the producer that commands_ holds at the moment, so it is called with false before that
// changes and with true after. Both lists must name the same signals: one connected but not
// disconnected would outlast the grid.
void DbGrid::connectProducer(bool connected) {
    SqlProducer* producer = commands_.producer();
    if (!producer)
        return;
    if (connected) {
        producer->beforeUpdate.connect(this, &DbGrid::updateColumns);
        producer->updated.connect(this, &DbGrid::producerUpdated);
        producer->rowsRead.connect(this, &DbGrid::producerRowsRead);
        producer->rowsRefreshed.connect(this, &DbGrid::producerRowsRefreshed);
        producer->destroyed.connect(this, &DbGrid::producerDestroyed);
    } else {
        producer->beforeUpdate.disconnect(this, &DbGrid::updateColumns);
        producer->updated.disconnect(this, &DbGrid::producerUpdated);
        producer->rowsRead.disconnect(this, &DbGrid::producerRowsRead);
        producer->rowsRefreshed.disconnect(this, &DbGrid::producerRowsRefreshed);
        producer->destroyed.disconnect(this, &DbGrid::producerDestroyed);
    }
}

void DbGrid::setSqlProducer(SqlProducer* producer) {
    // First, while commands_ still knows the old producer. Either may be null, which connects
    // nothing.
    connectProducer(false);
    // Another view: its columns are measured afresh.
    measured_.clear();
    commands_.setProducer(producer);
    connectProducer(true);
}

// Null goes back to the prompter.
void DbGrid::setTextEntry(TextEntry* entry) {
    entry_->setTarget(entry);
}

TextEntry& DbGrid::textEntry() {
    return *entry_;
}

void DbGrid::producerDestroyed() {
    // Disconnected before the pointer is cleared, as connectProducer finds the producer through
    // commands_. From then on the handlers see no producer.
    connectProducer(false);
    commands_.setProducer(nullptr);
    measured_.clear();
}

void DbGrid::updateColumns() {
    const wxGridUpdateLocker batch(this);
    commands_.rebuildColumnKeys();
    std::vector<DbGridTable::Column> columns;
    std::vector<int> widths;
    SqlProducer* producer = commands_.producer();
    // Without a producer there are no keys, so the body may use the pointer untested. The keys
    // were rebuilt from its units just above, so the unit is found too.
    for (const wxString& key : commands_.columnKeys()) {
        const SqlUnitDef* unit = unitOfKey(producer->units(), key);
        DbGridTable::Column column;
        column.key = key;
        // In gettext catalogues the empty string is the key of the header entry, so an empty key
        // is not looked up.
        column.label = key.empty() ? key : wxGetTranslation(key);
        column.masked = unit->masked();
        column.number = unit->number();
        column.precision = unit->numberRestrictions().precision();
        // A width measured for the view stays through the refresh.
        const auto measured = measured_.find(column.label);
        // A width set on the unit goes first, then the measured one, then the grid's default. The
        // measurements are kept by label, not by key, because measuredWidth looks them up by the
        // label shown.
        widths.push_back(unit->width() == 0 && measured != measured_.end()
                             ? measured->second
                             : initialColumnWidth(unit->width(), GetDefaultColSize()));
        columns.push_back(column);
    }
    table_->setColumns(std::move(columns));
    // The grid has these columns only once setColumns has sent its message, so sizes cannot be set
    // earlier.
    for (std::size_t i = 0; i < widths.size(); ++i)
        SetColSize(static_cast<int>(i), widths[i]);
    // The toolkit remembers selected columns by position, and a position may now hold another
    // unit.
    ClearSelection();
}

// The result is fetched when the queued call runs, not now, so showResult shows what the producer
// holds by then.
void DbGrid::producerUpdated() {
    // Later, so that every other handler of the signal runs before the rows change.
    CallAfter([this] { showResult(); });
}

void DbGrid::producerRowsRead() {
    // Before the signal, so that its handlers find the new rows in the grid.
    showResult();
    readProgressed.emit();
}

void DbGrid::producerRowsRefreshed() {
    SqlProducer* producer = commands_.producer();
    const Query result = producer ? producer->resultQuery() : Query();
    // The blanked columns or another result need a full fill; otherwise the rows are followed in
    // place, which keeps the widths and the current row.
    if (!table_->shows(result)) {
        showResult();
        return;
    }
    // Saved here because the reset below forgets it.
    const int current = selection_.current();
    {
        const wxGridUpdateLocker batch(this);
        table_->followRowCount();
    }
    selection_.reset();
    const int rows = GetNumberRows();
    // The row the producer names goes first; below 0 or past the end, the old position is used. If
    // row 9 of 10 was current and one row went, clamping to 0..8 selects row 8, the new last one.
    const int stand = producer->refreshedKeyRow();
    if (rows > 0) {
        selectRow(stand >= 0 && stand < rows ? stand : std::clamp(current, 0, rows - 1), false,
                  false);
        // A record added or moved by the sort may stand outside the rows in sight.
        scrollToSelectedRow();
    }
    // Values may have changed with the row count the same, in which case the table sent the grid
    // no message.
    ForceRefresh();
    rowsFilled.emit();
}

void DbGrid::showResult() {
    SqlProducer* producer = commands_.producer();
    const Query result = producer ? producer->resultQuery() : Query();
    // More rows of the result on show are appended without touching selection or widths, and
    // rowsFilled is not emitted.
    if (table_->shows(result)) {
        table_->growRows();
        return;
    }
    {
        // The block ends the lock before the signal, so its handlers do not run with painting held
        // back.
        const wxGridUpdateLocker batch(this);
        fillRows(result);
    }
    rowsFilled.emit();
}

void DbGrid::fillRows(const Query& result) {
    // The whole result taking its first page's place: the user stays on the row they are on.
    const SqlProducer* producer = commands_.producer();
    // Read before setResult and the reset below. Any other result starts at row 0.
    const int kept = producer && producer->resultContinuesPage() ? selection_.current() : 0;
    // Another statement (a sort, a filter) is measured on the rows it shows; a refresh of the
    // same one keeps the widths.
    const wxString statement = producer ? producer->queryString() : wxString();
    // Must come before sizeColumnsToContent, which would otherwise find the widths of the previous
    // statement.
    if (statement != measuredFor_) {
        measured_.clear();
        measuredFor_ = statement;
    }
    // The cells have to be readable before the columns can be measured on them.
    table_->setResult(result);
    sizeColumnsToContent();
    selection_.reset();
    // The clamp covers both ends: 5 kept with 3 rows gives row 2, and -1, no current row, gives
    // row 0. An empty result leaves nothing selected.
    if (GetNumberRows() > 0)
        selectRow(std::clamp(kept, 0, GetNumberRows() - 1), false, false);
    ForceRefresh();
}

void DbGrid::sizeColumnsToContent() {
    // Ends up as the width of the last column, which matters to fillLoneColumn only when that is
    // the sole one.
    loneContentWidth_ = 0;
    for (int col = 0; col < GetNumberCols(); ++col) {
        const SqlUnitDef* unit = commands_.unitOfColumn(col);
        // A width set on the unit was applied by updateColumns and is not measured over.
        if (unit && unit->width() > 0) {
            loneContentWidth_ = GetColSize(col);
            continue;
        }
        loneContentWidth_ = measuredWidth(col);
        SetColSize(col, loneContentWidth_);
    }
    fillLoneColumn();
}

int DbGrid::measuredWidth(int col) {
    // Measured once per statement, on the first rows of its result: a refresh keeps the widths,
    // and the rows read later never hold up the window.
    const wxString key = GetColLabelValue(col);
    // Known widths return before any drawing context is made or cell read.
    if (const auto known = measured_.find(key); known != measured_.end())
        return known->second;
    constexpr int measuredRows = 2000;
    const int rows = std::min(GetNumberRows(), measuredRows);
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetLabelFont());
    // The header also holds the sort and filter marks.
    const int header =
        dc.GetTextExtent(key).x + sortAscendingBitmap_.GetWidth() + filterBitmap_.GetWidth();
    // No rows yet: the header alone, measured again when they come.
    if (rows == 0)
        return platform::measuredColumnWidth(header, 0);
    // Counts the measurements that read cells, not the cached answers or those of the header
    // alone.
    ++widthMeasurements_;
    dc.SetFont(GetDefaultCellFont());
    int widest = 0;
    // Of 5000 rows the first 2000 count; wider text further down does not widen the column. The
    // cell font has to be set by now, as the header was measured in the label font.
    for (int row = 0; row < rows; ++row)
        widest = std::max(widest, dc.GetTextExtent(GetCellValue(row, col)).x);
    const int width = platform::measuredColumnWidth(header, widest);
    measured_[key] = width;
    return width;
}

void DbGrid::fillLoneColumn() {
    if (GetNumberCols() != 1)
        return;
    // Starts from the content's width, not the current one, so a column stretched by a wide window
    // can shrink again with it.
    const int width =
        platform::loneColumnWidth(loneContentWidth_, GetGridWindow()->GetClientSize().x);
    // Setting a size can bring a scrollbar in or out and so resize the window, which calls this
    // again; an unchanged width ends that.
    if (width != GetColSize(0))
        SetColSize(0, width);
}

// The mouse and the keys pass Ctrl as add and Shift as range; the fills pass false for both and so
// select a single row.
void DbGrid::selectRow(int row, bool add, bool range) {
    selection_.select(row, add, range);
    // The attributes read the selection: a repaint shows it.
    Refresh();
}

void DbGrid::scrollToSelectedRow() {
    if (selection_.current() < 0 || GetNumberCols() == 0)
        return;
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    // Showing column 0 would also scroll to the left edge, so the horizontal position is put back
    // and just the vertical one is taken. From (12, 0), a jump to (0, 30) becomes (12, 30).
    MakeCellVisible(selection_.current(), 0);
    int newX = 0;
    int newY = 0;
    GetViewStart(&newX, &newY);
    Scroll(x, newY);
}

int DbGrid::columnAt(int x) const {
    std::vector<int> widths;
    for (int c = 0; c < GetNumberCols(); ++c)
        widths.push_back(GetColSize(c));
    int viewX = 0;
    int viewY = 0;
    GetViewStart(&viewX, &viewY);
    int unitX = 0;
    int unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // The view start is in scroll units and the widths in pixels: start 4 with 15 pixels a unit is
    // an offset of 60. The qualifier is needed because this method hides the free function of the
    // same name.
    return ui::columnAt(widths, viewX * unitX, x);
}

void DbGrid::popUpMenu(wxMenu& menu) {
    PopupMenu(&menu);
}

void DbGrid::onCellRightClick(wxGridEvent& event) {
    const int col = event.GetCol();
    commands_.setClickedColumn(col);
    // A right click inside the selection keeps it, so that the menu can act on several columns;
    // outside, the clicked column replaces it.
    if (col >= 0 && GetSelectedCols().Index(col) == wxNOT_FOUND)
        SelectCol(col, false);
    if (!contextMenuEnabled_ || !commands_.producer())
        return;
    const wxArrayInt selected = GetSelectedCols();
    commands_.setSelectedColumns(std::vector<int>(selected.begin(), selected.end()));
    const std::vector<TableColumnEntry> columns =
        fromDatabaseEntries(commands_.producer()->tableDef());
    menu_.prepare(commands_.menuState(), columns);
    // The range of the previous popup has to be unbound with the same limits it was bound with, or
    // a handler would stay behind at each popup and run the command again.
    if (lastTableColumnId_ >= kFirstTableColumnId)
        Unbind(wxEVT_MENU, &DbGrid::onMenu, this, kFirstTableColumnId, lastTableColumnId_);
    lastTableColumnId_ = -1;
    if (!columns.empty()) {
        // Takes the last entry's identifier as the highest, so the entries must be in rising
        // order. A last column at position 7 gives 136 and binds 129 to 136; gaps in between have
        // no entry to send them.
        lastTableColumnId_ = columns.back().id;
        Bind(wxEVT_MENU, &DbGrid::onMenu, this, kFirstTableColumnId, lastTableColumnId_);
    }
    popUpMenu(menu_);
}

void DbGrid::onMenu(wxCommandEvent& event) {
    // The commands work on the columns selected now, so the selection is handed over afresh; the
    // clicked column is the one set by the last click.
    const wxArrayInt selected = GetSelectedCols();
    commands_.setSelectedColumns(std::vector<int>(selected.begin(), selected.end()));
    commands_.run(event.GetId());
}

void DbGrid::onColSize(wxGridSizeEvent& event) {
    // Resizing one column fixes the widths of all that have a unit: from then on
    // sizeColumnsToContent finds them above 0 and measures them no more. SetColSize called from
    // code does not send this event.
    for (int c = 0; c < GetNumberCols(); ++c)
        if (SqlUnitDef* unit = commands_.unitOfColumn(c))
            unit->setWidth(GetColSize(c));
    event.Skip();
}

void DbGrid::onCellLeftDClick(wxGridEvent& event) {
    // The row is selected before the signal, so that its handlers find it current. In a grid
    // without rows nothing is activated.
    selectRow(event.GetRow(), event.ControlDown(), event.ShiftDown());
    if (GetNumberRows() > 0)
        rowActivated.emit();
}

void DbGrid::onCellLeftClick(wxGridEvent& event) {
    // Never passed on: the toolkit moves no cursor and changes no selection.
    SqlProducer* producer = commands_.producer();
    // Without a producer or its table definition the click is swallowed and selects nothing.
    if (!producer || !producer->tableDef())
        return;
    const wxGridUpdateLocker batch(this);
    commands_.setClickedColumn(event.GetCol());
    selectRow(event.GetRow(), event.ControlDown(), event.ShiftDown());
}

void DbGrid::onLabelLeftClick(wxGridEvent& event) {
    // Column -1 with a row means a row label. Clicks on column labels are left to the toolkit,
    // which selects the column after Skip.
    if (event.GetCol() == -1 && event.GetRow() >= 0)
        selectRow(event.GetRow(), event.ControlDown(), event.ShiftDown());
    event.Skip();
}

void DbGrid::onKeyDown(wxKeyEvent& event) {
    // Never passed on: the toolkit's own cursor keys do nothing here.
    const GridKeyAction action =
        gridKeyAction(event.GetKeyCode(), selection_.current(), GetNumberRows());
    // Activating leaves the selection as it is, so handlers get the row that was current before
    // the key.
    if (action.activate) {
        rowActivated.emit();
        return;
    }
    // Below 0 the key selects no row.
    if (action.selectRow >= 0) {
        selectRow(action.selectRow, event.ControlDown(), event.ShiftDown());
        scrollToSelectedRow();
    }
}

// dragFrom_ and dragTo_ hold the drag, -1 for none: pressing sets both, moving changes dragTo_,
// releasing carries the move out, leaving the labels cancels it. DrawColLabel reads them for the
// drop line, hence the refreshes.
void DbGrid::onColLabelMouse(wxMouseEvent& event) {
    wxWindow* labels = GetGridColLabelWindow();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEAVE_WINDOW) {
        dragFrom_ = dragTo_ = -1;
        labels->Refresh();
    } else if (type == wxEVT_LEFT_DOWN) {
        dragFrom_ = dragTo_ = columnAt(event.GetX());
        labels->Refresh();
    } else if (type == wxEVT_LEFT_UP) {
        SqlProducer* producer = commands_.producer();
        // Equal positions are a plain click, and -1 is a point over no column.
        if (dragFrom_ != dragTo_ && dragFrom_ >= 0 && dragTo_ >= 0 && producer) {
            const wxGridUpdateLocker batch(this);
            // The positions count shown columns, so the units are searched with the same masked
            // setting. The query runs again only if a unit was moved.
            if (moveShownUnit(producer->units(), commands_.showMasked(), dragFrom_, dragTo_))
                producer->update();
        }
        dragFrom_ = dragTo_ = -1;
        labels->Refresh();
    } else if (type == wxEVT_MOTION && event.LeftIsDown() && dragFrom_ != -1) {
        const int c = columnAt(event.GetX());
        if (c != -1 && c != dragTo_) {
            ClearSelection();
            labels->Refresh();
            // Needs the old dragTo_ to compare with the new column, so that is assigned after it.
            MakeCellVisible(0, dragRevealColumn(c, dragTo_, GetNumberCols()));
            dragTo_ = c;
        }
    }
    // After a cancelled drag, coming back with the button still down starts nothing: a new press
    // is needed.
    if (dragFrom_ == -1)
        dragTo_ = -1;
    // Passed on in every case, so that the toolkit still selects and resizes columns by their
    // labels.
    event.Skip();
}

void DbGrid::DrawColLabel(wxDC& dc, int col) {
    // The toolkit's label comes first; the frame, the drop line and the marks are painted over it.
    wxGrid::DrawColLabel(dc, col);
    const int x = GetColLeft(col);
    const int w = GetColWidth(col);
    const int h = GetColLabelSize();
    if (GetSelectedCols().Index(col) != wxNOT_FOUND) {
        dc.SetPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(x, 0, w, h);
    }
    const SqlUnitDef* unit = commands_.unitOfColumn(col);
    // A drag from column 1 to 3 marks column 3, with dragFrom_ < dragTo_ giving the direction.
    // With no drag both are -1 and no column is marked. Positions below 0 in the answer mean that
    // part is not drawn.
    const LabelOverlay overlay =
        labelOverlay(x, w, unit ? unit->sortType() : sortNone, unit && filterActive(*unit),
                     col == dragTo_ && dragFrom_ != dragTo_, dragFrom_ < dragTo_,
                     sortAscendingBitmap_.IsOk() ? sortAscendingBitmap_.GetWidth() : 12,
                     filterBitmap_.IsOk() ? filterBitmap_.GetWidth() : 12);
    if (overlay.dropLineX >= 0) {
        dc.SetPen(wxPen(*wxBLACK, 4));
        dc.DrawLine(overlay.dropLineX, 0, overlay.dropLineX, h);
    }
    // Centred by the ascending picture's height and used for both marks: a 12 pixel picture in a
    // 25 pixel label starts at 6.
    const int top = sortAscendingBitmap_.IsOk() ? (h - sortAscendingBitmap_.GetHeight()) / 2 : 0;
    const wxBitmap& sort = overlay.descending ? sortDescendingBitmap_ : sortAscendingBitmap_;
    if (overlay.sortIconX >= 0 && sort.IsOk())
        dc.DrawBitmap(sort, overlay.sortIconX, top, false);
    if (overlay.filterIconX >= 0 && filterBitmap_.IsOk())
        dc.DrawBitmap(filterBitmap_, overlay.filterIconX, top, false);
}

void DbGrid::DrawRowLabel(wxDC& dc, int row) {
    wxGrid::DrawRowLabel(dc, row);
    if (row != selection_.current())
        return;
    // The arrow marks the current row alone, even when several are selected, and is computed to
    // fit the narrow label column.
    const ArrowPoints arrow = rowArrow(GetRowTop(row), GetRowHeight(row), GetRowLabelSize());
    const wxPoint points[3] = {
        {arrow.x[0], arrow.y[0]}, {arrow.x[1], arrow.y[1]}, {arrow.x[2], arrow.y[2]}};
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawPolygon(3, points);
}

} // namespace tavelon::ui
