/*
 * Keeps an editable combo box to texts that begin one of its entries. A character key passes
 * through onChar, which records the text and selection before the key acts; the text event that
 * follows reaches onText, which completes the new text from items_ or puts the recorded state
 * back. quiet_ makes onText ignore changes the box makes to itself, so the public setters that
 * report do so themselves, through emitValueChanged.
 */
#include "RestrictedComboBox.h"

#include "Kestrel/KestrelSqlGui/restrictedinput.h"
#include "platform/wx/combo_tab_stop.h"

#include <wx/utils.h>

namespace tavelon::kestrel {

namespace {

// Sets a flag for its life.
class Quiet {
public:
    // The earlier value is kept and restored, so an inner guard ending does not lift the silence
    // of an outer one.
    explicit Quiet(bool& flag)
        : flag_(flag)
        , was_(flag) {
        flag_ = true;
    }
    ~Quiet() { flag_ = was_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace

TRestrictedComboBox::TRestrictedComboBox(wxWindow* parent, wxWindowID id)
    : wxComboBox(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                 wxCB_DROPDOWN) {
    Bind(wxEVT_CHAR, &TRestrictedComboBox::onChar, this);
    Bind(wxEVT_TEXT, &TRestrictedComboBox::onText, this);
    platform::takeArrowOutOfTabOrder(*this);
}

std::vector<std::string> TRestrictedComboBox::Items() const {
    return items_;
}

void TRestrictedComboBox::SetItems(const std::vector<std::string>& items) {
    Quiet quiet(quiet_);
    const wxString kept = GetValue();
    items_ = items;
    wxArrayString entries;
    for (const std::string& item : items)
        entries.Add(wxString::FromUTF8(item));
    Set(entries);
    // Replacing the entries may empty the text on some platforms.
    if (GetValue() != kept)
        ChangeValue(kept);
}

int TRestrictedComboBox::ItemIndex() const {
    return comboEntryIndex(items_, text());
}

void TRestrictedComboBox::SetItemIndex(int index) {
    {
        Quiet quiet(quiet_);
        if (index < 0 || index >= static_cast<int>(items_.size())) {
            SetSelection(wxNOT_FOUND);
            // Only a negative index empties the text here; one past the end, such as 3 with three
            // entries, just drops the list selection.
            if (index < 0)
                ChangeValue(wxString());
        } else {
            SetSelection(index);
            ChangeValue(wxString::FromUTF8(items_[index]));
        }
    }
    // Reported after the inner block, so listeners run with quiet_ back at its earlier value.
    emitValueChanged();
}

std::string TRestrictedComboBox::text() const {
    return GetValue().utf8_string();
}

void TRestrictedComboBox::SetText(const std::string& text) {
    {
        Quiet quiet(quiet_);
        SetSelection(wxNOT_FOUND);
        ChangeValue(wxString::FromUTF8(text));
    }
    emitValueChanged();
}

void TRestrictedComboBox::onChar(wxKeyEvent& event) {
    // Skipping lets the control insert the character afterwards, which is why the state saved
    // below is still the one before the edit.
    event.Skip();
    typed_ = true;
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    savedText_ = text();
    savedStart_ = from;
    // A selection from 2 to 5 is kept as start 2 and length 3, the form putText takes.
    savedLength_ = to - from;
}

void TRestrictedComboBox::putText(const std::string& text, long selectionStart,
                                  long selectionLength) {
    {
        Quiet quiet(quiet_);
        ChangeValue(wxString::FromUTF8(text));
        SetSelection(selectionStart, selectionStart + selectionLength);
    }
    // The toolkit moves the caret once more after the change event; put it back after that.
    CallAfter([this, text, selectionStart, selectionLength] {
        // By the time this runs the text may have been replaced again; the old caret position
        // would not fit it.
        if (this->text() == text)
            SetSelection(selectionStart, selectionStart + selectionLength);
    });
}

void TRestrictedComboBox::onText(wxCommandEvent& event) {
    if (quiet_)
        return;
    if (!typed_) {
        // Chosen from the list, or changed without a character key.
        event.Skip();
        emitValueChanged();
        return;
    }
    typed_ = false;
    const std::string now = text();
    const std::size_t caret = caretAfterEdit(savedText_, savedStart_, now);
    // Only the characters before the caret are matched, so a completed tail left over from the
    // previous keystroke does not count as typed.
    const std::string match = comboCompletion(items_, characterPrefix(now, caret));
    if (match.empty()) {
        // Refused: nobody hears of the change.
        wxBell();
        putText(savedText_, savedStart_, savedLength_);
        return;
    }
    event.Skip();
    putText(match, static_cast<long>(caret), 0);
    emitValueChanged();
}

void TRestrictedComboBox::emitValueChanged() {
    KESTREL_EMIT(valueChanged);
}

} // namespace tavelon::kestrel
