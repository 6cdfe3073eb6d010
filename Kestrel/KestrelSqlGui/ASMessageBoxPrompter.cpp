#include "ASMessageBoxPrompter.h"

#include "Kestrel/KestrelSqlGui/ASMessageBox.h"

namespace tavelon::kestrel {

using platform::Answer;

void TASMessageBoxPrompter::message(platform::MessageKind, const std::string&,
                                    const std::string& text) {
    TASMessageBox box;
    box.Message = text;
    box.Buttons = {mbOK};
    box.Execute();
}

Answer TASMessageBoxPrompter::question(platform::MessageKind kind, const std::string& caption,
                                       const std::string& text, unsigned buttons,
                                       Answer defaultAnswer) {
    constexpr unsigned kOwn = platform::ButtonOk | platform::ButtonYes | platform::ButtonNo;
    if ((buttons & ~kOwn) != 0 || buttons == 0)
        return other_.question(kind, caption, text, buttons, defaultAnswer);

    TASMessageBox box;
    box.Message = text;
    box.Buttons = {};
    if (buttons & platform::ButtonOk)
        box.Buttons.include(mbOK);
    if (buttons & platform::ButtonYes)
        box.Buttons.include(mbYes);
    if (buttons & platform::ButtonNo)
        box.Buttons.include(mbNo);
    switch (box.Execute()) {
    case mrOk:
        return Answer::Ok;
    case mrYes:
        return Answer::Yes;
    case mrNo:
        return Answer::No;
    default:
        // Closed without an answer.
        return defaultAnswer;
    }
}

} // namespace tavelon::kestrel
