// The exchange-file device with its real dialogs, answered by a modal hook in place of a user.
#include "ui/stocktaking/file_device_dialog.h"

#include "platform/prompter.h"
#include "tavelon/test/file_chooser.h"
#include "tavelon/test/modal_hook.h"
#include "tavelon/test/polish_catalogue.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

using namespace tavelon::ui;
using tavelon::platform::Answer;
using tavelon::test::ExpectedModals;

namespace {

// The step of the next window: records what it showed ("file <title> <style>"); a file dialog is
// always cancelled on the screen (the toolkit's dialog takes its path from the user alone).
ExpectedModals::Step record(std::vector<wxString>& shown) {
    return [&shown](wxDialog* dialog) {
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            shown.push_back(wxString::Format(
                "file %s %s%s%s", file->GetMessage(), file->HasFlag(wxFD_SAVE) ? "save" : "open",
                file->HasFlag(wxFD_OVERWRITE_PROMPT) ? " ask" : "",
                file->HasFlag(wxFD_FILE_MUST_EXIST) ? " existing" : ""));
            return tavelon::test::whenRunning(
                dialog, [](wxDialog* running) { tavelon::test::cancelChooser(*running); });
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

// The question goes through the prompter, which logs it and lets its box be answered: no box of
// its own opens (the fixture's hook fails on any window).
TEST_F(FileChooserDialogTest, TheReplaceQuestionGoesToThePrompterNamingTheFile) {
    namespace platform = tavelon::platform;
    tavelon::test::PolishCatalogue catalogue;
    ASSERT_TRUE(catalogue.loaded());
    platform::RecordingPrompter prompter;
    const platform::ScopedPrompter installed(prompter);
    prompter.script({Answer::No, Answer::Yes});
    FileChooserDialog chooser(parent);
    EXPECT_FALSE(chooser.replaceExisting("/tmp/dane.txt"));
    EXPECT_TRUE(chooser.replaceExisting("/tmp/dane.txt"));
    const auto calls = prompter.calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_TRUE(call.isQuestion);
        EXPECT_EQ(call.kind, platform::MessageKind::Question);
        EXPECT_EQ(call.caption, "Zapisz dane do pliku");
        EXPECT_EQ(call.text, "Plik \"/tmp/dane.txt\" już istnieje. Czy chcesz go zastąpić?");
        EXPECT_EQ(call.buttons, unsigned(platform::ButtonYes | platform::ButtonNo));
    }
    EXPECT_TRUE(shown.empty());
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
