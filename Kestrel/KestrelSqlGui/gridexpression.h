#pragma once

// The check of a saved view's column expressions, shared with the dialog library.

#include "platform/grid_expression.h"

namespace tavelon::kestrel {

using platform::isGridExpression;

} // namespace tavelon::kestrel
