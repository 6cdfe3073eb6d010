# cmake -DWORK=<folder> -DCHECK=<check_banned.cmake> -DWALL=<wall> -P planted_boxes.cmake
# A tree with each of the toolkit's message boxes planted in the product's folders, and the
# prompter's own windows, the names that only look alike and comments beside them: the check
# must fail and name every planted file, and nothing else. (No entry holds a semicolon, which
# would split it.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/planted_tree.cmake)
set(planted
    "ui/core/after_quote.cpp|    const char quote = '\"', wxMessageBox(text)"
    "ui/stocktaking/notice.cpp|    wxMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxCENTRE, parent_)"
    "main/register/ask.cpp|    ::wxMessageBox (text)"
    "ui/reports/replace.cpp|    wxMessageDialog question(parent, text, caption, wxYES_NO)"
    "Kestrel/KestrelBase/rich.h|    auto box = std::make_unique<wxRichMessageDialog>(parent, text)"
    "platform/generic.cpp|    wxGenericMessageDialog box(nullptr, text)"
    "engine/builtin.cpp|    return wxMessageBox(text, caption, style)"
    "platform/wx/other.cpp|    wxMessageDialog box(nullptr, text)"
    "Kestrel/KestrelSqlGui/ASMessageBoxLayout.cpp|    wxMessageBox(text)")
set(kept
    "ui/core/text.cpp|    log(\"never wxMessageBox, the prompter\")"
    "ui/core/character.cpp|    const char quote = '\"'"
    "platform/wx/wx_prompter.cpp|    wxGenericMessageDialog box(owner, whole, caption, style)"
    "Kestrel/KestrelSqlGui/ASMessageBox.cpp|    wxMessageDialog box(nullptr, text)"
    "ui/library/caption.cpp|    return wxGetTranslation(wxMessageBoxCaptionStr)"
    "ui/core/cast.cpp|    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)"
    "main/register/comment.cpp|// never wxMessageBox: the prompter logs what the user saw"
    "ui/core/include.cpp|#include <wx/msgdlg.h>"
    "main/register/named.cpp|    showMessageBoxes(wxMessageBoxes)")
check_planted_tree("message boxes outside the prompter" "void f() {\n" "\;\n}\n")
