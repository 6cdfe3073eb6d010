#pragma once

// The fields of the program's property form as a test reaches them: found by the caption the
// user reads, typed into character by character as the edit's own checks see typing, and the
// field that holds the focus.

#include "Kestrel/KestrelSqlGui/PropertiesDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/ipropertiesdialogwx.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace tavelon::test {

inline kestrel::IPropertiesDialogPanel& panelNamed(kestrel::TPropertiesDialogForm& form,
                                                   const std::string& name) {
    for (wxWindow* child : form.panelArea().GetChildren())
        if (auto* panel = dynamic_cast<kestrel::IPropertiesDialogPanel*>(child);
            panel && panel->caption() == name)
            return *panel;
    throw std::runtime_error("no field " + name);
}

// The text edit of a number, text or date field; null for a field of another kind.
inline wxTextCtrl* editOf(kestrel::TPropertiesDialogForm& form, const std::string& name) {
    kestrel::IPropertiesDialogPanel& panel = panelNamed(form, name);
    if (auto* number = dynamic_cast<kestrel::IPropertiesDialogNumberPanel*>(&panel))
        return &number->editor();
    if (auto* string = dynamic_cast<kestrel::IPropertiesDialogStringPanel*>(&panel))
        return &string->editor();
    if (auto* date = dynamic_cast<kestrel::IPropertiesDialogDatePanel*>(&panel))
        return date->textPart();
    return nullptr;
}

// Typed into the emptied field character by character: the edit's own checks see every one.
inline void typeInto(kestrel::TPropertiesDialogForm& form, const std::string& name,
                     const std::string& text) {
    wxTextCtrl* edit = editOf(form, name);
    ASSERT_NE(edit, nullptr) << name;
    edit->SetFocus();
    edit->SelectAll();
    edit->Clear();
    for (const wxUniChar c : wxString::FromUTF8(text))
        edit->WriteText(wxString(c));
}

// The field holding the focus; "" when none of the form's.
inline std::string focusedField(kestrel::TPropertiesDialogForm& form) {
    for (wxWindow* child : form.panelArea().GetChildren())
        if (auto* panel = dynamic_cast<kestrel::IPropertiesDialogPanel*>(child))
            for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
                if (focus == panel->control())
                    return panel->caption();
    return {};
}

// A purchase the form accepts: every required field and the rate of the linear method.
inline void fillValidPurchase(kestrel::TPropertiesDialogForm& form) {
    typeInto(form, "ID Przedmiotu", "501");
    panelNamed(form, "Kategoria").setValue("tavelon");
    typeInto(form, "Ozn Inwent", "ST-501");
    typeInto(form, "Nazwa", "Biurko");
    typeInto(form, "Wartosc Poczatkowa", "1200");
    typeInto(form, "Wartosc Pocz. Bil.", "1200");
    panelNamed(form, "Metoda Naliczania").setValue("liniowa");
    typeInto(form, "Stawka", "10");
}

} // namespace tavelon::test
