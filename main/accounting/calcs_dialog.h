#pragma once

// The accounting form: the month due for depreciation with the button that books it, and the
// choices of a balance report. Thin over the depreciation run and calcs_dialog_rules.

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/register/dialog_library.h"
#include "main/register/register_context.h"
#include "platform/wx/dialog_base.h"
#include "platform/wx/reentry_guard.h"

#include <cstdint>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxDatePickerCtrl;
class wxStaticBox;
class wxStaticText;

namespace tavelon::kestrel {
class IBox;
}

namespace tavelon::accounting {

class CalcsDialog : public platform::DialogBase {
public:
    // Everything given must outlive the form.
    CalcsDialog(wxWindow* owner, kestrel::IDatabase& database,
                const assets::DialogLibraryFunctions& library, assets::RegisterContext& context);
    ~CalcsDialog() override;

    // Every showing works out the month due and fills the group and department lists again.
    bool Show(bool show = true) override;

    void formShow();
    void updateCalculationDate();
    void calculateClicked();
    void categoryClicked();
    void reportKindClicked();
    void periodChanged();
    void generateReportClicked();

    wxButton* btnCalculate = nullptr;
    wxStaticText* lblCalcDate = nullptr;
    wxChoice* cbCategory = nullptr;
    wxChoice* cbReportKind = nullptr;
    wxStaticText* lblGroup = nullptr;
    wxChoice* cbGroup = nullptr;
    wxStaticText* lblDepartment = nullptr;
    wxChoice* cbDepartment = nullptr;
    wxDatePickerCtrl* dtpFrom = nullptr;
    wxDatePickerCtrl* dtpTo = nullptr;
    wxChoice* cbDeprKind = nullptr;
    wxCheckBox* chkPlanned = nullptr;
    std::uint16_t calcYear = 0;
    std::uint16_t calcMonth = 0;

    wxStaticBox* reportGroup = nullptr;
    wxButton* btnGenerate = nullptr;

private:
    // Rows as tall as their tallest control and the window as large as its groups need, within
    // the screen's work area.
    void fitToContent() override;
    bool otherBalancesChosen() const;
    bool gusOnFor(const std::string& category) const;
    // The report period: the whole of the year.
    void setPeriodOfYear(int year);

    kestrel::IBox* main_ = nullptr;
    kestrel::IDatabase& database_;
    const assets::DialogLibraryFunctions& library_;
    assets::RegisterContext& context_;
    // The month's run and a report each start once at a time, and not inside each other.
    platform::ReentryGuard running_;
    // The year the period was last set to, the server's year as the month's check last read
    // it, and whether the period has been put to the server's year at a showing.
    int periodYear_ = 0;
    int serverYear_ = 0;
    bool periodDated_ = false;
};

} // namespace tavelon::accounting
