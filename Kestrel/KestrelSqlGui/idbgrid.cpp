/*
 * Draws the rows of an SQL producer's current result without copying them: the virtual table
 * answers each cell from the data set, and the renderer paints it in layers. The model's signals
 * drive the grid, which first tells the toolkit the new row and column counts, then moves the
 * cursor to the data set's record, then replays the keys held meanwhile. User events go the other
 * way, into the data set's record number or into the model. Two flags, following_ and
 * highlighting_, keep the grid's own cursor moves and highlights from being taken for the user's.
 * The cover and the details panel are child windows laid by hand over the grid's client area.
 */
#include "Kestrel/KestrelSqlGui/idbgrid.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/iimagesWx.h"
#include "platform/prompter.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace tavelon::kestrel {

namespace {

wxColour toWx(const TGridColour& colour) {
    return wxColour(colour.red, colour.green, colour.blue);
}

bool numeric(TFieldType type) {
    // The types listed here are drawn at the right and cut as numbers; a type left out, such as a
    // date, is treated as text.
    return type == ftInteger || type == ftFloat || type == ftSmallint || type == ftWord ||
           type == ftCurrency || type == ftAutoInc;
}

} // namespace

// The prompter's text box.
class IDbGrid::TextInput : public ITextInput {
public:
    // On a cancelled prompt value keeps what it held and the result is false; it is overwritten
    // only when there is an answer.
    bool inputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override {
        std::optional<std::string> answer =
            platform::Prompter::current().askText(caption, prompt, value);
        if (!answer)
            return false;
        value = std::move(*answer);
        return true;
    }
};

// The rows of the producer's current result, read where the data set keeps them.
class IDbGridTable : public wxGridTableBase {
public:
    explicit IDbGridTable(IDbGrid& grid)
        : grid_(grid) {}

    int GetNumberRows() override { return rows_; }
    int GetNumberCols() override { return cols_; }
    // With no cell counted as empty, the toolkit's block jumps (Ctrl with an arrow) run to the
    // edge of the grid instead of stopping at blank values.
    bool IsEmptyCell(int, int) override { return false; }
    void SetValue(int, int, const wxString&) override {}
    wxString GetRowLabelValue(int) override { return wxString(); }
    wxString GetColLabelValue(int col) override {
        const auto& columns = grid_.model().columns();
        return col >= 0 && col < static_cast<int>(columns.size())
                   ? wxString::FromUTF8(columns[col].fieldName)
                   : wxString();
    }

    wxString GetValue(int row, int col) override {
        const TField* field = fieldOf(col);
        // Rows are checked against the count last told to the grid; a row outside it, or a column
        // without a field, reads as empty text.
        if (!field || row < 0 || row >= rows_)
            return wxString();
        return wxString::FromUTF8(field->DisplayTextAt(row));
    }

    // The field column col shows in the current data set, or null.
    const TField* fieldOf(int col) {
        TDataSet* data = grid_.dataSet();
        if (!data || !data->Active())
            return nullptr;
        // Looking fields up by name for each cell drawn would be slow, so the indexes are kept
        // until the data set or the number of columns changes. Other changes, such as a new column
        // order, do not show here and need refresh() to drop the cache.
        if (data != fieldsOf_ || fieldIndex_.size() != grid_.model().columns().size()) {
            fieldsOf_ = data;
            fieldIndex_.clear();
            for (const TGridColumnSpec& column : grid_.model().columns()) {
                const TField* field =
                    column.fieldName.empty() ? nullptr : data->FindField(column.fieldName);
                // A column without a field keeps its place as -1, so positions still match the
                // model's columns: titles A and B over a data set holding just B at 0 give {-1,
                // 0}.
                fieldIndex_.push_back(field ? field->Index() : -1);
            }
        }
        // The field count is compared again because the indexes were taken earlier, and the data
        // set may have fewer fields now.
        if (col < 0 || col >= static_cast<int>(fieldIndex_.size()) || fieldIndex_[col] < 0 ||
            fieldIndex_[col] >= data->FieldCount())
            return nullptr;
        return &data->Fields(fieldIndex_[col]);
    }

