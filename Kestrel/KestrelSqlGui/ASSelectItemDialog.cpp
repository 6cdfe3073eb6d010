#include "ASSelectItemDialog.h"

#include "Kestrel/KestrelSqlGui/SelectItemFormUnit.h"
#include "platform/wx/owner_window.h"

#include <wx/toplevel.h>

namespace tavelon::kestrel {

TASSelectItemDialog::TASSelectItemDialog(TComponent* owner)
    : TASDialog(owner) {}

bool TASSelectItemDialog::Execute() {
    TSelectItemForm form(parent_ ? wxGetTopLevelParent(parent_) : platform::dialogOwnerWindow());
    if (!caption_.empty())
        form.SetTitle(wxString::FromUTF8(caption_));
    for (int i = 0; i < items_.Count(); ++i)
        form.List->InsertItem(i, wxString::FromUTF8(items_[i]));
    form.setMaxLength(maxLength_);
    form.Edit->Show(notExisting_);
    form.EditLabel->Show(notExisting_);
    if (!prompt_.empty())
        form.setPrompt(wxString::FromUTF8(prompt_));
    // A name is typed at once: the focus starts in the edit line when there is one, which comes
    // first in the keys' order too.
    if (notExisting_) {
        form.EditPanel->MoveBeforeInTabOrder(form.Panel1);
        form.setInitialFocus(form.Edit);
    }

    for (;;) {
        if (form.ShowModal() != wxID_OK)
            return false;
        const std::string text = form.Edit->GetValue().utf8_string();
        // Nothing chosen: ask again, without a word.
        if (text.empty())
            continue;
        selected_ = text;
        return true;
    }
}

} // namespace tavelon::kestrel
