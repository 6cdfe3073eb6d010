// The Polish locale of the user interface, whatever LANG says: the toolkit's stock texts in
// Polish, date entries showing and reading dd.mm.yyyy, numbers kept in the C form.
#include "platform/wx/polish_locale.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>

#include <clocale>
#include <cstdlib>
#include <string>

using namespace tavelon::platform;

namespace {

wxTextCtrl* textOf(wxWindow& window) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            return text;
        if (wxTextCtrl* below = textOf(*child))
            return below;
    }
    return nullptr;
}

TEST(PolishLocale, StockTextsArePolishAndNumbersStayInTheCForm) {
    // An English environment changes nothing.
    setenv("LANG", "en_US.UTF-8", 1);
    wxLocale locale;
    initPolishLocale(locale);
    // The toolkit's own Polish catalogue.
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS).utf8_string(), "Zrezygnuj");
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
    EXPECT_EQ(std::to_string(1.5), "1.500000");
}

TEST(PolishLocale, ADateEntryShowsAndReadsDayMonthYear) {
    wxLocale locale;
    initPolishLocale(locale);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tavelon");
    for (long style : {long(wxDP_DROPDOWN), long(wxDP_DROPDOWN | wxDP_SHOWCENTURY)}) {
        auto* picker = new wxDatePickerCtrl(frame, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                            wxDefaultSize, style);
        picker->SetValue(wxDateTime(13, wxDateTime::Dec, 2026));
        wxTextCtrl* text = textOf(*picker);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetValue().utf8_string(), "13.12.2026");
        text->SetValue("02.01.2027");
        picker->Navigate();
        text->SetFocus();
        frame->SetFocus();
        tavelon::test::processPending();
        EXPECT_EQ(picker->GetValue().Format("%Y-%m-%d").utf8_string(), "2027-01-02");
    }
    frame->Destroy();
    tavelon::test::processPending();
}

} // namespace
