// Must not compile: the program's logic sees no toolkit at all.
#include <wx/string.h>