    // Tells the grid how many rows and columns there are now.
    void refresh() {
        // Forces the next fieldOf() to look the names up again, even when the data set object and
        // the column count are the same as before.
        fieldsOf_ = nullptr;
        TDataSet* data = grid_.dataSet();
        // A closed or absent data set counts as no rows, while the columns stay, so the titles can
        // be shown before the result comes.
        const int rows = data && data->Active() ? data->RecordCount() : 0;
        const int cols = static_cast<int>(grid_.model().columns().size());
        resize(rows_, rows, wxGRIDTABLE_NOTIFY_ROWS_DELETED, wxGRIDTABLE_NOTIFY_ROWS_APPENDED);
        resize(cols_, cols, wxGRIDTABLE_NOTIFY_COLS_DELETED, wxGRIDTABLE_NOTIFY_COLS_APPENDED);
    }

private:
    // Turns a new count into the one message the grid needs, always at the end of the range: from
    // 10 to 4 it deletes 6 starting at position 4, from 4 to 10 it appends 6.
    void resize(int& count, int wanted, int deleted, int appended) {
        if (wanted == count)
            return;
        const int old = count;
        // Stored before the message goes out, so that a grid asking for the count while it handles
        // the message gets the new one.
        count = wanted;
        if (!GetView())
            return;
        if (wanted < old) {
            wxGridTableMessage message(this, deleted, wanted, old - wanted);
            GetView()->ProcessTableMessage(message);
        } else {
            wxGridTableMessage message(this, appended, wanted - old);
            GetView()->ProcessTableMessage(message);
        }
    }

    IDbGrid& grid_;
    // The counts the grid was last told of, not those of the data set at this moment; refresh()
    // brings them together.
    int rows_ = 0;
    int cols_ = 0;
    const TDataSet* fieldsOf_ = nullptr;
    std::vector<int> fieldIndex_;
};

// Draws a data cell in the layers of the grid's appearance.
class IDbGridRenderer : public wxGridCellStringRenderer {
public:
    explicit IDbGridRenderer(IDbGrid& grid)
        : owner_(grid) {}

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        const TDbGridModel& model = owner_.model();
        const TSqlUnitDef* unit = model.unitOfColumn(col);
        TGridCellState state;
        state.masked = unit && unit->Masked;
        state.columnSelected = model.selected(col);
        // The cursor's cell is drawn as selected even when the row highlight has not caught up
        // with it yet.
        state.cellSelected =
            isSelected || (row == grid.GetGridCursorRow() && col == grid.GetGridCursorCol());
        const TGridCellStyle style = cellStyle(model.Appearance(), state);
        // Without a pen the rectangle is filled and gets no outline; the edges are drawn later as
        // a frame and a grid line.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(style.brush ? toWx(*style.brush) : *wxWHITE));
        dc.DrawRectangle(rect);
        // A column with no unit behind it gets its background and nothing more.
        if (!unit)
            return;
        dc.SetBackgroundMode(wxTRANSPARENT);
        // The font has to be set before the text is fitted, since the widths below are measured
        // with this same device context.
        dc.SetFont(attr.GetFont());
        dc.SetTextForeground(style.font ? toWx(*style.font) : *wxBLACK);
        const bool number = numeric(unit->type);
        wxRect inner = rect;
        // Leaves 2 pixels free at each side and 1 above and below: a cell of 100 by 20 has 96 by
        // 18 for its text.
        inner.Deflate(2, 1);
        // Never a silent cut: a number too wide shows "###", a text its end behind "…".
        const std::string shown =
            fittedCellText(grid.GetCellValue(row, col).utf8_string(), number, inner.GetWidth(),
                           [&dc](const std::string& text) {
                               return dc.GetTextExtent(wxString::FromUTF8(text)).x;
                           });
        grid.DrawTextRectangle(dc, wxString::FromUTF8(shown), inner,
                               number ? wxALIGN_RIGHT : wxALIGN_LEFT, wxALIGN_CENTRE);
        if (style.frame != gfNone) {
            const wxPen dark(*wxBLACK);
            const wxPen light(*wxWHITE);
            // Sunken has its left and top edges dark and the other two light; any other frame has
            // them the other way round.
            const bool sunken = style.frame == gfSunken;
            dc.SetPen(sunken ? dark : light);
            dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetLeft(), rect.GetTop());
            dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetTop());
            dc.SetPen(sunken ? light : dark);
            dc.DrawLine(rect.GetRight(), rect.GetTop(), rect.GetRight(), rect.GetBottom());
            dc.DrawLine(rect.GetRight(), rect.GetBottom(), rect.GetLeft(), rect.GetBottom());
        }
        // Drawn last, so the line covers the right and bottom edges of a frame.
        if (const TOptionalColour& line = gridAppearance(model.Appearance()).gridLine) {
            dc.SetPen(wxPen(toWx(*line)));
            dc.DrawLine(rect.GetRight(), rect.GetTop(), rect.GetRight(), rect.GetBottom());
            // The toolkit leaves out the end point of a line, so it runs one pixel past the left
            // edge to fill the corner.
            dc.DrawLine(rect.GetRight(), rect.GetBottom(), rect.GetLeft() - 1, rect.GetBottom());
        }
    }

    wxGridCellRenderer* Clone() const override { return new IDbGridRenderer(owner_); }

