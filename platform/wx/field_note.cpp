/*
 * Both calls climb from the field through its parents at the moment they are asked, so no link
 * between a field and its form is stored.
 */
#include "platform/wx/field_note.h"

#include <wx/utils.h>
#include <wx/window.h>

namespace tavelon::platform {

namespace {

FieldForm* formOf(const wxWindow& field) {
    for (wxWindow* parent = field.GetParent(); parent; parent = parent->GetParent())
        if (auto* form = dynamic_cast<FieldForm*>(parent))
            return form;
    return nullptr;
}

} // namespace

void noteOnField(wxWindow& field, const std::string& note) {
    wxBell();
    if (FieldForm* form = formOf(field))
        form->noteField(field, note);
}

bool formCheckingValues(const wxWindow& field) {
    const FieldForm* form = formOf(field);
    // A field outside a form gets false.
    return form && form->checkingValues();
}

} // namespace tavelon::platform
