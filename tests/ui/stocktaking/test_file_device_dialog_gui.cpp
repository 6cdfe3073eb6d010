// The exchange-file device with its real dialogs, answered by a modal hook in place of a user.
#include "ui/stocktaking/file_device_dialog.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <deque>
#include <memory>
#include <vector>

using namespace tavelon::ui;

namespace {

// Answers every modal dialog and records what each showed: a file dialog is always cancelled (the
// toolkit's dialog takes its path from the user alone), a question answered with the next button
// of the script.
class DialogScript : public wxModalDialogHook {
public:
    std::deque<int> answers;
    std::vector<wxString> shown; // "file <title> <style>" or "box <caption>: <text>"

protected:
    int Enter(wxDialog* dialog) override {
        int answer = wxID_CANCEL;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            shown.push_back(wxString::Format(
                "file %s %s%s%s", file->GetMessage(), file->HasFlag(wxFD_SAVE) ? "save" : "open",
                file->HasFlag(wxFD_OVERWRITE_PROMPT) ? " ask" : "",
                file->HasFlag(wxFD_FILE_MUST_EXIST) ? " existing" : ""));
            return wxID_CANCEL;
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            shown.push_back("box " + box->GetCaption() + ": " + box->GetMessage());
            return answer;
        }
        shown.push_back("other");
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class FileChooserDialogTest : public ::testing::Test {
protected:
    FileChooserDialogTest()
        : parent(new wxFrame(nullptr, wxID_ANY, "Komunikacja")) {
        script.Register();
    }
    ~FileChooserDialogTest() override {
        script.Unregister();
        parent->Destroy();
    }

    DialogScript script;
    wxFrame* parent;
};

TEST_F(FileChooserDialogTest, TheFileDialogsCarryTheirTitlesAndACancelGivesNoPath) {
    FileChooserDialog chooser(parent);
    EXPECT_TRUE(chooser.fileToSave(wxString::FromUTF8("Zapisz dane do pliku")).empty());
    EXPECT_TRUE(chooser.fileToOpen(wxString::FromUTF8("Pobierz dane z pliku")).empty());
    // The device asks before replacing, so the save dialog must not ask as well.
    EXPECT_EQ(script.shown, (std::vector<wxString>{"file Zapisz dane do pliku save",
                                                   "file Pobierz dane z pliku open existing"}));
}

TEST_F(FileChooserDialogTest, TheReplaceQuestionNamesTheFileAndTakesTheAnswer) {
    FileChooserDialog chooser(parent);
    script.answers = {wxID_NO, wxID_YES};
    EXPECT_FALSE(chooser.replaceExisting("/tmp/dane.txt"));
    EXPECT_TRUE(chooser.replaceExisting("/tmp/dane.txt"));
    const wxString question = wxString::FromUTF8(
        "box Zapisz dane do pliku: Plik \"/tmp/dane.txt\" już istnieje. Czy zastąpić go?");
    EXPECT_EQ(script.shown, (std::vector<wxString>{question, question}));
}

TEST_F(FileChooserDialogTest, TheDeviceCancelledInItsDialogOpensNothing) {
    const std::unique_ptr<MobileDevice> device = makeFileDevice(parent);
    EXPECT_FALSE(device->open(MobileDevice::sendDirection, ""));
    EXPECT_FALSE(device->open(MobileDevice::receiveDirection, ""));
    EXPECT_EQ(script.shown.size(), 2u);
}

} // namespace
