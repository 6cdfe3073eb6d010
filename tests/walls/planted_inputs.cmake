# cmake -DWORK=<folder> -DCHECK=<check_banned.cmake> -DWALL=<wall> -P planted_inputs.cmake
# A tree with each of the toolkit's input boxes planted in the product's folders, and the wx
# prompter's own boxes, the headers, names that only look alike and texts beside them: the check
# must fail and name every planted file, and nothing else. (No entry holds a semicolon, which
# would split it.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/planted_tree.cmake)
set(planted
    "ui/grids/name.cpp|    const wxString name = wxGetTextFromUser(message, caption, value, parent)"
    "Kestrel/KestrelSqlGui/title.cpp|    wxTextEntryDialog dialog(this, prompt, caption, initial)"
    "ui/users/secret.cpp|    wxPasswordEntryDialog box(this, prompt)"
    "main/register/count.cpp|    const long n = ::wxGetNumberFromUser(text, prompt, caption, 1, 0, 9)"
    "ui/settings/printer.h|class PrinterChoice : public wxSingleChoiceDialog {"
    "ui/labels/pick.cpp|    const int at = wxGetSingleChoiceIndex(prompt, caption, choices)"
    "engine/many.cpp|    wxMultiChoiceDialog many(nullptr, prompt, caption, choices)"
    "ui/reports/font.cpp|    wxFontDialog dialog(this, data)"
    "platform/font.cpp|    const wxFont font = wxGetFontFromUser(parent, initial)"
    "platform/wx/other_box.cpp|    wxTextEntryDialog dialog(nullptr, prompt)")
set(kept
    "platform/wx/wx_prompter.cpp|    wxTextEntryDialog box(dialogOwnerWindow(), prompt, caption, initial)"
    "ui/core/include.cpp|#include <wx/textdlg.h>"
    "ui/grids/comment.cpp|// never wxGetTextFromUser: the prompter logs what was asked"
    "ui/grids/text.cpp|    log(\"a wxFontDialog would skip the prompter\")"
    "main/register/named.cpp|    askWithTextEntryDialogs(wxSingleChoiceDialogs)"
    "ui/reports/ask.cpp|    Prompter::current().askFont(caption, current)")
check_planted_tree("input boxes outside the prompter" "void f() {\n" "\;\n}\n")
