#pragma once

// A short note a field gives about what it did with what the user typed or pasted (cut to its
// length, lines joined), shown by the form that holds it in its status line, never in a box: a
// box would take the keys the user goes on typing.

#include <string>

class wxWindow;

namespace tavelon::platform {

// A form of fields, as its fields see it.
class FieldForm {
public:
    virtual ~FieldForm() = default;
    // The note follows "Pole „<the field's name>” ".
    virtual void noteField(wxWindow& field, const std::string& note) = 0;
    // The form is checking its values and tells the user of a refusal itself: a field's own
    // refusal on being left would be a second box for one fault.
    virtual bool checkingValues() const = 0;
};

// To the nearest parent of the field that is a form; only the bell when none is.
void noteOnField(wxWindow& field, const std::string& note);
// Whether the form holding the field is checking its values.
bool formCheckingValues(const wxWindow& field);

} // namespace tavelon::platform
