#pragma once

// The table editor's functions as protected objects of the user manager, without windows: what
// is registered for an editor, under which names, and what the logged-in user may use.

#include <wx/string.h>

#include <array>
#include <vector>

namespace tavelon::ui {

class UserManager;

// One function of the editor under access control; texts are catalogue keys.
struct DbEditorProtectedTool {
    int toolId;
    // Of the object's name: the editor's object name, "_" and this.
    const char* suffix;
    const char* caption;
    // 16 x 16, for the access manager's tree.
    const char* picture;
};

// Add, Delete, Edit, Filters, Export, History and Print, in the order they are registered and
// tested.
const std::array<DbEditorProtectedTool, 7>& dbEditorProtectedTools();

// The functions the mask and the table give an editor (those whose tools it has).
std::vector<DbEditorProtectedTool> protectedTools(unsigned functions, bool keyExists,
                                                  bool historyTable);

// The object of one function: the editor's object name, "_" and the suffix.
wxString protectedObjectName(const wxString& objectName, const wxString& suffix);

// Registers the editor's object under "Dialogs" and then the object of each of its functions
// under it. Registering a name again replaces that object.
void registerDbEditorObjects(UserManager& manager, const wxString& objectName, unsigned flags,
                             bool keyExists, bool historyTable);

// Whether the logged-in user may use the function. Fails closed: without a user manager or a
// user nobody may.
bool dbEditorRight(const UserManager* manager, const wxString& objectName, const wxString& suffix);

} // namespace tavelon::ui
