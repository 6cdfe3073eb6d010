#pragma once

// All of the dialog library's text helpers at once, for code that uses several; each concern
// has its own header and unit.

#include "ui/core/base64.h"
#include "ui/core/code_pages.h"
#include "ui/core/export_escape.h"
#include "ui/core/html_escape.h"
#include "ui/core/number_text.h"
#include "ui/core/sql_constants.h"
#include "ui/core/sql_literals.h"
#include "ui/core/version.h"
