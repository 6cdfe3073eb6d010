#pragma once

// A dialog component that lets the user pick one entry of a list or type a new one (when
// NotExisting allows it); the choice always travels through the form's edit line.

#include "Kestrel/KestrelBase/ASDialog.h"
#include "Kestrel/KestrelBase/tstrings.h"

#include <string>

class wxWindow;

namespace tavelon::kestrel {

class TASSelectItemDialog : public TASDialog {
public:
    explicit TASSelectItemDialog(TComponent* owner);

    // The window title; "" keeps the form's own ("Wybierz Element").
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }

    // The edit line's label; "" keeps the form's own ("Nazwa:").
    const std::string& Prompt() const { return prompt_; }
    void SetPrompt(const std::string& prompt) { prompt_ = prompt; }

    TStringList& Items() { return items_; }
    const TStringList& Items() const { return items_; }
    void SetItems(const TStringList& items) { items_ = items; }

    // The result of the last successful Execute.
    const std::string& Selected() const { return selected_; }

    // Whether the user may type a text that is not in the list (the edit line is shown).
    bool NotExisting() const { return notExisting_; }
    void SetNotExisting(bool allowed) { notExisting_ = allowed; }

    // The most characters the edit line takes at the next Execute; 0: no limit.
    void setMaxLength(int length) { maxLength_ = length; }
    int maxLength() const { return maxLength_; }

    // The window the form belongs over (the one whose button opened it); null: the window
    // that has the keyboard.
    void setParentWindow(wxWindow* window) { parent_ = window; }

    // Shows the form until the user cancels or confirms a text that is not empty (an empty one
    // shows the form again). True with Selected set, or false with Selected unchanged.
    bool Execute();

private:
    std::string caption_;
    std::string prompt_;
    TStringList items_;
    std::string selected_;
    bool notExisting_ = true;
    int maxLength_ = 0;
    wxWindow* parent_ = nullptr;
};

} // namespace tavelon::kestrel
