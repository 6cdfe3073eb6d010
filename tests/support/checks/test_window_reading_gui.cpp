// The reading of a window's picture: every label drawn whole reads, beside a list full of other
// text; a label its control cuts, or one another control covers, is reported unread.

#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_reading.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>
#include <string>

using namespace tavelon::test;

namespace {

// The faults that name the control by its label, as "unread: <kind> '<label>'".
Strings unreadOf(const Strings& faults, const std::string& label) {
    Strings found;
    for (const std::string& fault : faults)
        if (fault.find("unread: ") != std::string::npos &&
            fault.find(" '" + label + "' ") != std::string::npos)
            found.push_back(fault);
    return found;
}

TEST(WindowReading, ReadsWholeLabelsAndReportsCutAndCoveredOnes) {
    const NoToolTips noTips;
    auto frame = std::make_unique<wxFrame>(nullptr, wxID_ANY, wxString::FromUTF8("Odczyt"));
    auto* panel = new wxPanel(frame.get());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const char* const whole[] = {"Numer inwentarzowy", "Zatwierdź zmiany", "Amortyzacja liniowa",
                                 "Jednorazowo"};
    sizer->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(whole[0])), 0, wxALL, 6);
    sizer->Add(new wxButton(panel, wxID_ANY, wxString::FromUTF8(whole[1])), 0, wxALL, 6);
    sizer->Add(new wxCheckBox(panel, wxID_ANY, wxString::FromUTF8(whole[2])), 0, wxALL, 6);
    sizer->Add(new wxRadioButton(panel, wxID_ANY, wxString::FromUTF8(whole[3])), 0, wxALL, 6);
    // Text that is no label's, read or not as the reading sees fit, beside the labels.
    auto* list = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxSize(420, 160));
    for (int i = 1; i <= 12; ++i)
        list->Append(wxString::FromUTF8("Zestaw komputerowy biurowy nr ") +
                     wxString::Format("%d", i));
    sizer->Add(list, 0, wxALL, 6);
    // A label narrower than its text, drawn cut: its longest word shows only in part.
    auto* cut = new wxStaticText(panel, wxID_ANY, wxString::FromUTF8("Wyposażenie pracowni"),
                                 wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    sizer->Add(cut, 0, wxALL, 6);
    // A label another control stands over, drawn after it.
    auto* covered = new wxStaticText(panel, wxID_ANY, wxString::FromUTF8("Dokumentacja"));
    sizer->Add(covered, 0, wxALL, 6);
    panel->SetSizer(sizer);
    frame->SetClientSize(panel->GetBestSize() + wxSize(40, 0));
    frame->Show();
    ASSERT_TRUE(waitUntilPlaced(*frame));
    cut->SetSize(wxSize(cut->GetSize().x / 3, cut->GetSize().y));
    auto* cover = new wxPanel(panel, wxID_ANY, covered->GetPosition(), covered->GetSize());
    cover->SetBackgroundColour(*wxWHITE);
    cover->Raise();
    ASSERT_TRUE(waitUntilDrawn(*frame));

    WindowReadings readings;
    readings.read(*frame, "reading", "in the background");
    const Strings faults[] = {readingFaults(*frame, "reading"), readings.faults()};
    for (const Strings& read : faults) {
        SCOPED_TRACE(::testing::PrintToString(read));
        for (const char* label : whole)
            EXPECT_EQ(unreadOf(read, label), Strings{});
        EXPECT_EQ(unreadOf(read, "Wyposażenie pracowni").size(), 1u);
        EXPECT_EQ(unreadOf(read, "Dokumentacja").size(), 1u);
    }
    frame->Hide();
}

} // namespace
