#include "calcs_dialog_hook.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/accounting/calcs_dialog.h"
#include "main/register/dialog_library.h"

#include <wx/utils.h>
#include <wx/weakref.h>

namespace tavelon::accounting {

namespace {

class CalcsDialogHolder : public assets::AccountingDialog {
public:
    explicit CalcsDialogHolder(CalcsDialog* dialog)
        : dialog_(dialog) {}
    // The main window may have taken its child form with it already.
    ~CalcsDialogHolder() override {
        if (dialog_)
            dialog_->Destroy();
    }
    CalcsDialogHolder(const CalcsDialogHolder&) = delete;
    CalcsDialogHolder& operator=(const CalcsDialogHolder&) = delete;

    void showModal() override {
        if (!dialog_)
            return;
        // The register is disabled underneath, not only out of reach of the mouse: nothing
        // (a dialog of the library giving the focus back) lets it take clicks meanwhile.
        wxWindowDisabler others(dialog_.get());
        dialog_->ShowModal();
    }

private:
    wxWeakRef<CalcsDialog> dialog_;
};

} // namespace

assets::AccountingDialogFactory calcsDialogFactory() {
    return [](wxWindow* parent,
              assets::RegisterContext& context) -> std::unique_ptr<assets::AccountingDialog> {
        kestrel::IDatabase* database = kestrel::IDatabase::global();
        if (!database)
            return nullptr;
        return std::make_unique<CalcsDialogHolder>(
            new CalcsDialog(parent, *database, assets::DialogLibrary, context));
    };
}

} // namespace tavelon::accounting
