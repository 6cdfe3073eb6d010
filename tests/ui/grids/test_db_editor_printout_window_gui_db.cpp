// The table editor's Print tool on a real display, with the scripting engine beside the program:
// the list in a report window with the editor's page header add-on, the record of the details
// view under the title the user gave, and nothing at all when the title is not given.
#include "tavelon/test/log_capture.h"
#include "tests/ui/grids/editor_window_fixture.h"
#include "ui/grids/db_editor.h"
#include "ui/grids/db_grid_menu.h"
#include "ui/grids/sql_producer.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/widgets/tool_bar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavelon::ui;
using tavelon::test::clickTool;
using tavelon::test::EditorWindowTest;
using tavelon::test::WhenShown;

namespace {

// The title prompt as the user answers it; what it was asked is kept.
class TitleAnswer : public TextEntry {
public:
    // No value stands for a cancelled prompt, while an empty string is a prompt confirmed without
    // text. The print test uses both.
    explicit TitleAnswer(std::optional<wxString> answer)
        : answer_(std::move(answer)) {}
    // The value goes both ways: it comes in as the proposed title and leaves as the answer. On a
    // cancel it is left as it was.
    bool ask(const wxString& message, const wxString& caption, wxString& value) override {
        ++asked;
        this->message = message;
        this->caption = caption;
        proposed = value;
        if (!answer_)
            return false;
        value = *answer_;
        return true;
    }
    int asked = 0;
    wxString message;
    wxString caption;
    wxString proposed;

private:
    std::optional<wxString> answer_;
};

struct Shown {
    std::string page;
    wxString header;
};

class EditorPrint : public EditorWindowTest {
protected:
    // Both settings are static and would outlast the editor, so they are put back before the next
    // test.
    void TearDown() override {
        DbEditorDialog::setPageHeaderAddOn(wxString());
        DbEditorDialog::setShowSysPrintDialog(true);
        EditorWindowTest::TearDown();
    }

    // Presses Print and reads the report window it shows, if it shows one.
    std::optional<Shown> print() {
        std::optional<Shown> shown;
        // Runs while the report window is open, copies what the test needs and ends the window,
        // which lets the click on Print return. If no window appears the step does not run and the
        // result stays empty.
        WhenShown<ReportDialog> reader({[&](ReportDialog& report) {
            shown = Shown{report.page().utf8_string(), report.pageHeader()};
            report.EndModal(wxID_OK);
        }});
        clickTool(editor_->toolBar(), idPrintTool);
        EXPECT_FALSE(reader.timedOut);
        return shown;
    }
    void detailsOf(int row) {
        DbGridWindow* grid = editor_->GetDbGridWindow();
        // The details view shows the selected row, so the selection comes first. Rows count from
        // 0.
        grid->selectRow(row, false, false);
        grid->showDetails();
        ASSERT_TRUE(grid->isDetailsMode());
    }
};

bool has(const std::string& page, const std::string& piece) {
    return page.find(piece) != std::string::npos;
}

TEST_F(EditorPrint, TheListShowsItsRowsUnderTheHeaderWithTheAddOn) {
    make("Slownik");
    open();
    DbEditorDialog::setPageHeaderAddOn(", Firma Sp. z o.o.");
    const std::optional<Shown> shown = print();
    ASSERT_TRUE(shown);
    // The page is HTML, so the & and the angle brackets in the data must appear escaped.
    for (const char* value : {"Biurko", "Krzesło", "Szafa &amp; &lt;regał&gt;"})
        EXPECT_TRUE(has(shown->page, value)) << value;
    EXPECT_FALSE(has(shown->page, "union_order"));
    EXPECT_TRUE(shown->header.EndsWith(", Firma Sp. z o.o."));
    // A header longer than the add-on means that the editor's own text stands in front of it.
    EXPECT_GT(shown->header.length(), wxString(", Firma Sp. z o.o.").length());
}

TEST_F(EditorPrint, TheRecordUnderTheGivenTitleWithoutTheTotalsOrderColumn) {
    make("Slownik");
    // Sorting by name fixes the rows as "Biurko", "Krzesło", "Szafa" and then the totals. Row 2 is
    // therefore the third record, and the proposed title is "Record No. 3". Set before open(), so
    // it holds for the first query.
    for (SqlUnitDef& unit : editor_->sqlProducer()->units())
        if (unit.displayName() == "Nazwa")
            unit.setSortType(sortAscending);
    editor_->sqlProducer()->setTotalsRowEnabled(true);
    open();
    ASSERT_EQ(editor_->GetDbGridWindow()->numberOfRows(), 4) << "three rows and the totals";
    detailsOf(2);
    TitleAnswer answer(wxString::FromUTF8("Szafa <gabinet>"));
    editor_->GetDbGridWindow()->GetDbGrid()->setTextEntry(&answer);
    const std::optional<Shown> shown = print();
    // The grid keeps a pointer to the local answer, so it is taken back before that object ends.
    editor_->GetDbGridWindow()->GetDbGrid()->setTextEntry(nullptr);

    EXPECT_EQ(answer.proposed, "Record No. 3");
    EXPECT_EQ(answer.message, "Record Printout");
    EXPECT_EQ(answer.caption, "Enter printout title");
    ASSERT_TRUE(shown);
    // The title is escaped like the data.
    EXPECT_TRUE(has(shown->page, "Szafa &lt;gabinet&gt;"));
    EXPECT_TRUE(has(shown->page, "Szafa &amp; &lt;regał&gt;"));
    EXPECT_FALSE(has(shown->page, "Biurko"));
    EXPECT_FALSE(has(shown->page, "union_order"));
}

TEST_F(EditorPrint, NoTitleOrNoRowsPrintNothing) {
    struct Case {
        const char* table;
        std::optional<wxString> answer;
        int asked;
    };
    // A cancelled prompt and an empty title are both asked for once and print nothing. With the
    // empty table the prompt does not appear at all, although a title is ready.
    const Case cases[] = {
        {"Slownik", std::nullopt, 1},
        {"Slownik", wxString(), 1},
        {"Pusta", wxString("Tytuł"), 0},
    };
    for (const Case& c : cases) {
        // The fixture holds one editor at a time, so that of the previous case is destroyed, and
        // its deletion carried out, before the next is made.
        if (editor_) {
            editor_->Destroy();
            editor_ = nullptr;
            tavelon::test::processPending();
        }
        make(c.table);
        open();
        detailsOf(0);
        TitleAnswer answer(c.answer);
        editor_->GetDbGridWindow()->GetDbGrid()->setTextEntry(&answer);
        EXPECT_FALSE(print()) << c.table;
        editor_->GetDbGridWindow()->GetDbGrid()->setTextEntry(nullptr);
        EXPECT_EQ(answer.asked, c.asked) << c.table;
    }
}

} // namespace
