/*
 * Copies the number limits field by field and leaves a source of another class to the base.
 */
#include "ASRestrictions.h"

namespace tavelon::kestrel {

void TASNumberRestrictions::Assign(const TPersistent& source) {
    if (const auto* other = dynamic_cast<const TASNumberRestrictions*>(&source)) {
        Min = other->Min;
        Max = other->Max;
        Precision = other->Precision;
        return;
    }
    TPersistent::Assign(source);
}

} // namespace tavelon::kestrel
