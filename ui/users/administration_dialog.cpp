/*
 * Builds and runs a modal dialog that lists users and groups on two notebook pages and, in access
 * mode, adds a tree of objects whose permissions can be changed. Selecting a row or an object
 * clears info_, sets the buttons and appends text obtained from commands_. The button handlers
 * work on the store at once through child dialogs or commands_, so closing has nothing left to
 * save. logins_ and groupNames_ must match the rows shown, since handlers turn a row index
 * straight into a name.
 */
#include "ui/users/administration_dialog.h"

#include "platform/wx/page_letters.h"

#include "ui/users/group_edit_dialog.h"
#include "ui/users/object_picture_list.h"
#include "ui/users/permission_choice_dialog.h"
#include "ui/users/user_edit_dialog.h"
#include "ui/users/user_manager_data_provider.h"
#include "ui/windows/picture_file.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace tavelon::ui {

// clang-format off
wxBEGIN_EVENT_TABLE(UserManagerDialog, platform::DialogBase)
    EVT_BUTTON(UserManagerDialog::closeId, UserManagerDialog::onClose)
    EVT_TREE_SEL_CHANGED(UserManagerDialog::objectTreeId, UserManagerDialog::onObjectSelected)
    EVT_BUTTON(UserManagerDialog::addUserId, UserManagerDialog::onAddUser)
    EVT_BUTTON(UserManagerDialog::removeUserId, UserManagerDialog::onRemoveUser)
    EVT_BUTTON(UserManagerDialog::modifyUserId, UserManagerDialog::onModifyUser)
    EVT_LIST_ITEM_SELECTED(UserManagerDialog::usersListId, UserManagerDialog::onUserSelected)
    EVT_LIST_ITEM_DESELECTED(UserManagerDialog::usersListId, UserManagerDialog::onUserDeselected)
    EVT_BUTTON(UserManagerDialog::addGroupId, UserManagerDialog::onAddGroup)
    EVT_BUTTON(UserManagerDialog::removeGroupId, UserManagerDialog::onRemoveGroup)
    EVT_BUTTON(UserManagerDialog::modifyGroupId, UserManagerDialog::onModifyGroup)
    EVT_LIST_ITEM_SELECTED(UserManagerDialog::groupsListId, UserManagerDialog::onGroupSelected)
    EVT_LIST_ITEM_DESELECTED(UserManagerDialog::groupsListId, UserManagerDialog::onGroupDeselected)
    EVT_BUTTON(UserManagerDialog::changePermissionsId, UserManagerDialog::onChangePermissions)
    EVT_NOTEBOOK_PAGE_CHANGED(UserManagerDialog::notebookId, UserManagerDialog::onPageChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {

    const int pictureSize = 16;
    const long frameStyle = wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                            wxRESIZE_BORDER | wxCLIP_CHILDREN;

    // The picture with its black pixels transparent; a missing file stays a null bitmap.
    wxBitmap maskedPicture(const wxString& name) {
        wxBitmap picture = loadPicture(name);
        if (picture.IsOk())
            picture.SetMask(new wxMask(picture, *wxBLACK));
        return picture;
    }

    // The caller must pass the list to a control through AssignImageList, which then deletes it. A
    // null bitmap is replaced by a 16 by 16 one, so the indexes still follow the arguments: with
    // the first picture missing, the second keeps index 1.
    wxImageList* pictureList(std::initializer_list<wxBitmap> pictures) {
        auto* list = new wxImageList(pictureSize, pictureSize, true);
        for (const wxBitmap& picture : pictures)
            list->Add(picture.IsOk() ? picture : wxBitmap(pictureSize, pictureSize));
        return list;
    }

    wxButton* pageButton(wxWindow * page, wxSizer * row, int id, const wxString& label,
                         const wxString& tip) {
        auto* button = new wxButton(page, id, label);
        button->SetToolTip(tip);
        row->Add(button, 0, wxALL, 2);
        return button;
    }

} // namespace

// Reads the store's lists once and creates the controls before built_ turns true at the end. tree_
// and changePermissions_ stay null without access mode, so code using them must be guarded by
// accessMode_ or a valid tree item.
UserManagerDialog::UserManagerDialog(UserManagerDataProvider& store,
                                     UserManagerDataProvider* authProvider, bool accessMode,
                                     wxWindow* parent, const wxString& title, const wxPoint& pos)
    : DialogBase(parent, wxID_ANY, title, pos, wxDefaultSize, frameStyle)
    , store_(store)
    , authProvider_(authProvider)
    , accessMode_(accessMode)
    , commands_(store) {
    // The information text comes first, before every other control.
    info_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);

    wxStaticBoxSizer* objectsBox = nullptr;
    if (accessMode_) {
        objectsBox = new wxStaticBoxSizer(wxVERTICAL, this, _("&Objects"));
        objectsBox->SetMinSize(wxSize(100, 150));
        tree_ =
            new wxTreeCtrl(this, objectTreeId, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS);
        buildObjectTree();
        objectsBox->Add(tree_, 1, wxEXPAND, 0);
    }

    auto* rowsBox = new wxStaticBoxSizer(wxVERTICAL, this, _("&Users/Groups"));
    rowsBox->SetMinSize(wxSize(100, accessMode_ ? 150 : 250));
    auto* book = new wxNotebook(this, notebookId, wxDefaultPosition, wxSize(248, 250));
    const wxBitmap userPicture = maskedPicture("user_16.png");
    const wxBitmap usersPicture = maskedPicture("users_16.png");
    // The image indexes passed to AddPage below follow this order: 0 for users, 1 for groups. The
    // notebook owns the list from here on.
    book->AssignImageList(pictureList({userPicture, usersPicture}));

    logins_ = store_.loginList();
    groupNames_ = store_.groupList();
    PageControls users;
    wxPanel* usersPage = buildPage(book,
                                   {usersListId, addUserId, modifyUserId, removeUserId,
                                    _("Add user"), _("Modify user"), _("Remove user")},
                                   logins_, userPicture, users);
    users_ = users.list;
    addUser_ = users.add;
    modifyUser_ = users.modify;
    removeUser_ = users.remove;
    PageControls groups;
    wxPanel* groupsPage = buildPage(book,
                                    {groupsListId, addGroupId, modifyGroupId, removeGroupId,
                                     _("Add group"), _("Modify group"), _("Remove group")},
                                    groupNames_, usersPicture, groups);
    groups_ = groups.list;
    addGroup_ = groups.add;
    modifyGroup_ = groups.modify;
    removeGroup_ = groups.remove;
    // page() tells users and groups apart by these page indexes, so the order must not change. A
    // page change raised by these calls reaches onPageChanged while built_ is still false.
    book->AddPage(usersPage, wxString(), true, 0);
    book->AddPage(groupsPage, wxString(), false, 1);
    platform::setPageCaption(*book, 0, _("U&sers"));
    platform::setPageCaption(*book, 1, _("&Groups"));
    // At least as large as its tabs and pages ask for, so neither is cut.
    wxSize bookSize = book->GetBestSize();
    // IncTo takes the larger value for width and height separately: a best size of 300 by 200
    // against a current 248 by 250 gives 300 by 250.
    bookSize.IncTo(book->GetSize());
    book->SetMinSize(bookSize);
    rowsBox->Add(book, 1, wxEXPAND, 0);

    auto* bottomRow = new wxBoxSizer(wxHORIZONTAL);
    if (accessMode_) {
        changePermissions_ = new wxButton(this, changePermissionsId, _("Change &Permissions"));
        changePermissions_->SetToolTip(_("Change permissions"));
        bottomRow->Add(changePermissions_, 1, wxEXPAND, 0);
        changePermissions_->Disable();
    }
    close_ = new wxButton(this, closeId, _("Close"));
    close_->SetToolTip(_("Exit dialog"));
    bottomRow->Add(close_, 1, wxEXPAND, 0);

    auto* infoBox = new wxStaticBoxSizer(wxVERTICAL, this, _("&Info"));
    infoBox->Add(info_, 1, wxEXPAND | wxALL, 2);

    rowsBox->Add(bottomRow, 0, wxEXPAND | wxALL, 2);
    // With the tree in the left half the information goes below the rows; without it, it fills the
    // right half.
    if (accessMode_)
        rowsBox->Add(infoBox, 1, wxEXPAND, 0);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    if (accessMode_) {
        top->Add(objectsBox, 2, wxEXPAND | wxALL, 2);
        top->Add(rowsBox, 2, wxEXPAND | wxALL, 2);
    } else {
        top->Add(rowsBox, 2, wxEXPAND | wxALL, 2);
        top->Add(infoBox, 2, wxEXPAND | wxALL, 2);
    }
    // Escape and the close box do what the Close button does.
    SetEscapeId(closeId);
    SetSizer(top);
    fitToContent();
    built_ = true;
}

