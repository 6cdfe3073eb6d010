/*
 * Gathers typed characters into a prefix and looks it up in the labels on each printable key. Time
 * is read only through the clock passed in, and each consumed key restarts the pause.
 */
#include "ui/widgets/type_ahead.h"

#include <cwctype>

namespace tavelon::ui {

bool typeAheadCharacter(int character) {
    if (character < 1 || character > 0x10FFFF)
        return false;
    return std::iswprint(static_cast<wint_t>(character)) != 0;
}

TypeAhead::TypeAhead(Clock clock)
    : clock_(std::move(clock))
    , started_(clock_()) {}

void TypeAhead::restart() {
    started_ = clock_();
}

TypeAhead::Outcome TypeAhead::key(int character, const wxArrayString& labels) {
    // The prefix expires before backspace is looked at, so after 1000 ms a backspace finds it
    // empty and, being unprintable, goes unconsumed.
    if (clock_() - started_ >= pauseMilliseconds)
        prefix_.clear();
    if (character == backspace && !prefix_.empty()) {
        prefix_.RemoveLast();
        restart();
        return {true, -1};
    }
    if (!typeAheadCharacter(character))
        return {};
    prefix_ << wxUniChar(static_cast<wxUint32>(character));
    Outcome outcome{true, -1};
    // The letters as typed first, then whatever their case: a letter in the other case finds
    // its item rather than nothing.
    for (size_t i = 0; i < labels.size() && outcome.selection < 0; ++i)
        if (labels[i].StartsWith(prefix_))
            outcome.selection = static_cast<int>(i);
    const wxString lower = prefix_.Lower();
    // Runs only while the exact pass has left -1; a prefix that matches nothing is still kept and
    // consumed.
    for (size_t i = 0; i < labels.size() && outcome.selection < 0; ++i)
        if (labels[i].Lower().StartsWith(lower))
            outcome.selection = static_cast<int>(i);
    restart();
    return outcome;
}

} // namespace tavelon::ui
