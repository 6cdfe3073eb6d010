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
set(found)
foreach(folder Kestrel main ui)
    file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative ${ROOT} ${source})
        # A base list naming the toolkit's dialog (its own line or after another base), or an
        # event table whose base is it.
        file(STRINGS ${source} lines REGEX
             "(:|,)[ \t]*((public|protected|private)[ \t]+)?(virtual[ \t]+)?wxDialog[ \t]*([{,]|$)|EVENT_TABLE[ \t]*\\([^,]+,[ \t]*wxDialog[ \t]*\\)")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            list(APPEND found "${relative}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "a dialog not on the dialog base:\n  ${text}")
endif()
