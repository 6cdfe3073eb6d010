#pragma once

// A text edit bound to a minimum and a maximum length (in characters) and a character class.

#include "Kestrel/KestrelBase/ASRestrictions.h"
#include "Kestrel/KestrelSqlGui/ASRestrictedEdit.h"

namespace tavelon::kestrel {

class TASRestrictedStringEdit : public TASRestrictedEdit {
public:
    // No limits at first.
    explicit TASRestrictedStringEdit(wxWindow* parent, wxWindowID id = wxID_ANY);

    TASStringRestrictions restrictions() const { return restrictions_; }
    void setRestrictions(const TASStringRestrictions& restrictions);

    bool FitRestrictions(const std::string& text, bool complete) const override;

protected:
    int maxCharacters() const override { return restrictions_.maxLength(); }

private:
    TASStringRestrictions restrictions_;
};

} // namespace tavelon::kestrel
