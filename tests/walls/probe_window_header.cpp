// Must not compile: logic on the toolkit's base part cannot see a window.
#include <wx/string.h>
#include <wx/window.h>
