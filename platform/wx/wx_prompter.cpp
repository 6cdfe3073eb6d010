#include "wx_prompter.h"

#include "platform/window_size.h"
#include "platform/wx/font_choice.h"
#include "platform/wx/owner_window.h"
#include "platform/wx/scroll_bars.h"
#include "platform/wx/window_fit.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/fontdlg.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
// The generic box needs the base declared first.
#include <wx/msgdlg.h>

#include <wx/generic/msgdlgg.h>
#include <wx/log.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>

namespace tavelon::platform {

namespace {

long iconStyle(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return wxICON_INFORMATION;
    case MessageKind::Warning:
        return wxICON_WARNING;
    case MessageKind::Error:
    case MessageKind::Fatal:
        return wxICON_ERROR;
    case MessageKind::Question:
        return wxICON_QUESTION;
    }
    return 0;
}

// The box has at most three buttons in the yes, no and cancel places (or ok and cancel);
// the other buttons are put in those places under their own labels.
struct Layout {
    long style = 0;
    Answer onYes = Answer::Yes;
    Answer onNo = Answer::No;
    Answer onCancel = Answer::Cancel;
    Answer onOk = Answer::Ok;
    wxString yes = wxString::FromUTF8("Tak");
    wxString no = wxString::FromUTF8("Nie");
    wxString cancel = wxString::FromUTF8("Anuluj");
    wxString ok = wxString::FromUTF8("OK");
};

Layout layoutFor(unsigned buttons) {
    Layout l;
    if (buttons & ButtonAbort) {
        // Abort, retry, ignore.
        l.style = wxYES_NO | wxCANCEL;
        l.onYes = Answer::Abort;
        l.yes = wxString::FromUTF8("Przerwij");
        l.onNo = Answer::Retry;
        l.no = wxString::FromUTF8("Ponów");
        l.onCancel = Answer::Ignore;
        l.cancel = wxString::FromUTF8("Ignoruj");
        return l;
    }
    if (buttons & ButtonRetry) {
        // Retry, cancel.
        l.style = wxYES_NO;
        l.onYes = Answer::Retry;
        l.yes = wxString::FromUTF8("Ponów");
        l.onNo = Answer::Cancel;
        l.no = wxString::FromUTF8("Anuluj");
        return l;
    }
    if (buttons & (ButtonYes | ButtonNo)) {
        l.style = wxYES_NO | ((buttons & ButtonCancel) ? wxCANCEL : 0);
        return l;
    }
    l.style = wxOK | ((buttons & ButtonCancel) ? wxCANCEL : 0);
    return l;
}

// A run without a space longer than this is wrapped at any character: wrapped by words, a few
// thousand such characters held the box for seconds before it opened.
constexpr std::size_t kLongestWordWrapped = 200;

// What the box puts around its text: the icon and margins beside it, the buttons below.
constexpr Extent kBoxFrame{150, 120};

// A box for a text too large for the screen: the headline above (none when the headline
// itself is too wide), the rest in a read-only area of the given room that wraps its lines and
// scrolls. Its message is still the whole text, for whatever reads the box.
class ScrolledTextBox : public wxGenericMessageDialog {
public:
    ScrolledTextBox(wxWindow* parent, const wxString& headline, const wxString& details,
                    const wxString& whole, const wxString& caption, long style, const wxSize& room)
        : wxGenericMessageDialog(parent, headline, caption, style)
        , details_(details)
        , whole_(whole)
        , room_(room) {}

protected:
    void AddMessageDialogDetails(wxSizer* sizer) override {
        const long wrap =
            hasUnbrokenRun(details_.utf8_string(), kLongestWordWrapped) ? wxTE_CHARWRAP : 0;
        auto* area = new wxTextCtrl(this, wxID_ANY, details_, wxDefaultPosition, room_,
                                    wxTE_MULTILINE | wxTE_READONLY | wrap);
        area->SetMinSize(room_);
        keepScrollBarsShown(*area);
        // Opened at its first line.
        area->SetInsertionPoint(0);
        sizer->Add(area, wxSizerFlags(1).Expand().Border(wxALL));
    }

