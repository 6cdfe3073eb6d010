/*
 * Shows the platform's messages and questions in a TASMessageBox, logging the text before the box
 * opens and a question's answer after it closes. Questions the box has no buttons for are handed
 * to other_.
 */
#include "ASMessageBoxPrompter.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelSqlGui/ASMessageBox.h"

namespace tavelon::kestrel {

using platform::Answer;

void TASMessageBoxPrompter::message(platform::MessageKind kind, const std::string& caption,
                                    const std::string& text) {
    KESTREL_LOG(platform::messageLogLine(kind, caption, text));
    TASMessageBox box;
    box.Caption = caption;
    box.Message = text;
    box.Buttons = {mbOK};
    box.Execute();
}

Answer TASMessageBoxPrompter::question(platform::MessageKind kind, const std::string& caption,
                                       const std::string& text, unsigned buttons,
                                       Answer defaultAnswer) {
    constexpr unsigned kOwn = platform::ButtonOk | platform::ButtonYes | platform::ButtonNo;
    // One bit outside the three is enough to hand over the whole question, and so is an empty set,
    // which would give a box without buttons. This comes before the logging, so nothing is logged
    // here for those.
    if ((buttons & ~kOwn) != 0 || buttons == 0)
        return other_.question(kind, caption, text, buttons, defaultAnswer);

    KESTREL_LOG(platform::messageLogLine(kind, caption, text));
    TASMessageBox box;
    box.Caption = caption;
    box.Message = text;
    // A new box starts with mbOK, which would otherwise appear beside Yes and No.
    box.Buttons = {};
    if (buttons & platform::ButtonOk)
        box.Buttons.include(mbOK);
    if (buttons & platform::ButtonYes)
        box.Buttons.include(mbYes);
    if (buttons & platform::ButtonNo)
        box.Buttons.include(mbNo);
    Answer answer = defaultAnswer; // closed without an answer
    switch (box.Execute()) {
    case mrOk:
        answer = Answer::Ok;
        break;
    case mrYes:
        answer = Answer::Yes;
        break;
    case mrNo:
        answer = Answer::No;
        break;
    // mrCancel, a box closed without a button, lands here and keeps defaultAnswer.
    default:
        break;
    }
    KESTREL_LOG(platform::answerLogLine(answer));
    return answer;
}

} // namespace tavelon::kestrel