private:
    IDbGrid& owner_;
};

// A white surface over the grid, with a text in its middle.
class IDbGridCover : public wxWindow {
public:
    explicit IDbGridCover(wxWindow* parent)
        : wxWindow(parent, wxID_ANY) {
        // The handler paints the whole surface itself, so the toolkit need not erase it first,
        // which would flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &IDbGridCover::onPaint, this);
    }
    std::string text;

private:
    void onPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxSize size = GetClientSize();
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawRectangle(0, 0, size.x, size.y);
        if (text.empty())
            return;
        const wxString shown = wxString::FromUTF8(text);
        const wxSize extent = dc.GetTextExtent(shown);
        dc.SetTextForeground(*wxBLACK);
        // Centred by halving the space left over: a text 100 wide on a surface of 400 starts at
        // 150. A text wider than the surface starts at a negative place and loses both ends.
        dc.DrawText(shown, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
    }
};

// The model keeps hold of the text box it is given, so input_ has to stay declared before model_:
// members are built in the order of their declaration and destroyed in reverse.
IDbGrid::IDbGrid(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id)
    , input_(std::make_unique<TextInput>())
    , model_(*input_)
    , table_(new IDbGridTable(*this)) {
    // The true hands the table to the grid, which deletes it; table_ is just a pointer for our own
    // calls.
    SetTable(table_, true);
    // Rows are highlighted whole: the register acts on rows, never on cells.
    SetSelectionMode(wxGridSelectRows);
    EnableEditing(false);
    EnableDragColMove(true);
    SetRowLabelSize(16);
    SetDefaultRenderer(new IDbGridRenderer(*this));
    GetGridWindow()->SetToolTip(
        wxString::FromUTF8("Lewy Przycisk Myszy - Zaznaczanie\nPrawy Przycisk Myszy - Menu"));
    sortDown_ = loadImage("kestrel/grid_sort_d_12.bmp");
    sortUp_ = loadImage("kestrel/grid_sort_u_12.bmp");
    filter_ = loadImage("kestrel/grid_filter_12.bmp");
    cover_ = new IDbGridCover(this);

    // Each connection made here has its disconnect in the destructor; a new one needs both.
    model_.ColumnsRebuilt.connect(this, &IDbGrid::columnsRebuilt);
    model_.LayoutChanged.connect(this, &IDbGrid::layoutChanged);
    model_.RowsAppended.connect(this, &IDbGrid::rowsAppended);
    model_.RowsRefreshed.connect(this, &IDbGrid::rowsRefreshed);

    // The grid window hands its keys to the grid, where this comes before the toolkit's moves.
    Bind(wxEVT_KEY_DOWN, &IDbGrid::onKeyDown, this);
    Bind(wxEVT_GRID_SELECT_CELL, &IDbGrid::onSelectCell, this);
    // A drag or a shifted key may highlight more rows: the highlight goes back to the cursor's
    // row once the toolkit has done with the event.
    Bind(wxEVT_GRID_RANGE_SELECTED, [this](wxGridRangeSelectEvent& event) {
        if (!highlighting_)
            CallAfter([this] { highlightCursorRow(); });
        event.Skip();
    });
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &IDbGrid::onLabelLeftClick, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &IDbGrid::onCellLeftClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &IDbGrid::onRightClick, this);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &IDbGrid::onRightClick, this);
    Bind(wxEVT_GRID_LABEL_LEFT_DCLICK, &IDbGrid::onLabelLeftDoubleClick, this);
    Bind(wxEVT_GRID_COL_MOVE, &IDbGrid::onColumnMove, this);
    Bind(wxEVT_GRID_COL_SIZE, &IDbGrid::onColumnSize, this);
    Bind(wxEVT_MENU, &IDbGrid::onMenu, this);
    Bind(wxEVT_SIZE, &IDbGrid::onSize, this);
    // Comes last because it uses the table, the width of the sort mark and the cover, all set up
    // above.
    columnsRebuilt();
}

