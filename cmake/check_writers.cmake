# cmake -DROOT=<source folder> -P check_writers.cmake
# Every file the program or a script writes for the user goes through the one writer
# (platform/replacing_file: a temporary name beside the file, synced, renamed when whole, the
# earlier file's owner, group, mode and attributes kept). A file opened for writing anywhere
# else (a stream, fopen for writing, open with a writing flag, a temporary-file call or one of
# the toolkit's writers) is printed, and the script fails; the places below write what is no
# user's file, each named with the mark its lines carry.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not set")
endif()
# <file>|<what each of its writing lines holds>: the writer itself, the debug log, the receive
# journal (opened once, new, appended record by record), the single-instance lock (no content),
# the ports (devices), the scripts' append (adds where the file stands), the report page in
# its scratch folder (new, in the runtime folder) and a scripted report's spool (a file with no
# name in the runtime folder, gone with its descriptor).
set(allowed
    "platform/replacing_file.cpp|.*"
    "Kestrel/KestrelBase/idebug.cpp|O_NOFOLLOW"
    "ui/stocktaking/receive_journal.cpp|O_EXCL"
    "platform/instance_lock.cpp|O_NOFOLLOW"
    "ui/ports/communicator.cpp|isCom"
    "engine/ext_file.cpp|O_CREAT \\| O_APPEND,|\\(flags & O_CREAT\\)"
    "main/accounting/report_page.cpp|O_EXCL"
    "ui/reports/spooled_page.cpp|O_TMPFILE")
set(writing
    "(^|[^A-Za-z_:])(std::)?o?fstream[ \t]*[({a-z_]"
    "fopen[ \t]*\\([^;]*\"[^\"]*[wa+][^\"]*\""
    "freopen[ \t]*\\("
    "O_(WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)"
    "(^|[^A-Za-z_])(mkstemps?|mkostemps?|creat|tmpfile)[ \t]*\\("
    "wxFile::(write|write_append|write_excl)"
    "wxF?FileOutputStream|wxTempF?File|wxFFile[ \t]+[a-z_]"
    "->SaveFile[ \t]*\\(|\\.SaveFile[ \t]*\\(")
list(JOIN writing "|" pattern)
include(${CMAKE_CURRENT_LIST_DIR}/source_check.cmake)
# Comments and includes name writers without opening anything; an allowed file's lines stand
# where they hold its mark.
function(writers_allowed relative line)
    if(line MATCHES "^(//|#include)")
        set(line_allowed TRUE PARENT_SCOPE)
        return()
    endif()
    tavelon_marked_line(marked allowed "${relative}" "${line}")
    set(line_allowed ${marked} PARENT_SCOPE)
endfunction()
tavelon_check_sources(HEADING "a file opened for writing outside the one writer"
    FOLDERS Kestrel main ui platform engine PATTERN_OF pattern ALLOWED writers_allowed)