    // The generic box calls the modal hooks before it makes its controls, so they would read
    // the headline alone: the box is made here from the headline, and the whole text is its
    // message before the dialog's own ShowModal calls the hooks.
    int ShowModal() override {
        if (!made_) {
            made_ = true;
            DoCreateMsgdialog();
        }
        SetMessage(whole_);
        return wxDialog::ShowModal();
    }

private:
    wxString details_;
    wxString whole_;
    wxSize room_;
    bool made_ = false;
};

// The room the box's text takes on the owner's screen, in the box's font.
BoxTextRoom textRoom(wxWindow* owner, const wxString& text) {
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int display = owner ? wxDisplay::GetFromWindow(owner) : wxNOT_FOUND;
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    return boxTextRoom(extentOf(dc.GetMultiLineTextExtent(text)), kBoxFrame,
                       extentOf(area.GetSize()));
}

// The box for the text: the toolkit's own while it fits the screen, else one that scrolls.
std::unique_ptr<wxGenericMessageDialog> boxFor(wxWindow* owner, const std::string& text,
                                               const std::string& caption, long style) {
    const wxString whole = wxString::FromUTF8(text);
    const BoxTextRoom room = textRoom(owner, whole);
    if (!room.scrolls)
        return std::make_unique<wxGenericMessageDialog>(owner, whole, wxString::FromUTF8(caption),
                                                        style);
    HeadlineAndDetails parts = headlineAndDetails(text);
    wxString headline = wxString::FromUTF8(parts.headline);
    wxString details = wxString::FromUTF8(parts.details);
    if (textRoom(owner, headline).scrolls) {
        headline.clear();
        details = whole;
    }
    return std::make_unique<ScrolledTextBox>(owner, headline, details, whole,
                                             wxString::FromUTF8(caption), style,
                                             wxSize(room.room.width, room.room.height));
}

Answer run(MessageKind kind, const std::string& caption, const std::string& text, unsigned buttons,
           Answer defaultAnswer) {
    Layout l = layoutFor(buttons);
    long style = l.style | iconStyle(kind);
    if (defaultAnswer == l.onNo && (style & wxYES_NO))
        style |= wxNO_DEFAULT;
    else if (defaultAnswer == l.onCancel && (style & wxCANCEL))
        style |= wxCANCEL_DEFAULT;
    const std::unique_ptr<wxGenericMessageDialog> owned =
        boxFor(dialogOwnerWindow(), text, caption, style);
    wxGenericMessageDialog& box = *owned;
    if (style & wxYES_NO)
        box.SetYesNoCancelLabels(l.yes, l.no, l.cancel);
    else
        box.SetOKCancelLabels(l.ok, l.cancel);
    switch (box.ShowModal()) {
    case wxID_YES:
        return l.onYes;
    case wxID_NO:
        return l.onNo;
    case wxID_OK:
        return l.onOk;
    case wxID_CANCEL:
        return (style & wxCANCEL) ? l.onCancel : defaultAnswer;
    default:
        return defaultAnswer;
    }
}

// Through the toolkit's log, which the program writes into its debug log.
void logLine(const std::string& line) {
    wxLogGeneric(wxLOG_Debug, "%s", wxString::FromUTF8(line));
}

// An input box's OK and Cancel under the same labels as a message box's, laid out again for
// them.
void polishButtons(wxDialog& box) {
    if (auto* ok = dynamic_cast<wxButton*>(box.FindWindow(wxID_OK)))
        ok->SetLabel(wxString::FromUTF8("OK"));
    if (auto* cancel = dynamic_cast<wxButton*>(box.FindWindow(wxID_CANCEL)))
        cancel->SetLabel(wxString::FromUTF8("Anuluj"));
    if (wxSizer* sizer = box.GetSizer())
        sizer->SetSizeHints(&box);
    box.Centre(wxBOTH);
}

// The toolkit's choice of one entry, its list as tall as six entries: at the three rows the
// toolkit gives a short list, GTK has no room to lay out the list's scroll bar.
class ChoiceBox : public wxSingleChoiceDialog {
public:
    ChoiceBox(wxWindow* parent, const wxString& prompt, const wxString& caption,
              const wxArrayString& choices)
        : wxSingleChoiceDialog(parent, prompt, caption, choices) {
        constexpr int kRows = 6;
        // The toolkit makes a list box 3 to 10 rows tall for its entries.
        const int shownRows = std::clamp(static_cast<int>(choices.size()), 3, 10);
        const wxSize best = m_listbox->GetBestSize();
        const int row = best.y / shownRows;
        m_listbox->SetMinSize(wxSize(-1, std::max(best.y, row * kRows)));
    }
};

} // namespace

void WxPrompter::message(MessageKind kind, const std::string& caption, const std::string& text) {
    logLine(messageLogLine(kind, caption, text));
    run(kind, caption, text, ButtonOk, Answer::Ok);
}

Answer WxPrompter::question(MessageKind kind, const std::string& caption, const std::string& text,
                            unsigned buttons, Answer defaultAnswer) {
    logLine(messageLogLine(kind, caption, text));
    const Answer answer = run(kind, caption, text, buttons, defaultAnswer);
    logLine(answerLogLine(answer));
    return answer;
}

std::optional<std::string> WxPrompter::askText(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& initial) {
    logLine(textBoxLogLine(caption, prompt));
    wxTextEntryDialog box(dialogOwnerWindow(), wxString::FromUTF8(prompt),
                          wxString::FromUTF8(caption), wxString::FromUTF8(initial));
    polishButtons(box);
    std::optional<std::string> answer;
    if (box.ShowModal() == wxID_OK)
        answer = box.GetValue().utf8_string();
    logLine(textAnswerLogLine(answer));
    return answer;
}

std::optional<std::size_t> WxPrompter::askChoice(const std::string& caption,
                                                 const std::string& prompt,
                                                 const std::vector<std::string>& choices,
                                                 std::optional<std::size_t> initial) {
    logLine(choiceBoxLogLine(caption, prompt, choices.size()));
    wxArrayString entries;
    for (const std::string& choice : choices)
        entries.Add(wxString::FromUTF8(choice));
    ChoiceBox box(dialogOwnerWindow(), wxString::FromUTF8(prompt), wxString::FromUTF8(caption),
                  entries);
    if (initial && *initial < choices.size())
        box.SetSelection(static_cast<int>(*initial));
    polishButtons(box);
    std::optional<std::size_t> answer;
    if (box.ShowModal() == wxID_OK && box.GetSelection() >= 0 &&
        static_cast<std::size_t>(box.GetSelection()) < choices.size())
        answer = static_cast<std::size_t>(box.GetSelection());
    logLine(choiceAnswerLogLine(choices, answer));
    return answer;
}

std::optional<FontChoice> WxPrompter::askFont(const std::string& caption,
                                              const FontChoice& current) {
    logLine(fontBoxLogLine(caption, current));
    wxFontData data;
    data.SetInitialFont(fontOf(current));
    wxFontDialog box(dialogOwnerWindow(), data);
    box.SetTitle(wxString::FromUTF8(caption));
    std::optional<FontChoice> answer;
    if (box.ShowModal() == wxID_OK) {
        const wxFont font = box.GetFontData().GetChosenFont();
        if (font.IsOk())
            answer = fontChoiceOf(font);
    }
    logLine(fontAnswerLogLine(answer));
    return answer;
}

} // namespace tavelon::platform