IDbGrid::~IDbGrid() {
    KESTREL_LOG("IDbGrid::~IDbGrid()");
    // Disconnected before the producer is let go, so that nothing the model announces while doing
    // so reaches a grid half destroyed.
    model_.ColumnsRebuilt.disconnect(this, &IDbGrid::columnsRebuilt);
    model_.LayoutChanged.disconnect(this, &IDbGrid::layoutChanged);
    model_.RowsAppended.disconnect(this, &IDbGrid::rowsAppended);
    model_.RowsRefreshed.disconnect(this, &IDbGrid::rowsRefreshed);
    model_.setSqlProducer(nullptr);
}

void IDbGrid::setSqlProducer(ISqlProducer* producer) {
    // Widths are kept by field name, and the same name under another producer may hold quite
    // different values.
    measured_.clear();
    model_.setSqlProducer(producer);
    columnsRebuilt();
}

TDataSet* IDbGrid::dataSet() const {
    const ISqlProducer* producer = model_.SqlProducer();
    // A missing producer, source or data set comes out as null, so callers have one check to make.
    return producer && producer->DataSource() ? producer->DataSource()->DataSet() : nullptr;
}

void IDbGrid::setBlank(bool blank) {
    blank_ = blank;
    refreshCover();
}

bool IDbGrid::covered() const {
    return cover_->IsShown();
}

std::string IDbGrid::coverText() const {
    return cover_->IsShown() ? cover_->text : std::string();
}

std::string IDbGrid::detailsHeader() const {
    return header_ ? header_->GetLabel().utf8_string() : std::string();
}

void IDbGrid::columnsRebuilt() {
    // Another statement (a sort, a filter) is measured on the rows it shows; a refresh of the
    // same one keeps the widths.
    const ISqlProducer* producer = model_.SqlProducer();
    const std::string statement = producer ? producer->CurrentSql() : std::string();
    if (statement != measuredFor_) {
        measured_.clear();
        measuredFor_ = statement;
    }
    // Holds back repainting until EndBatch(), so the columns are not seen changing one by one.
    BeginBatch();
    // The highlight spans the columns it was made over: gone before they change, made again
    // over the new ones below.
    ClearSelection();
    // The order of the model's columns is the order shown, so any places left over from dragging
    // are dropped.
    ResetColPos();
    // The grid must know the new number of columns before their sizes are set below.
    table_->refresh();
    const auto& columns = model_.columns();
    // A stored width of 0 stands for none, and the column is measured instead.
    for (int col = 0; col < static_cast<int>(columns.size()); ++col)
        SetColSize(col, columns[col].width != 0 ? columns[col].width : measuredWidth(col));
    EndBatch();
    followDataSet();
    // Follows followDataSet(), so that the held keys move on from the current record and not from
    // an old cursor place.
    makeHeldMoves();
    refreshCover();
    if (detailsShown_)
        updateDetailsView();
    ForceRefresh();
}

