// export_import_dialog as the program calls it: the built library in a toolkit host, its dialog
// driven through its controls, exporting the caller's view to a file and importing the file back
// into a copy of the table.
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ExportImportInHost : public tavelon::test::LibraryHostTest {
protected:
    std::filesystem::path libraryPath() const override {
        return tavelon::test::builtFile("libtavelon_ui.so");
    }

    void SetUp() override {
        LibraryHostTest::SetUp();
        db().execute("CREATE TABLE wymiana (id integer, nazwa varchar(40), kwota numeric(12,2), "
                     "data date)");
        db().execute("INSERT INTO wymiana VALUES (1, 'Łódź, ul. Długa', 1234.50, '2024-03-01'), "
                     "(2, 'NULL', NULL, NULL), (3, E'dwie\\nlinie', -0.01, '1965-06-15')");
        db().execute("CREATE TABLE kopia (LIKE wymiana)");
    }
    void TearDown() override {
        db().execute("DROP TABLE IF EXISTS wymiana, kopia");
        LibraryHostTest::TearDown();
    }

    // One page of the dialog filled in and its action button pressed.
    static void act(wxDialog* dialog, const std::string& page, const wxString& path, int choice,
                    int delimiter, bool headers) {
        auto* file = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(page + "File"));
        auto* first = dynamic_cast<wxChoice*>(dialog->FindWindow(page + "Choice"));
        auto* separator = dynamic_cast<wxChoice*>(dialog->FindWindow(page + "Delimiter"));
        auto* header = dynamic_cast<wxCheckBox*>(dialog->FindWindow(page + "Headers"));
        wxWindow* button = dialog->FindWindow(page + "Button");
        ASSERT_TRUE(file && first && separator && header && button);
        file->SetValue(path);
        first->SetSelection(choice);
        separator->SetSelection(delimiter);
        header->SetValue(headers);
        tavelon::test::clickButton(button);
    }

    tavelon::test::TemporaryFolder folder_{"tavelon-transfer-host"};
    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
    tavelon::test::ModalScript script_;
};

// A count of the library as its catalogue gives it in this host.
wxString translated(const char* one, const char* more, int rows) {
    return wxString::Format(wxGetTranslation(one, more, rows), rows);
}

TEST_F(ExportImportInHost, TheViewIsExportedAndImportedBackThroughTheDialog) {
    const wxString path = wxString::FromUTF8((folder_ / "widok.txt").string());
    // The current view (range 0) with the comma, headers on.
    script_.add([&](wxDialog* dialog) { act(dialog, "export", path, 0, 1, true); });
    // Into the copy, replacing, the same delimiter, the header line skipped.
    script_.add([&](wxDialog* dialog) { act(dialog, "import", path, 1, 1, true); });

    ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
    auto dialog = bound<decltype(export_import_dialog)>("export_import_dialog");
    dialog("SELECT * FROM wymiana WHERE id <> 2 ORDER BY id", "wymiana");
    db().execute("INSERT INTO kopia VALUES (99, 'usunięty', NULL, NULL)");
    dialog(nullptr, "kopia");
    bound<decltype(close_wx)>("close_wx")();

    EXPECT_EQ(script_.windows, 2);
    EXPECT_FALSE(script_.timedOut);
    ASSERT_EQ(script_.boxes.size(), 2u);
    EXPECT_EQ(script_.boxes[0], translated("Data exported successfully - %i record",
                                           "Data exported successfully - %i records", 2));
    EXPECT_EQ(script_.boxes[1], translated("Data imported successfully - %i record",
                                           "Data imported successfully - %i records", 2));
    // Nothing for the user to see; the debug log has each run from its start to its counts.
    wxString debug;
    for (std::size_t i = 0; i < log_.records.size(); ++i) {
        if (log_.levels[i] == wxLOG_Debug)
            debug += log_.records[i] + "\n";
        else
            ADD_FAILURE() << log_.records[i];
    }
    const wxString view = "Export of the current view of \"wymiana\" to \"" + path +
                          "\": delimiter comma, encoding Windows-1250, header line\n"
                          "Export of \"wymiana\": 2 rows written\n";
    const wxString copy = "Import into \"kopia\" from \"" + path +
                          "\": delimiter comma, encoding Windows-1250, header line skipped, "
                          "replacing the rows\n"
                          "Import into \"kopia\": 2 rows written\n";
    EXPECT_TRUE(debug.Contains(view)) << debug;
    EXPECT_TRUE(debug.Contains(copy)) << debug;
    EXPECT_EQ(tableLines("kopia"), (std::vector<std::string>{"1|Łódź, ul. Długa|1234.50|2024-03-01",
                                                             "3|dwie\nlinie|-0.01|1965-06-15"}));
}

} // namespace
