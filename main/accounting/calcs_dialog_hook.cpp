#include "calcs_dialog_hook.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "main/accounting/calcs_dialog.h"
#include "main/register/dialog_library.h"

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
        if (dialog_)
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
