/*
 * Turns permission values into translated texts and back by walking one table, so the list
 * offered, the text shown and the value read stay in step.
 */
#include "ui/users/permission_choice.h"

#include <wx/intl.h>

namespace tavelon::ui {

namespace {

struct Choice {
    const char* text;
    PermissionValue value;
};

// wxTRANSLATE only marks the texts for the catalogue; wxGetTranslation looks them up at each call,
// in the language then set.
const Choice choices[] = {
    {wxTRANSLATE("Allow"), pvAllow},
    {wxTRANSLATE("Deny"), pvDeny},
    {wxTRANSLATE("Neutral"), pvNeutral},
};

} // namespace

wxArrayString permissionChoices() {
    wxArrayString texts;
    for (const Choice& choice : choices)
        texts.Add(wxGetTranslation(choice.text));
    return texts;
}

wxString permissionChoiceText(int value) {
    for (const Choice& choice : choices)
        if (choice.value == value)
            return wxGetTranslation(choice.text);
    return wxString();
}

PermissionValue permissionForChoice(const wxString& text) {
    PermissionValue value = pvNeutral;
    for (const Choice& choice : choices)
        if (text == wxGetTranslation(choice.text))
            value = choice.value;
    return value;
}

} // namespace tavelon::ui