int IDbGrid::measuredWidth(int col) {
    // Measured once per statement, on the first rows of its result: a refresh keeps the widths,
    // and the rows read later never hold up the window.
    const std::string& name = model_.columns()[col].fieldName;
    // Only widths measured on rows get into this map, so a column first sized by its header alone
    // is measured again at the next rebuild.
    if (const auto known = measured_.find(name); known != measured_.end())
        return known->second;
    constexpr int kMeasuredRows = 2000;
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetLabelFont());
    // The header also holds the sort and filter marks.
    const int header = dc.GetTextExtent(GetColLabelValue(col)).x + 2 * sortUp_.GetWidth();
    const TField* field = table_->fieldOf(col);
    const int rows = std::min(table_->GetNumberRows(), kMeasuredRows);
    // No rows of this column yet: the header alone, measured again when they come.
    if (!field || rows == 0)
        return measuredColumnWidth(header, 0);
    ++widthMeasurements_;
    // Titles were measured in the label font; the values need the font their cells are drawn in.
    dc.SetFont(GetDefaultCellFont());
    int widest = 0;
    for (int row = 0; row < rows; ++row)
        widest =
            std::max(widest, dc.GetTextExtent(wxString::FromUTF8(field->DisplayTextAt(row))).x);
    const int width = measuredColumnWidth(header, widest);
    measured_[name] = width;
    return width;
}

void IDbGrid::rowsAppended() {
    // The new rows only: the columns stay as they are, and the cursor unless the row the user
    // was on before the refresh came among them.
    table_->refresh();
    // The count is refreshed first, because followDataSet() cannot go past the rows the grid knows
    // of.
    const TDataSet* data = dataSet();
    if (data && data->Active() && data->RecNo() != GetGridCursorRow())
        followDataSet();
    makeHeldMoves();
}

void IDbGrid::rowsRefreshed() {
    // Rows changed in place: every cell shown is drawn again, the cursor on the same record.
    table_->refresh();
    followDataSet();
    makeHeldMoves();
    if (detailsShown_)
        updateDetailsView();
    ForceRefresh();
}

void IDbGrid::followDataSet() {
    TDataSet* data = dataSet();
    if (!data || !data->Active() || data->IsEmpty() || GetNumberRows() == 0)
        return;
    // The data set may stand beyond the rows the grid has been told of: with 50 rows known and
    // record 70 current, the cursor goes to row 49.
    const int row = std::clamp(data->RecNo(), 0, GetNumberRows() - 1);
    // While this is set onSelectCell() does not write the cursor's row back, so a row clamped
    // above never moves the data set off its record.
    following_ = true;
    // With no cursor yet the column is -1, and the first column is taken.
    SetGridCursor(row, std::max(GetGridCursorCol(), 0));
    MakeCellVisible(row, std::max(GetGridCursorCol(), 0));
    following_ = false;
    highlightCursorRow();
}

void IDbGrid::highlightCursorRow() {
    const int row = GetGridCursorRow();
    const bool shown = row >= 0 && row < GetNumberRows() && GetNumberCols() > 0;
    const wxArrayInt rows = GetSelectedRows();
    // Leaves early when the highlight is already right. Besides saving work, this ends the chain
    // of events, since each change of the selection raises new ones.
    if (shown ? rows.size() == 1 && rows[0] == row : !IsSelection())
        return;
    // The toolkit tells of these changes too: not taken for the user's.
    const bool own = std::exchange(highlighting_, true);
    ClearSelection();
    if (shown)
        SelectRow(row);
    highlighting_ = own;
}

void IDbGrid::takeKeysOnCurrentRow() {
    followDataSet();
    // Needed for its own sake: followDataSet() returns before highlighting when there are no rows,
    // and an old highlight would stay.
    highlightCursorRow();
    // Keys are received by the inner window that shows the cells, not by the grid around it.
    GetGridWindow()->SetFocus();
}

void IDbGrid::layoutChanged() {
    ForceRefresh();
}

