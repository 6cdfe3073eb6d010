#pragma once

// A number edit bound to a minimum, a maximum and a number of decimal places. It reads and
// shows numbers the Polish way (decimal comma, thousands grouped by U+00A0) whatever the
// machine's locale, and shows a value left in it with exactly its decimal places.

#include "Kestrel/KestrelBase/ASRestrictions.h"
#include "Kestrel/KestrelBase/texception.h"
#include "Kestrel/KestrelSqlGui/ASRestrictedEdit.h"

#include <string>

namespace tavelon::kestrel {

class TASNumberEdit : public TASGuardedEdit {
public:
    class ENotAssigned : public Exception {
    public:
        ENotAssigned()
            : Exception("Wartość nie jest określona") {}
    };
    class EIncorrect : public Exception {
    public:
        EIncorrect()
            : Exception("Nieprawidłowy format liczby") {}
    };

    explicit TASNumberEdit(wxWindow* parent, wxWindowID id = wxID_ANY);

    const TASNumberRestrictions& Restrictions() const { return restrictions_; }
    // Copies Min, Max and Precision into the edit's own restrictions.
    void SetRestrictions(const TASNumberRestrictions& restrictions);

    // Shows the number with the edit's decimal places when it fits the restrictions; otherwise
    // "Wpisana wartość jest nieprawidłowa." and the text stays.
    void setDoubleValue(double value);
    // The number shown; ENotAssigned when empty, EIncorrect when the text breaks the
    // restrictions.
    double doubleValue() const;
    // A text written the Polish way as a number; EConvertError when it is none.
    static double convertToDouble(const std::string& text);

    bool FitRestrictions(const std::string& text, bool complete) const;

protected:
    bool fits(const std::string& text, bool complete) const override {
        return FitRestrictions(text, complete);
    }
    // A value left in the edit is shown with grouping and exactly its decimals.
    void leftAccepted() override;
    std::string refusalReason(const std::string& text) const override;

private:
    TASNumberRestrictions restrictions_;
};

} // namespace tavelon::kestrel
