// Answers the modal boxes of the toolkit in a test host that knows nothing of the toolkit: the
// host loads this library by path and calls tavelon_test_answer_boxes before it starts the
// dialog library. Every box is written to standard error as "box: <caption>: <text> -> <answer>"
// and answered from the script (ok, cancel, yes, no, in order); once the script has run out, a
// box with an OK button is answered OK and any other cancelled.

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <deque>
#include <sstream>
#include <string>

namespace {

class BoxAnswerer : public wxModalDialogHook {
public:
    void script(const std::string& answers) {
        std::istringstream words(answers);
        for (std::string word; std::getline(words, word, ',');)
            if (!word.empty())
                answers_.push_back(word);
    }

protected:
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        const long style = box ? box->GetMessageDialogStyle() : 0;
        std::string answer = (style & wxOK) ? "ok" : "cancel";
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        const wxString caption = box ? box->GetCaption() : dialog->GetTitle();
        const wxString text = box ? box->GetMessage() : wxString();
        std::fprintf(stderr, "box: %s: %s -> %s\n", caption.utf8_str().data(),
                     text.utf8_str().data(), answer.c_str());
        std::fflush(stderr);
        if (answer == "yes")
            return wxID_YES;
        if (answer == "no")
            return wxID_NO;
        if (answer == "ok")
            return wxID_OK;
        return wxID_CANCEL;
    }

private:
    std::deque<std::string> answers_;
};

BoxAnswerer& answerer() {
    static BoxAnswerer hook;
    return hook;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
tavelon_test_answer_boxes(const char* answers) {
    static bool registered = false;
    answerer().script(answers ? answers : "");
    if (!registered)
        answerer().Register();
    registered = true;
}
