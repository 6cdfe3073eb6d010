#pragma once

// How start-up makes the accounting dialog without knowing its class: the program hands a
// creation function to start-up, which calls it once the main window is open. Without one the
// program runs without the dialog.

#include <functional>
#include <memory>

class wxWindow;

namespace tavelon::assets {

class RegisterContext;

// The accounting dialog as the main module sees it: made once, shown modally any number of
// times, freed at shut-down before the main module.
class AccountingDialog {
public:
    virtual ~AccountingDialog() = default;
    virtual void showModal() = 0;
};

// Makes the dialog over the main window (its parent) and the main module; may answer null.
using AccountingDialogFactory =
    std::function<std::unique_ptr<AccountingDialog>(wxWindow* parent, RegisterContext& context)>;

} // namespace tavelon::assets
