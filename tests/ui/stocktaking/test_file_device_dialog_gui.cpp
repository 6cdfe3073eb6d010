// The exchange-file device with its real dialogs, answered by a modal hook in place of a user.
#include "ui/stocktaking/file_device_dialog.h"

#include "tavelon/test/modal_hook.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <memory>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::ExpectedModals;

namespace {

// The step of the next window: records what it showed ("file <title> <style>" or "box <caption>:
// <text>"); a file dialog is always cancelled (the toolkit's dialog takes its path from the user
// alone), a question answered with the button given.
ExpectedModals::Step record(std::vector<wxString>& shown, int answer = wxID_CANCEL) {
    return [&shown, answer](wxDialog* dialog) {
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            shown.push_back(wxString::Format(
                "file %s %s%s%s", file->GetMessage(), file->HasFlag(wxFD_SAVE) ? "save" : "open",
                file->HasFlag(wxFD_OVERWRITE_PROMPT) ? " ask" : "",
                file->HasFlag(wxFD_FILE_MUST_EXIST) ? " existing" : ""));
            return static_cast<int>(wxID_CANCEL);
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            shown.push_back("box " + box->GetCaption() + ": " + box->GetMessage());
            return answer;
        }
        shown.push_back("other");
        return static_cast<int>(wxID_CANCEL);
    };
}

class FileChooserDialogTest : public ::testing::Test {
protected:
    FileChooserDialogTest()
        : parent(new wxFrame(nullptr, wxID_ANY, "Komunikacja")) {}
    ~FileChooserDialogTest() override { parent->Destroy(); }

    ExpectedModals modals;
    std::vector<wxString> shown;
    wxFrame* parent;
};

TEST_F(FileChooserDialogTest, TheFileDialogsCarryTheirTitlesAndACancelGivesNoPath) {
    FileChooserDialog chooser(parent);
    modals.add(record(shown));
    modals.add(record(shown));
    EXPECT_TRUE(chooser.fileToSave(wxString::FromUTF8("Zapisz dane do pliku")).empty());
    EXPECT_TRUE(chooser.fileToOpen(wxString::FromUTF8("Pobierz dane z pliku")).empty());
    // The device asks before replacing, so the save dialog must not ask as well.
    EXPECT_EQ(shown, (std::vector<wxString>{"file Zapisz dane do pliku save",
                                            "file Pobierz dane z pliku open existing"}));
}

TEST_F(FileChooserDialogTest, TheReplaceQuestionNamesTheFileAndTakesTheAnswer) {
    FileChooserDialog chooser(parent);
    modals.add(record(shown, wxID_NO));
    modals.add(record(shown, wxID_YES));
    EXPECT_FALSE(chooser.replaceExisting("/tmp/dane.txt"));
    EXPECT_TRUE(chooser.replaceExisting("/tmp/dane.txt"));
    const wxString question = wxString::FromUTF8(
        "box Zapisz dane do pliku: Plik \"/tmp/dane.txt\" już istnieje. Czy zastąpić go?");
    EXPECT_EQ(shown, (std::vector<wxString>{question, question}));
}

TEST_F(FileChooserDialogTest, TheDeviceCancelledInItsDialogOpensNothing) {
    const std::unique_ptr<MobileDevice> device = makeFileDevice(parent);
    modals.add(record(shown));
    modals.add(record(shown));
    EXPECT_FALSE(device->open(MobileDevice::sendDirection, ""));
    EXPECT_FALSE(device->open(MobileDevice::receiveDirection, ""));
    EXPECT_EQ(shown.size(), 2u);
}

} // namespace