void IDbGrid::refreshCover() {
    const bool show = blank_ || !model_.hasActiveUnits();
    // Blank mode comes first: its surface stays without text even when the view has no columns
    // either.
    cover_->text = blank_ ? std::string() : std::string("Brak kolumn w widoku");
    placeOverlays();
    cover_->Show(show);
    if (show)
        cover_->Raise();
    cover_->Refresh();
}

void IDbGrid::placeOverlays() {
    const wxSize size = GetClientSize();
    // No sizer manages the cover and the details panel, so both are fitted to the client area
    // here, at each change of size and before they are shown.
    cover_->SetSize(0, 0, size.x, size.y);
    if (details_)
        details_->SetSize(0, 0, size.x, size.y);
}

void IDbGrid::onSize(wxSizeEvent& event) {
    placeOverlays();
    // Passed on so that the toolkit still lays out its own parts.
    event.Skip();
}

void IDbGrid::onKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    const bool move = code == WXK_UP || code == WXK_DOWN || code == WXK_PAGEUP ||
                      code == WXK_PAGEDOWN || code == WXK_HOME || code == WXK_END ||
                      code == WXK_NUMPAD_UP || code == WXK_NUMPAD_DOWN ||
                      code == WXK_NUMPAD_PAGEUP || code == WXK_NUMPAD_PAGEDOWN ||
                      code == WXK_NUMPAD_HOME || code == WXK_NUMPAD_END;
    const ISqlProducer* producer = model_.SqlProducer();
    // Keys are held only for an empty grid that is not blank and whose producer is in a state
    // other than 0. With state 0 no rows are expected, and the key goes to the toolkit at once.
    const bool rowsToCome =
        GetNumberRows() == 0 && !blank_ && producer != nullptr && producer->state() != 0;
    if (!move || !rowsToCome) {
        event.Skip();
        return;
    }
    // Not skipped, so the toolkit does not also try the move on the empty grid.
    heldMoves_.emplace_back(code, event.GetModifiers());
}

void IDbGrid::makeHeldMoves() {
    if (heldMoves_.empty())
        return;
    if (GetNumberRows() == 0) {
        // A result without rows: nothing to move over, and nothing kept for the next one.
        const ISqlProducer* producer = model_.SqlProducer();
        // While the producer is still at work the moves stay held for the rows to come.
        if (producer == nullptr || producer->state() == 0)
            heldMoves_.clear();
        return;
    }
    // The list is emptied before the replay. The keys pass through onKeyDown() again, which lets
    // them go on to the toolkit now that there are rows.
    const std::vector<std::pair<int, int>> moves = std::exchange(heldMoves_, {});
    for (const auto& [code, modifiers] : moves) {
        // Each move is sent as a fresh key event, so the toolkit applies its own rules for it:
        // Down held twice takes the cursor from row 0 to row 2, or to the last row if there are
        // fewer.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        key.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
        key.SetAltDown((modifiers & wxMOD_ALT) != 0);
        key.SetEventObject(this);
        GetEventHandler()->ProcessEvent(key);
    }
}

void IDbGrid::onSelectCell(wxGridEvent& event) {
    TDataSet* data = dataSet();
    if (!following_ && data && data->Active() && event.GetRow() >= 0 &&
        event.GetRow() < data->RecordCount()) {
        // The user's move makes this the current record; the grid's own moves were ruled out by
        // following_ above.
        data->setRecNo(event.GetRow());
        if (detailsShown_)
            updateDetailsView();
    }
    // Once the toolkit has moved the cursor (and cleared what it highlighted before); a move
    // that follows the data set highlights its row itself.
    if (!following_ && !highlighting_)
        CallAfter([this] { highlightCursorRow(); });
    event.Skip();
}

void IDbGrid::onLabelLeftClick(wxGridEvent& event) {
    if (detailsShown_ || !model_.mouseActive()) {
        event.Skip();
        return;
    }
    if (event.GetRow() < 0 && event.GetCol() >= 0) {
        // A title toggles its column; the toolkit's own column selection stays out of it.
        model_.titleClicked(event.GetCol());
        return;
    }
    // A row label or the corner has no column, so the model hears of a click outside the titles as
    // -1.
    model_.titleClicked(-1);
    event.Skip();
}

