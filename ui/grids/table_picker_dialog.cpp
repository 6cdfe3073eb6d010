/*
 * Builds a dialog with a picture, a one-column list of tables and the OK and Cancel buttons. The
 * names come from pickableTables() once, in the constructor; the list shows their descriptions,
 * while the names stay in the Implementation. Item i of the list and names[i] belong to the same
 * table, and selectedTable() relies on that to turn the selection back into a name.
 */
#include "ui/grids/table_picker_dialog.h"

#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/grids/table_picker.h"
#include "ui/widgets/button.h"
#include "ui/widgets/static_bitmap_ctrl.h"
#include "ui/windows/picture_file.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace tavelon::ui {

struct TablePickerDialog::Implementation {
    wxListCtrl* listCtrl = nullptr;
    // In the order of the list's items: sorting, adding or removing on one side alone would make
    // selectedTable() answer with a wrong table.
    wxArrayString names;
};

TablePickerDialog::TablePickerDialog(wxWindow* parent, Database* database, TableDefinition* table,
                                     const wxPoint& position)
    : DialogBase(parent, wxID_ANY, _("Select table"), position) {
    Implementation& d = d_.create();

    auto* mainBox = new wxBoxSizer(wxHORIZONTAL);
    mainBox->Add(new StaticBitmapCtrl(this, wxID_ANY, loadPicture("table_64.png"),
                                      wxDefaultPosition, wxDefaultSize, 0, "staticBitmapCtrl"),
                 0, wxALIGN_CENTRE_VERTICAL | wxALL, 10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    mainBox->Add(column, 0, wxEXPAND | wxALL, 5);

    // One column of icons with their whole names, scrolled down: an icon grid cut the names
    // that reached past its edge.
    d.listCtrl = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(300, 200),
                                wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    // The list owns its images and frees them with itself.
    auto* images = new wxImageList(32, 32, true, 1);
    // The picture may fail to load; the image list then stays empty and the items are inserted
    // with image -1, which means none.
    const wxBitmap picture = loadPicture("table_32.png");
    if (picture.IsOk())
        images->Add(picture, *wxBLACK);
    d.listCtrl->AssignImageList(images, wxIMAGE_LIST_SMALL);
    d.listCtrl->InsertColumn(0, wxString());
    column->Add(d.listCtrl, 1, wxEXPAND);

    // Without a database the list stays empty, and selectedTable() then gives "".
    if (database)
        d.names = pickableTables(*database, table);
    for (std::size_t i = 0; i < d.names.size(); ++i)
        d.listCtrl->InsertItem(static_cast<long>(i), TableDefinition::description(d.names[i]),
                               picture.IsOk() ? 0 : -1);
    // Autosizing measures the items present, so it has to follow the inserting; the minimum width
    // below is taken from its result.
    d.listCtrl->SetColumnWidth(0, wxLIST_AUTOSIZE);
    // As wide as the longest name, and up to eight names high.
    constexpr int shownRows = 8;
    wxRect row(0, 0, 0, 36);
    if (!d.names.empty())
        d.listCtrl->GetItemRect(0, row);
    // With rows 36 high, ten names count as eight and give 8 * 36 + 8 = 296; three names give 116,
    // raised to 200. An empty list counts 0 rows, so the preset row height has no effect.
    const int rows = std::min(static_cast<int>(d.names.size()), shownRows);
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    d.listCtrl->SetMinSize(wxSize(std::max(300, d.listCtrl->GetColumnWidth(0) + scrollBar + 8),
                                  std::max(200, rows * row.height + 8)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new Button(this, wxID_OK, _("&OK"), loadPicture("ok_16.png")), 1, wxEXPAND | wxALL,
                 3);
    buttons->Add(new Button(this, wxID_CANCEL, _("&Cancel"), loadPicture("cancel_16.png")), 1,
                 wxEXPAND | wxALL, 3);
    column->Add(buttons, 0, wxEXPAND);

    // Enter on a table opens it, as OK does.
    itemPressesOk(*d.listCtrl);

    // The sizer has to be set, and the list's minimum size known, before the dialog is fitted to
    // its content.
    SetSizer(mainBox);
    fitToContent();
}

TablePickerDialog::~TablePickerDialog() = default;

wxString TablePickerDialog::selectedTable() const {
    // Searching from -1 starts before the first item; the result is -1 when nothing is selected.
    const long item = d_->listCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0 || static_cast<std::size_t>(item) >= d_->names.size())
        return wxString();
    return d_->names[static_cast<std::size_t>(item)];
}

} // namespace tavelon::ui
