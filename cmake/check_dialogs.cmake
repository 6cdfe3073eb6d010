# cmake -DROOT=<source folder> -P check_dialogs.cmake
# Every dialog of both editions stands on the dialog base (platform/wx/dialog_base.h), which
# holds a shown dialog's size, fits it to its content, centres it, takes Escape and puts the
# tool tips under it away: a class in Kestrel, ui or main deriving from the toolkit's dialog
# itself, or an event table chained to it, would have none of that. Every such line found is
# printed, and the script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_check.cmake)
# A base list naming the toolkit's dialog (its own line or after another base), or an event
# table whose base is it.
set(pattern "(:|,)[ \t]*((public|protected|private)[ \t]+)?(virtual[ \t]+)?wxDialog[ \t]*([{,]|$)|EVENT_TABLE[ \t]*\\([^,]+,[ \t]*wxDialog[ \t]*\\)")
tavelon_check_sources(HEADING "a dialog not on the dialog base" FOLDERS Kestrel main ui
    PATTERN_OF pattern)