void IDbGrid::onCellLeftClick(wxGridEvent& event) {
    if (!detailsShown_ && model_.mouseActive())
        model_.cellClicked(event.GetCol());
    // Passed on because it is the toolkit that moves the cursor to the clicked cell.
    event.Skip();
}

void IDbGrid::onRightClick(wxGridEvent& event) {
    if (detailsShown_ || !model_.mouseActive())
        return;
    // The model is told of the click even when the menu is switched off.
    model_.rightClicked(event.GetCol());
    if (!ContextMenu)
        return;
    // Built anew for each click, so its items fit the model's state at that moment. The pop-up
    // call returns once the menu is closed, and the menu is freed here.
    std::unique_ptr<wxMenu> menu = menu_.build(model_.menuState());
    // The mouse is given in screen coordinates, while the menu wants a place within the grid.
    popUpMenu(*menu, ScreenToClient(wxGetMousePosition()));
}

void IDbGrid::popUpMenu(wxMenu& menu, const wxPoint& position) {
    PopupMenu(&menu, position);
}

void IDbGrid::onMenu(wxCommandEvent& event) {
    IDBGridMenu::Command command;
    // An id the context menu does not know is left to other handlers.
    if (!menu_.command(event.GetId(), command)) {
        event.Skip();
        return;
    }
    model_.menuItemClick(command.name, command.tag);
}

void IDbGrid::onColumnMove(wxGridEvent& event) {
    const int col = event.GetCol();
    // The grid moves the column after this event: its new place is read afterwards.
    CallAfter([this, col] {
        const int to = GetColPos(col);
        // The toolkit's own move is undone before the model makes it in its column order; with
        // both, the column would be moved twice. Dragging the first of three columns to the end
        // gives columnMoved(0, 2).
        ResetColPos();
        model_.columnMoved(col, to);
    });
    event.Skip();
}

void IDbGrid::onColumnSize(wxGridSizeEvent& event) {
    const int col = event.GetRowOrCol();
    model_.columnResized(col, GetColSize(col));
    event.Skip();
}

void IDbGrid::DrawColLabel(wxDC& dc, int col) {
    // The toolkit paints the title first, background included, so the marks have to come after it.
    wxGrid::DrawColLabel(dc, col);
    TDataSet* data = dataSet();
    const TSqlUnitDef* unit = model_.unitOfColumn(col);
    if (!unit || !data || !data->Active())
        return;
    const auto& filter = unit->FilterSettings();
    // Either bound switched on or one value picked from the list is enough for the filter mark.
    const bool filtered =
        filter.FromChecked || filter.ToChecked || filter.ListSelected().Count() > 0;
    const int left = GetColLeft(col);
    for (const TTitleIconBox& box : titleIcons(GetColSize(col), unit->SortType, filtered)) {
        const wxBitmap& picture = box.icon == tiSortDown ? sortDown_
                                  : box.icon == tiSortUp ? sortUp_
                                                         : filter_;
        // A picture that could not be loaded is left out, and the title stays usable.
        if (picture.IsOk())
            dc.DrawBitmap(picture, left + box.left, 2, true);
    }
}

void IDbGrid::onLabelLeftDoubleClick(wxGridEvent& event) {
    TDataSet* data = dataSet();
    // A double click on a title has a column of 0 or more and goes on to the toolkit; a row label
    // or the corner gives -1 and opens the details, provided there is a record and a column to
    // show.
    if (detailsShown_ || event.GetCol() >= 0 || !data || !data->Active() || data->IsEmpty() ||
        !model_.hasActiveUnits()) {
        event.Skip();
        return;
    }
    showDetails();
}

