/*
 * Puts the translated question to the current prompter as UTF-8 text; only an explicit Yes gives
 * true, and any other answer counts as a refusal.
 */
#include "ui/windows/replace_question.h"

#include "platform/prompter.h"

#include <wx/intl.h>

namespace tavelon::ui {

bool askReplaceFile(const wxString& caption, const wxString& path) {
    const wxString text =
        wxString::Format(_("The file \"%s\" already exists. Do you want to replace it?"), path);
    using namespace platform;
    return Prompter::current().question(MessageKind::Question, caption.utf8_string(),
                                        text.utf8_string(), ButtonYes | ButtonNo,
                                        Answer::No) == Answer::Yes;
}

} // namespace tavelon::ui
