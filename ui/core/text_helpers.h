#pragma once

// All of the dialog library's text helpers at once, for code that uses several; each concern
// has its own header and unit.

#include "ui/core/html_escape.h"
#include "ui/core/sql_constants.h"
#include "ui/core/sql_literals.h"
#include "ui/core/version.h"
#include "ui/text/base64.h"
#include "ui/text/code_pages.h"
#include "ui/text/export_escape.h"
#include "ui/text/number_text.h"
