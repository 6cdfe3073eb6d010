// The table editor's access rights: its protected tools follow the logged-in user's rights,
// failing closed, are disabled at a logout and checked again when clicked.
#include "ui/core/table_definition.h"
#include "ui/grids/db_editor.h"
#include "ui/grids/db_editor_dialog.h"
#include "ui/grids/db_editor_rights.h"
#include "ui/grids/sql_producer.h"
#include "ui/users/user_manager.h"
#include "ui/widgets/tool_bar.h"

#include <wx/toolbar.h>

namespace tavelon::ui {

// Pushed in front of the editor's own handlers: a click (or a tool's key) on a function the
// user may not use stops here, whatever state the tool is in. It also disables the protected
// tools at a logout.
class DbEditorDialog::Access : public wxEvtHandler {
public:
    Access(DbEditorDialog& editor, const wxString& name)
        : editor_(editor)
        , name_(name)
        , manager_(UserManager::get()) {
        editor_.PushEventHandler(this);
        Bind(wxEVT_MENU, &Access::onCommand, this);
        if (manager_) {
            manager_->userLoggedIn.connect(&editor_, &DbEditorDialog::userLoggedIn);
            manager_->beforeLogout.connect(this, &Access::loggingOut);
        }
    }
    ~Access() override {
        // Only its own destruction takes the role from the global manager: another one there
        // means this one is gone, and its signals with it.
        if (manager_ && UserManager::get() == manager_) {
            manager_->userLoggedIn.disconnect(&editor_, &DbEditorDialog::userLoggedIn);
            manager_->beforeLogout.disconnect(this, &Access::loggingOut);
        }
        editor_.RemoveEventHandler(this);
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    const wxString& name() const { return name_; }
    void setName(const wxString& name) { name_ = name; }

    // The suffix of the tool's object; "" for a tool that is not protected.
    wxString suffixOf(int id) const {
        for (const DbEditorProtectedTool& tool : dbEditorProtectedTools())
            if (tool.toolId == id)
                return tool.suffix;
        for (const CustomButton& button : editor_.customButtons_)
            if (button.id == id)
                return button.caption;
        return wxString();
    }

private:
    void onCommand(wxCommandEvent& event) {
        if (editor_.toolAllowed(event.GetId()))
            event.Skip();
    }
    // The user is still logged in while the signal runs: the tools go off without asking.
    void loggingOut() {
        ToolBar* bar = editor_.toolBar_;
        if (!bar)
            return;
        for (const DbEditorProtectedTool& tool : dbEditorProtectedTools())
            if (bar->toolBar()->FindById(tool.toolId))
                bar->EnableButton(tool.toolId, false);
        for (const CustomButton& button : editor_.customButtons_)
            if (bar->toolBar()->FindById(button.id))
                bar->EnableButton(button.id, false);
    }

    DbEditorDialog& editor_;
    wxString name_;
    UserManager* manager_;
};

void DbEditorDialog::registerInUserManager(UserManager* manager, const wxString& objectName,
                                           unsigned flags, const TableDefinition& table) {
    if (manager)
        registerDbEditorObjects(*manager, objectName, flags, table.keyExists(),
                                table.historyTableDef() != nullptr);
}

void DbEditorDialog::setUserManagerObjectName(const wxString& name) {
    if (access_)
        access_->setName(name);
    else
        access_.create(*this, name);
}

wxString DbEditorDialog::userManagerObjectName() const {
    return access_ ? access_->name() : wxString();
}

bool DbEditorDialog::toolAllowed(int id) const {
    if (!access_ || access_->name().empty())
        return true;
    const wxString suffix = access_->suffixOf(id);
    if (suffix.empty())
        return true;
    return dbEditorRight(UserManager::get(), access_->name(), suffix);
}

void DbEditorDialog::applyAccessSettings() {
    if (!toolBar_ || userManagerObjectName().empty())
        return;
    wxToolBar* tools = toolBar_->toolBar();
    // Edit and Delete reach only rows of the table, whatever the rights.
    const bool records = unitsYieldTableRows(producer_->units(), tableDef_);
    for (const DbEditorProtectedTool& tool : protectedTools(
             functions_, tableDef_.keyExists(), tableDef_.historyTableDef() != nullptr)) {
        if (!tools->FindById(tool.toolId))
            continue;
        const bool ownRule = (tool.toolId != idEditTool && tool.toolId != idDeleteTool) || records;
        toolBar_->EnableButton(tool.toolId, ownRule && toolAllowed(tool.toolId));
    }
    for (const CustomButton& button : customButtons_)
        if (tools->FindById(button.id))
            toolBar_->EnableButton(button.id, toolAllowed(button.id));
}

void DbEditorDialog::userLoggedIn(const wxString&) {
    // A hidden editor gets its rights at its next open or execute.
    if (IsShown())
        applyAccessSettings();
}

} // namespace tavelon::ui
