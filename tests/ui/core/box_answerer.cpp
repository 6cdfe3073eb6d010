// Answers the modal boxes of the toolkit in a test host that knows nothing of the toolkit: the
// host loads this library by path and calls tavelon_test_answer_boxes before it starts the
// dialog library. Every box is written to standard error as "box: <caption>: <text> -> <answer>"
// and answered from the script (ok, cancel, yes, no, in order); once the script has run out, a
// box with an OK button is answered OK and any other cancelled.

#include "tavelon/test/modal_queue.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

class BoxAnswerer : public tavelon::test::ModalQueue {
public:
    void script(const std::string& answers) {
        std::istringstream words(answers);
        for (std::string word; std::getline(words, word, ',');)
            if (!word.empty())
                add([word](wxDialog* dialog) { return answer(dialog, word); });
    }

protected:
    int unexpected(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        const long style = box ? box->GetMessageDialogStyle() : 0;
        return answer(dialog, (style & wxOK) ? "ok" : "cancel");
    }

private:
    static int answer(wxDialog* dialog, const std::string& word) {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        const wxString caption = box ? box->GetCaption() : dialog->GetTitle();
        const wxString text = box ? box->GetMessage() : wxString();
        std::fprintf(stderr, "box: %s: %s -> %s\n", caption.utf8_str().data(),
                     text.utf8_str().data(), word.c_str());
        std::fflush(stderr);
        if (word == "yes")
            return wxID_YES;
        if (word == "no")
            return wxID_NO;
        if (word == "ok")
            return wxID_OK;
        return wxID_CANCEL;
    }
};

} // namespace

// The hook is in place from the first call on.
extern "C" __attribute__((visibility("default"))) void
tavelon_test_answer_boxes(const char* answers) {
    static BoxAnswerer answerer;
    answerer.script(answers ? answers : "");
}
