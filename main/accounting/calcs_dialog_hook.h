#pragma once

// The accounting form behind start-up's creation hook: made once over the main window and the
// main module, shown modally by the main window's "&Księgowość".

#include "main/register/accounting_dialog_hook.h"

namespace tavelon::accounting {

// Makes the form on the program's global connection and dialog library table; null when there
// is no connection.
assets::AccountingDialogFactory calcsDialogFactory();

} // namespace tavelon::accounting
