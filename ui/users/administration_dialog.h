#pragma once

#include "platform/wx/dialog_base.h"
#include "ui/users/administration.h"

#include <wx/arrstr.h>
#include <wx/treebase.h>

class wxBitmap;
class wxButton;
class wxListCtrl;
class wxListEvent;
class wxPanel;
class wxBookCtrlEvent;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

namespace tavelon::ui {

class UserManagerDataProvider;

// The tree item's object name.
class ObjectItemData : public wxTreeItemData {
public:
    explicit ObjectItemData(const wxString& name)
        : name_(name) {}
    const wxString& name() const { return name_; }

private:
    wxString name_;
};

// The administration dialog of users and groups; in access-manager mode also of the protected
// objects and the permissions on them. It works on the store directly; the decisions are
// UserManagerDialogCommands'.
class UserManagerDialog : public platform::DialogBase {
public:
    enum {
        closeId = 6000,
        objectTreeId = 6001,
        addUserId = 6002,
        removeUserId = 6003,
        modifyUserId = 6004,
        usersListId = 6005,
        addGroupId = 6006,
        removeGroupId = 6007,
        modifyGroupId = 6008,
        groupsListId = 6009,
        changePermissionsId = 6010,
        notebookId = 6011,
    };

    UserManagerDialog(UserManagerDataProvider& store, UserManagerDataProvider* authProvider,
                      bool accessMode, wxWindow* parent, const wxString& title,
                      const wxPoint& pos = wxDefaultPosition);
    ~UserManagerDialog() override;

private:
    void buildObjectTree();
    void addObjectChildren(const wxTreeItemId& parent, const ObjectTreeItem& item);
    struct PageSpec {
        int listId;
        int addId;
        int modifyId;
        int removeId;
        wxString addTip;
        wxString modifyTip;
        wxString removeTip;
    };
    struct PageControls {
        wxListCtrl* list = nullptr;
        wxButton* add = nullptr;
        wxButton* modify = nullptr;
        wxButton* remove = nullptr;
    };
    // A page of the notebook: its list with one picture and its three buttons.
    wxPanel* buildPage(wxWindow* book, const PageSpec& spec, const wxArrayString& rows,
                       const wxBitmap& picture, PageControls& controls);

    static void fillList(wxListCtrl* list, const wxArrayString& rows);
    static int firstSelected(const wxListCtrl* list);
    static void clearSelection(wxListCtrl* list);
    void refillUsers();
    void refillGroups();
    void updateUserButtons();
    void updateGroupButtons();
    AdministrationPage page() const;
    wxListCtrl* pageList() const;
    const wxArrayString& pageRows() const;
    // The one selected tree item, or an invalid id when none or several are selected.
    wxTreeItemId selectedObject() const;
    wxString objectNameOf(const wxTreeItemId& item) const;

    void onUserSelected(wxListEvent& event);
    void onUserDeselected(wxListEvent& event);
    void onGroupSelected(wxListEvent& event);
    void onGroupDeselected(wxListEvent& event);
    void rowSelected(wxListCtrl* list, const wxArrayString& rows, AdministrationPage listPage,
                     int row, wxButton* modify, wxButton* remove);
    void onObjectSelected(wxTreeEvent& event);
    void onPageChanged(wxBookCtrlEvent& event);
    void showAccessInfo();

    void onAddUser(wxCommandEvent& event);
    void onModifyUser(wxCommandEvent& event);
    void onRemoveUser(wxCommandEvent& event);
    void onAddGroup(wxCommandEvent& event);
    void onModifyGroup(wxCommandEvent& event);
    void onRemoveGroup(wxCommandEvent& event);
    void onChangePermissions(wxCommandEvent& event);
    void onClose(wxCommandEvent& event);

    // Copies of the store's sorted lists as last read: row i shows entry i.
    wxArrayString logins_;
    wxArrayString groupNames_;
    wxButton* addUser_ = nullptr;
    wxButton* modifyUser_ = nullptr;
    wxButton* removeUser_ = nullptr;
    wxButton* changePermissions_ = nullptr;
    wxButton* close_ = nullptr;
    wxButton* addGroup_ = nullptr;
    wxButton* modifyGroup_ = nullptr;
    wxButton* removeGroup_ = nullptr;
    wxListCtrl* users_ = nullptr;
    wxListCtrl* groups_ = nullptr;
    wxTextCtrl* info_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    bool built_ = false;
    int currentPage_ = 0;
    UserManagerDataProvider& store_;
    UserManagerDataProvider* authProvider_;
    bool accessMode_;
    UserManagerDialogCommands commands_;

    wxDECLARE_EVENT_TABLE();
};

// The dialog as the user manager opens it: centred, modal, deleted afterwards.
void runUserManagerDialog(wxWindow* parent, UserManagerDataProvider& store,
                          UserManagerDataProvider* authProvider, bool accessMode,
                          const wxString& title);

} // namespace tavelon::ui
