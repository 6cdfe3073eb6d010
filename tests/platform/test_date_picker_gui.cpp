// The date entry on a machine whose C library has no Polish locale (the run's LOCPATH names a
// folder with C.utf8 only): it shows and reads dd.mm.yyyy all the same, takes a date typed and
// left, and keeps a text naming no date for its form to refuse, never putting the last date back.
#include "platform/wx/date_picker.h"
#include "platform/wx/date_picker_text.h"
#include "platform/wx/polish_locale.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/calctrl.h>
#include <wx/dateevt.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

using tavelon::platform::DatePicker;

namespace {

std::string commandOutput(const char* command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
    if (!pipe)
        return output;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr)
        output += buffer.data();
    return output;
}

std::string isoDate(const wxDateTime& date) {
    return date.IsValid() ? date.Format("%Y-%m-%d").utf8_string() : std::string("none");
}

// A frame with the entry and a field after it for Tab to reach.
class DatePickerWithoutPolishLocale : public ::testing::TestWithParam<long> {
protected:
    void SetUp() override {
        tavelon::platform::initPolishLocale(locale_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tavelon");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        picker_ = new DatePicker(frame_, wxID_ANY, wxDateTime(18, wxDateTime::Dec, 2026),
                                 wxDefaultPosition, wxDefaultSize, GetParam());
        next_ = new wxTextCtrl(frame_, wxID_ANY);
        sizer->Add(picker_);
        sizer->Add(next_);
        frame_->SetSizerAndFit(sizer);
        picker_->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& event) {
            event.Skip();
            changes_.push_back(isoDate(event.GetDate()));
        });
        frame_->Show();
        ASSERT_TRUE(tavelon::test::waitUntilPlaced(*frame_));
        text_ = tavelon::platform::datePickerText(*picker_);
        ASSERT_NE(text_, nullptr);
    }
    void TearDown() override {
        frame_->Destroy();
        tavelon::test::processPending();
    }

    // Types the text over the entry's and leaves it with Tab, as a user does.
    void typeAndLeave(const char* typed) {
        text_->SetFocus();
        ASSERT_TRUE(tavelon::test::waitFor([&] { return text_->HasFocus(); }));
        wxUIActionSimulator keys;
        keys.Char('a', wxMOD_CONTROL);
        keys.Text(typed);
        keys.Char(WXK_TAB);
        ASSERT_TRUE(tavelon::test::waitFor([&] { return next_->HasFocus(); }))
            << "the entry shows " << shown();
        tavelon::test::processPending();
    }
    std::string shown() const { return text_->GetValue().utf8_string(); }

    wxLocale locale_;
    wxFrame* frame_ = nullptr;
    DatePicker* picker_ = nullptr;
    wxTextCtrl* next_ = nullptr;
    wxTextCtrl* text_ = nullptr;
    std::vector<std::string> changes_;
};

TEST(NoPolishLocale, TheCLibraryHasNone) {
    EXPECT_EQ(std::setlocale(LC_TIME, "pl_PL.UTF-8"), nullptr);
    // As the office's machine says it: `locale` cannot set the Polish one LANG names.
    const std::string said = commandOutput("LANG=pl_PL.UTF-8 LC_ALL= locale 2>&1");
    EXPECT_NE(said.find("Cannot set LC_ALL to default locale"), std::string::npos) << said;
}

TEST_P(DatePickerWithoutPolishLocale, ShowsDayMonthYear) {
    EXPECT_EQ(shown(), "18.12.2026");
    picker_->SetValue(wxDateTime(1, wxDateTime::Jan, 2026));
    EXPECT_EQ(shown(), "01.01.2026");
    EXPECT_EQ(picker_->refusal(), "");
}

TEST_P(DatePickerWithoutPolishLocale, KeepsADateTypedAndLeft) {
    for (const auto& [typed, iso, text] :
         {std::array<const char*, 3>{"01.06.2026", "2026-06-01", "01.06.2026"},
          std::array<const char*, 3>{"3.7.2027", "2027-07-03", "03.07.2027"}}) {
        SCOPED_TRACE(typed);
        changes_.clear();
        typeAndLeave(typed);
        EXPECT_EQ(isoDate(picker_->GetValue()), iso);
        EXPECT_EQ(shown(), text);
        EXPECT_EQ(picker_->refusal(), "");
        EXPECT_EQ(changes_, std::vector<std::string>{iso});
    }
}

TEST_P(DatePickerWithoutPolishLocale, KeepsATextNamingNoDateWithTheReason) {
    struct Case {
        const char* typed;
        const char* reason;
    };
    for (const Case& c : {Case{"31.02.2026", "nie istnieje: luty 2026 ma 28 dni"},
                          Case{"06/01/2026", "nie jest zapisana w postaci dd.mm.rrrr"},
                          Case{"01.06.26", "nie jest zapisana w postaci dd.mm.rrrr"}}) {
        SCOPED_TRACE(c.typed);
        changes_.clear();
        typeAndLeave(c.typed);
        EXPECT_EQ(shown(), c.typed);
        EXPECT_EQ(isoDate(picker_->GetValue()), "2026-12-18");
        EXPECT_EQ(picker_->refusal(), c.reason);
        EXPECT_EQ(tavelon::platform::datePickerRefusal(*picker_), c.reason);
        EXPECT_TRUE(changes_.empty());
    }
}

TEST_P(DatePickerWithoutPolishLocale, ADateChosenInTheCalendarIsShownInTheSameForm) {
    wxCalendarCtrl* calendar = picker_->GetCalendar();
    calendar->SetDate(wxDateTime(9, wxDateTime::Mar, 2027));
    wxCalendarEvent chosen(calendar, calendar->GetDate(), wxEVT_CALENDAR_SEL_CHANGED);
    std::string seen;
    picker_->Bind(wxEVT_DATE_CHANGED, [&](wxDateEvent& event) {
        event.Skip();
        seen = shown();
    });
    calendar->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(shown(), "09.03.2027");
    // Those told of the new date already see it in the program's form.
    EXPECT_EQ(seen, "09.03.2027");
    EXPECT_EQ(isoDate(picker_->GetValue()), "2027-03-09");
}

INSTANTIATE_TEST_SUITE_P(
    Styles, DatePickerWithoutPolishLocale,
    ::testing::Values(long(wxDP_DROPDOWN), long(wxDP_DROPDOWN | wxDP_SHOWCENTURY),
                      long(wxDP_DROPDOWN | wxDP_SHOWCENTURY | wxDP_ALLOWNONE)));

} // namespace
