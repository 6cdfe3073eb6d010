# cmake -DROOT=<source folder> -P check_boxes.cmake
# Every message the program shows goes through the prompter (platform/prompter.h), which writes
# it into the debug log, bounds its box by the screen and lets the tests answer it. A message
# box or dialog of the toolkit built anywhere else would skip all of that. Only the places
# below, the prompter's own windows, may name them; every other line found is printed, and the
# script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not set")
endif()
# The toolkit's box behind every prompter, and the framework's box of the prompter the program
# installs.
set(allowed
    "platform/wx/wx_prompter.h"
    "platform/wx/wx_prompter.cpp"
    "Kestrel/KestrelSqlGui/ASMessageBox.h"
    "Kestrel/KestrelSqlGui/ASMessageBox.cpp"
    "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
    "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.cpp"
    "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.h"
    "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.cpp")
# The names whole: the message box's caption string and the boxes' common base only name them.
set(pattern
    "(^|[^A-Za-z0-9_])(wxMessageBox|wxMessageDialog|wxRichMessageDialog|wxGenericMessageDialog)([^A-Za-z0-9_]|$)")
include(${CMAKE_CURRENT_LIST_DIR}/source_check.cmake)
# A comment may name a box without showing one.
function(boxes_allowed file line)
    if(file IN_LIST allowed OR line MATCHES "^//")
        set(line_allowed TRUE PARENT_SCOPE)
    endif()
endfunction()
tavelon_check_sources(HEADING "a message box outside the prompter"
    FOLDERS Kestrel main ui platform engine PATTERN_OF pattern ALLOWED boxes_allowed)
