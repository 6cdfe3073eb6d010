#pragma once

// A shown window's key letters as a user reaches them with Alt: every button, bar button and
// notebook tab a letter of its own, no letter leading to two places (labels, check boxes and the
// buttons Enter and Escape press share none either).

#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "platform/mnemonic.h"
#include "platform/wx/page_letters.h"
#include "tavelon/test/window_controls.h"

#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>

#include <string>
#include <vector>

namespace tavelon::test {

inline std::vector<std::string> keyLetterFaults(wxTopLevelWindow& window) {
    std::vector<std::string> keyed;
    std::vector<std::string> others;
    auto* dialog = dynamic_cast<wxDialog*>(&window);
    for (wxAnyButton* button : controlsOf<wxAnyButton>(&window)) {
        // A bar button draws its caption on a face of its own: counted once, as the bar's.
        if (!button->IsShownOnScreen() || button->GetLabel().empty() ||
            dynamic_cast<tavelon::kestrel::TASToolbarButton*>(button->GetParent()))
            continue;
        const int id = button->GetId();
        const bool enterOrEscape =
            id == wxID_OK || id == wxID_CANCEL || id == wxID_CLOSE ||
            (dialog && (id == dialog->GetAffirmativeId() || id == dialog->GetEscapeId()));
        (enterOrEscape ? others : keyed).push_back(button->GetLabel().utf8_string());
    }
    for (auto* button : controlsOf<tavelon::kestrel::TASToolbarButton>(&window))
        if (button->IsShownOnScreen() && !button->Caption().empty())
            keyed.push_back(button->Caption());
    for (wxToolBar* bar : controlsOf<wxToolBar>(&window)) {
        if (!bar->IsShownOnScreen())
            continue;
        for (std::size_t i = 0; i < bar->GetToolsCount(); ++i)
            if (const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
                tool && tool->IsButton() && !tool->GetLabel().empty())
                keyed.push_back(tool->GetLabel().utf8_string());
    }
    for (wxNotebook* book : controlsOf<wxNotebook>(&window))
        if (book->IsShownOnScreen())
            for (std::size_t page = 0; page < book->GetPageCount(); ++page)
                keyed.push_back(platform::pageCaption(*book, page).utf8_string());
    for (wxStaticText* label : controlsOf<wxStaticText>(&window))
        if (label->IsShownOnScreen())
            others.push_back(label->GetLabel().utf8_string());
    for (wxCheckBox* box : controlsOf<wxCheckBox>(&window))
        if (box->IsShownOnScreen())
            others.push_back(box->GetLabel().utf8_string());
    for (wxRadioButton* button : controlsOf<wxRadioButton>(&window))
        if (button->IsShownOnScreen())
            others.push_back(button->GetLabel().utf8_string());
    return platform::mnemonicFaults(keyed, others);
}

} // namespace tavelon::test