UserManagerDialog::~UserManagerDialog() = default;

// Creates the page as a child of book but leaves adding it to the constructor. The window ids in
// spec decide which event handlers the controls reach, and the pointers come back through
// controls.
wxPanel* UserManagerDialog::buildPage(wxWindow* book, const PageSpec& spec,
                                      const wxArrayString& rows, const wxBitmap& picture,
                                      PageControls& controls) {
    auto* page = new wxPanel(book, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    controls.list = new wxListCtrl(page, spec.listId, wxDefaultPosition, wxDefaultSize,
                                   wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER);
    controls.list->AssignImageList(pictureList({picture}), wxIMAGE_LIST_SMALL);
    // One column without a heading: no empty header bar above the names.
    controls.list->InsertColumn(0, wxString());
    fillList(controls.list, rows);
    column->Add(controls.list, 1, wxEXPAND | wxALL, 2);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    controls.add = pageButton(page, buttons, spec.addId, _("A&dd"), spec.addTip);
    controls.modify = pageButton(page, buttons, spec.modifyId, _("&Modify"), spec.modifyTip);
    controls.remove = pageButton(page, buttons, spec.removeId, _("&Remove"), spec.removeTip);
    controls.modify->Disable();
    controls.remove->Disable();
    column->Add(buttons, 0, wxALL, 2);
    page->SetSizer(column);
    return page;
}

void UserManagerDialog::buildObjectTree() {
    // SetImageList leaves the pictures with their owner, whereas AssignImageList makes the tree
    // delete the list created here. Swapping the two would delete a list the tree does not own, or
    // leak the new one.
    if (ObjectPictureList* pictures = objectPictureList(store_))
        tree_->SetImageList(&pictures->images());
    else
        tree_->AssignImageList(pictureList({maskedPicture("history_16.png")}));
    const ObjectTreeItem root = objectTreeFor(store_);
    // The tree owns the ObjectItemData and deletes it with the item; objectNameOf reads the name
    // back.
    const wxTreeItemId rootId =
        tree_->AddRoot(root.text, root.image, root.image, new ObjectItemData(root.objectName));
    if (!store_.rootObject())
        return;
    addObjectChildren(rootId, root);
    tree_->Expand(rootId);
}

// Goes depth first: an item is appended before its children, which need its id as their parent. A
// node without children ends the recursion.
void UserManagerDialog::addObjectChildren(const wxTreeItemId& parent, const ObjectTreeItem& item) {
    for (const ObjectTreeItem& child : item.children) {
        const wxTreeItemId id = tree_->AppendItem(parent, child.text, child.image, child.image,
                                                  new ObjectItemData(child.objectName));
        addObjectChildren(id, child);
    }
}

// Only inserts, so a filled list must be emptied first, as the refill methods do. Autosizing comes
// last because it measures the rows' text.
void UserManagerDialog::fillList(wxListCtrl* list, const wxArrayString& rows) {
    for (size_t i = 0; i < rows.GetCount(); ++i)
        list->InsertItem(static_cast<long>(i), rows[i], 0);
    list->SetColumnWidth(0, wxLIST_AUTOSIZE);
}

// Searching from -1 includes row 0. The result is -1 when nothing is selected, which callers must
// test before using it as an index.
int UserManagerDialog::firstSelected(const wxListCtrl* list) {
    return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// State 0 under the mask wxLIST_STATE_SELECTED switches off that one bit and leaves others, such
// as the focus, alone.
void UserManagerDialog::clearSelection(wxListCtrl* list) {
    for (long i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
}

// Rereads logins_ together with the rows, so that an index still picks the right login after an
// addition or removal. The selection goes with the old rows, so callers update the buttons
// afterwards.
void UserManagerDialog::refillUsers() {
    users_->DeleteAllItems();
    logins_ = store_.loginList();
    fillList(users_, logins_);
}

void UserManagerDialog::refillGroups() {
    groups_->DeleteAllItems();
    groupNames_ = store_.groupList();
    fillList(groups_, groupNames_);
}

void UserManagerDialog::updateUserButtons() {
    const RowButtons buttons = rowButtonsFor(users_->GetSelectedItemCount());
    modifyUser_->Enable(buttons.modify);
    removeUser_->Enable(buttons.remove);
}

void UserManagerDialog::updateGroupButtons() {
    const RowButtons buttons = rowButtonsFor(groups_->GetSelectedItemCount());
    modifyGroup_->Enable(buttons.modify);
    removeGroup_->Enable(buttons.remove);
}

AdministrationPage UserManagerDialog::page() const {
    return currentPage_ == 0 ? AdministrationPage::Users : AdministrationPage::Groups;
}

// Must choose by the same test as pageRows, since callers take a row from one and look it up in
// the other.
wxListCtrl* UserManagerDialog::pageList() const {
    return page() == AdministrationPage::Users ? users_ : groups_;
}

const wxArrayString& UserManagerDialog::pageRows() const {
    return page() == AdministrationPage::Users ? logins_ : groupNames_;
}

wxTreeItemId UserManagerDialog::selectedObject() const {
    // A single-selection tree: at most one item is selected.
    return tree_ ? tree_->GetSelection() : wxTreeItemId();
}

// Needs a valid item, so callers check IsOk first; that also covers a null tree_, for which
// selectedObject gives an invalid id. An item without ObjectItemData yields an empty name.
wxString UserManagerDialog::objectNameOf(const wxTreeItemId& item) const {
    const auto* data = dynamic_cast<const ObjectItemData*>(tree_->GetItemData(item));
    return data ? data->name() : wxString();
}

void UserManagerDialog::onUserSelected(wxListEvent& event) {
    rowSelected(users_, logins_, AdministrationPage::Users, static_cast<int>(event.GetIndex()),
                modifyUser_, removeUser_);
}

void UserManagerDialog::onGroupSelected(wxListEvent& event) {
    rowSelected(groups_, groupNames_, AdministrationPage::Groups,
                static_cast<int>(event.GetIndex()), modifyGroup_, removeGroup_);
}

// Shared by both lists and by onPageChanged, which passes row -1 to reset text and buttons after
// clearing the selection.
void UserManagerDialog::rowSelected(wxListCtrl* list, const wxArrayString& rows,
                                    AdministrationPage listPage, int row, wxButton* modify,
                                    wxButton* remove) {
    info_->Clear();
    // The row's own text appears when exactly one row is selected and no object is. With two
    // entries in rows, row 1 is shown, while -1 and 2 fail the range test.
    const int selected = list->GetSelectedItemCount();
    const RowButtons buttons = rowButtonsFor(selected);
    // With an object selected the access text below brings the row's text with it.
    if (selected == 1 && (!accessMode_ || !selectedObject().IsOk()) && row >= 0 &&
        static_cast<size_t>(row) < rows.GetCount())
        info_->AppendText(commands_.rowInfo(listPage, rows[row]));
    modify->Enable(buttons.modify);
    remove->Enable(buttons.remove);
    if (accessMode_)
        showAccessInfo();
}

void UserManagerDialog::onUserDeselected(wxListEvent&) {
    updateUserButtons();
}

void UserManagerDialog::onGroupDeselected(wxListEvent&) {
    updateGroupButtons();
}

void UserManagerDialog::onObjectSelected(wxTreeEvent&) {
    info_->Clear();
    showAccessInfo();
}

// Appends to info_ without clearing it, so callers clear it first. The opening test also guards
// tree_ and changePermissions_, which are null outside access mode. It looks at both lists,
// whereas text and button depend on the current page's row.
void UserManagerDialog::showAccessInfo() {
    if (!accessMode_ || (firstSelected(users_) < 0 && firstSelected(groups_) < 0))
        return;
    wxListCtrl* list = pageList();
    const int row = firstSelected(list);
    const wxTreeItemId item = selectedObject();
    bool enabled = false;
    if (list->GetSelectedItemCount() == 1 && item.IsOk() && row >= 0 &&
        static_cast<size_t>(row) < pageRows().GetCount()) {
        // The placeholder root names no object: no text, and nothing to change.
        const std::optional<wxString> text = commands_.accessInfo(
            page(), pageRows()[row], objectNameOf(item), tree_->GetItemText(item));
        if (text) {
            info_->AppendText(*text);
            enabled = true;
        }
    }
    changePermissions_->Enable(enabled);
}

// The index is stored even during construction, because page() depends on it, but the controls are
// left alone until built_ is set. Both selections are then dropped, so none lingers on the hidden
// page.
void UserManagerDialog::onPageChanged(wxBookCtrlEvent& event) {
    currentPage_ = event.GetSelection();
    if (!built_)
        return;
    clearSelection(users_);
    rowSelected(users_, logins_, AdministrationPage::Users, -1, modifyUser_, removeUser_);
    clearSelection(groups_);
    rowSelected(groups_, groupNames_, AdministrationPage::Groups, -1, modifyGroup_, removeGroup_);
}

// The empty login takes the place that onModifyUser fills with the selected one. The list is read
// again only after OK.
void UserManagerDialog::onAddUser(wxCommandEvent&) {
    info_->Clear();
    UserManagerUserDialog dialog(store_, authProvider_, wxString(), this, wxID_ANY, _("New user"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    refillUsers();
    updateUserButtons();
}

// The row test comes before logins_[row], as firstSelected may return -1. After OK the rows are
// kept and just the selection is dropped, so selecting the same row again asks for its text anew.
void UserManagerDialog::onModifyUser(wxCommandEvent&) {
    info_->Clear();
    const int row = firstSelected(users_);
    if (row < 0)
        return;
    UserManagerUserDialog dialog(store_, authProvider_, logins_[row], this, wxID_ANY,
                                 _("Modify user"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    clearSelection(users_);
    updateUserButtons();
}

// The row is tested first, so removeUser gets a login from the list. If it returns false the list
// is left alone; otherwise logins_ must be read again before another index is used.
void UserManagerDialog::onRemoveUser(wxCommandEvent&) {
    info_->Clear();
    const int row = firstSelected(users_);
    if (row < 0 || !commands_.removeUser(logins_[row]))
        return;
    refillUsers();
    updateUserButtons();
}

void UserManagerDialog::onAddGroup(wxCommandEvent&) {
    info_->Clear();
    UserManagerGroupDialog dialog(store_, wxString(), this, wxID_ANY, _("New group"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    refillGroups();
    updateGroupButtons();
}

void UserManagerDialog::onModifyGroup(wxCommandEvent&) {
    info_->Clear();
    const int row = firstSelected(groups_);
    if (row < 0)
        return;
    UserManagerGroupDialog dialog(store_, groupNames_[row], this, wxID_ANY, _("Modify group"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    clearSelection(groups_);
    updateGroupButtons();
}

// The name is looked up before refillGroups replaces groupNames_, while the index still refers to
// the row on screen.
void UserManagerDialog::onRemoveGroup(wxCommandEvent&) {
    info_->Clear();
    const int row = firstSelected(groups_);
    if (row < 0 || !commands_.removeGroup(groupNames_[row]))
        return;
    refillGroups();
    updateGroupButtons();
}

// Checks row and object itself instead of relying on the button's state; commands_ then decides
// whether that pair can be changed.
void UserManagerDialog::onChangePermissions(wxCommandEvent&) {
    info_->Clear();
    const int row = firstSelected(pageList());
    const wxTreeItemId item = selectedObject();
    // No row, no object or the placeholder root: nothing to change.
    if (row < 0 || !item.IsOk())
        return;
    const wxString name = pageRows()[row];
    const wxString objectName = objectNameOf(item);
    if (!commands_.permissionChangeable(page(), name, objectName))
        return;
    // The dialog starts from the value assigned now, and commands_ changes it only after OK. info_
    // stays empty until the next selection.
    UserManagerPermissionDialog dialog(commands_.assignedValue(page(), name, objectName), this,
                                       wxID_ANY, _("Permission change"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    commands_.changePermission(page(), name, objectName, dialog.permission());
}

void UserManagerDialog::onClose(wxCommandEvent&) {
    // Ends the run with Cancel, never with another button's id.
    EndDialog(wxID_CANCEL);
}

// Returns once the dialog is closed. The result of ShowModal is not needed, because the actions
// have already been carried out. store and a non-null authProvider must live until then, as the
// dialog does not own them.
void runUserManagerDialog(wxWindow* parent, UserManagerDataProvider& store,
                          UserManagerDataProvider* authProvider, bool accessMode,
                          const wxString& title) {
    UserManagerDialog dialog(store, authProvider, accessMode, parent, title, wxDefaultPosition);
    dialog.ShowModal();
}

} // namespace tavelon::ui
