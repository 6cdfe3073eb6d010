// A notebook's tabs with key letters: Alt and a tab's letter, typed as a user types it, bring
// its page forward; the caption reads back with its mark, an "&&" or "_" of the text kept.
#include "platform/wx/dialog_base.h"
#include "platform/wx/page_letters.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "tavelon/test/window_manager.h"

#include <gtest/gtest.h>

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

using tavelon::platform::DialogBase;
using tavelon::platform::pageCaption;
using tavelon::platform::setPageCaption;
using namespace tavelon::test;

namespace {

TEST(PageLetters, AltAndATabsLetterBringsItsPageForward) {
    DialogBase dialog(nullptr, wxID_ANY, wxString::FromUTF8("Zakładki"));
    auto* book = new wxNotebook(&dialog, wxID_ANY);
    for (int i = 0; i < 3; ++i) {
        auto* page = new wxPanel(book);
        page->SetMinSize(wxSize(240, 80));
        book->AddPage(page, wxString());
    }
    setPageCaption(*book, 0, wxString::FromUTF8("&Eksport"));
    setPageCaption(*book, 1, wxString::FromUTF8("&Import"));
    setPageCaption(*book, 2, wxString::FromUTF8("Druk && za_pis"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(book, 1, wxEXPAND);
    dialog.SetSizer(sizer);

    EXPECT_EQ(pageCaption(*book, 1), "&Import");
    EXPECT_EQ(book->GetPageText(1), "Import");
    EXPECT_EQ(pageCaption(*book, 2), wxString::FromUTF8("Druk && za_pis"));

    int selected = -1;
    std::string fault = "never ran";
    runModal(dialog, [&] {
        ASSERT_TRUE(waitUntilPlaced(dialog));
        ASSERT_EQ(book->GetSelection(), 0);
        // Shift alone, once the window manager has made the dialog active: then Alt+I.
        fault = typeKey(dialog, WXK_SHIFT, 10000);
        if (fault.empty()) {
            wxUIActionSimulator().Char('i', wxMOD_ALT);
            waitFor([&] { return book->GetSelection() == 1; }, 10000);
        }
        selected = book->GetSelection();
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(fault, "");
    EXPECT_EQ(selected, 1);
}

} // namespace
