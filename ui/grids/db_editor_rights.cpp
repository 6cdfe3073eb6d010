/*
 * Ties the editor's tools to named objects of the user manager. One static table holds the tools;
 * planDbEditor narrows it to those an editor has, and registration walks that shorter list. The
 * rights check builds its name through protectedObjectName just as registration does, so both must
 * keep using it or a check would ask for a name that was never registered.
 */
#include "ui/grids/db_editor_rights.h"

#include "ui/grids/db_editor.h"
#include "ui/users/object_pictures.h"
#include "ui/users/user_manager.h"

#include <wx/intl.h>

namespace tavelon::ui {

const std::array<DbEditorProtectedTool, 7>& dbEditorProtectedTools() {
    // Built on the first call and shared by reference. The captions stay untranslated here;
    // registration translates them, so they follow the language in force then.
    static const std::array<DbEditorProtectedTool, 7> tools{{
        {idAddTool, "Add", "&Add", "add_16.png"},
        {idDeleteTool, "Delete", "&Delete", "del_16.png"},
        {idEditTool, "Edit", "&Edit", "edit_16.png"},
        {idFilterTool, "Filters", "&Filters", "filter_16.png"},
        {idExportTool, "Export", "E&xport / Import", "export_16.png"},
        {idHistoryTool, "History", "&History", "history_16.png"},
        {idPrintTool, "Print", "&Print", "print_16.png"},
    }};
    return tools;
}

std::vector<DbEditorProtectedTool> protectedTools(unsigned functions, bool keyExists,
                                                  bool historyTable) {
    // The same rule that decides which tools the editor has.
    const DbEditorPlan plan = planDbEditor(functions, keyExists, historyTable);
    std::vector<DbEditorProtectedTool> result;
    for (const DbEditorProtectedTool& tool : dbEditorProtectedTools())
        if (plan.has(tool.toolId))
            result.push_back(tool);
    return result;
}

// "Orders" with the suffix "Add" gives "Orders_Add".
wxString protectedObjectName(const wxString& objectName, const wxString& suffix) {
    return objectName + "_" + suffix;
}

namespace {

// -1 stands for no picture when the provider has no picture store.
int objectPicture(UserManager& manager, const char* file) {
    ObjectPictures* pictures = manager.provider().pictures();
    return pictures ? pictures->addFile(file) : -1;
}

} // namespace

void registerDbEditorObjects(UserManager& manager, const wxString& objectName, unsigned flags,
                             bool keyExists, bool historyTable) {
    // The editor's toolAllowed lets every tool through when the name is empty, so there is nothing
    // to register.
    if (objectName.empty())
        return;
    manager.registerAccessManagerObject("Dialogs", objectName,
                                        objectPicture(manager, "table_16.png"), wxString());
    for (const DbEditorProtectedTool& tool : protectedTools(flags, keyExists, historyTable))
        manager.registerAccessManagerObject(
            objectName, protectedObjectName(objectName, tool.suffix),
            objectPicture(manager, tool.picture), wxGetTranslation(tool.caption));
}

// An empty user name counts as nobody logged in, and checkAccess is then not asked at all.
bool dbEditorRight(const UserManager* manager, const wxString& objectName, const wxString& suffix) {
    if (!manager || manager->userName().empty())
        return false;
    return manager->checkAccess(protectedObjectName(objectName, suffix));
}

} // namespace tavelon::ui