void IDbGrid::showDetails() {
    // Built at the first use and only hidden afterwards, so header_ and list_ are set whenever
    // details_ is.
    if (!details_) {
        details_ = new wxPanel(this, wxID_ANY);
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* top = new wxPanel(details_, wxID_ANY);
        header_ = new wxStaticText(top, wxID_ANY, wxString());
        wxFont bold = header_->GetFont();
        bold.MakeBold();
        header_->SetFont(bold);
        auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
        topSizer->Add(header_, 1, wxALL, 4);
        top->SetSizer(topSizer);
        column->Add(top, 0, wxEXPAND);

        list_ = new wxListCtrl(details_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        // A quarter of the width for each column but never under 40: 1000 gives 250, while 100
        // gives 40 and not 25.
        const int quarter = std::max(GetClientSize().x / 4, 40);
        list_->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, quarter);
        list_->AppendColumn(wxString::FromUTF8("Nazwa Kolumny"), wxLIST_FORMAT_LEFT, quarter);
        list_->AppendColumn(wxString::FromUTF8("Wartość"), wxLIST_FORMAT_LEFT, quarter);
        column->Add(list_, 1, wxEXPAND);

        auto* bottom = new wxPanel(details_, wxID_ANY);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->AddStretchSpacer();
        // detailsButtonClick() tells the buttons apart by these very texts, so a change here has
        // to be made there too.
        for (const char* label : {"&<<", "&Tabela", "&>>"}) {
            auto* button = new wxButton(bottom, wxID_ANY, wxString::FromUTF8(label));
            button->Bind(wxEVT_BUTTON, &IDbGrid::detailsButtonClick, this);
            buttons->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
        }
        buttons->AddStretchSpacer();
        bottom->SetSizer(buttons);
        column->Add(bottom, 0, wxEXPAND);
        details_->SetSizer(column);
    }
    detailsShown_ = true;
    updateDetailsView();
    placeOverlays();
    details_->Show();
    details_->Raise();
    details_->Layout();
    // The grid's scroll bars would still move the cells hidden behind the panel; they come back
    // when the panel is closed.
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
}

void IDbGrid::updateDetailsView() {
    KESTREL_LOG("Updating details view");
    TDataSet* data = dataSet();
    if (!details_ || !data || !data->Active())
        return;
    // Records count from 0 and the header from 1, so record 0 reads "Rekord Nr 1".
    header_->SetLabel("Rekord Nr " + std::to_string(data->RecNo() + 1));
    // Holds back the list's repainting until Thaw(); nothing in between may return early.
    list_->Freeze();
    const auto& columns = model_.columns();
    const int count = static_cast<int>(columns.size());
    for (int i = 0; i < count; ++i) {
        const wxString name = wxString::FromUTF8(columns[i].fieldName + ":");
        const TField* field =
            columns[i].fieldName.empty() ? nullptr : data->FindField(columns[i].fieldName);
        // A column without a field and a null value both show as an empty text, with the name
        // still listed.
        const wxString value =
            !field || field->IsNull() ? wxString() : wxString::FromUTF8(field->DisplayText());
        // Existing lines are rewritten, and lines are added only past the end. Going from 5
        // columns to 3 rewrites the first three and deletes the last two below.
        if (i >= list_->GetItemCount())
            list_->InsertItem(i, wxString());
        list_->SetItem(i, 1, name);
        list_->SetItem(i, 2, value);
    }
    while (list_->GetItemCount() > count)
        list_->DeleteItem(list_->GetItemCount() - 1);
    list_->Thaw();
    details_->Refresh();
}

void IDbGrid::detailsButtonClick(wxCommandEvent& event) {
    auto* button = dynamic_cast<wxButton*>(event.GetEventObject());
    TDataSet* data = dataSet();
    if (!button || !data)
        return;
    // The label comes back with its "&" marks, which is why the comparisons below include them.
    const std::string label = button->GetLabel().utf8_string();
    if (label == "&Tabela") {
        detailsShown_ = false;
        details_->Hide();
        ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
        return;
    }
    if (label == "&<<")
        data->Prior();
    else if (label == "&>>")
        data->Next();
    // The data set moved first, so the cursor has to follow it. onSelectCell() ignores such a
    // move, and the panel is therefore updated here.
    followDataSet();
    updateDetailsView();
}

} // namespace tavelon::kestrel
