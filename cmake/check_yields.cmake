# cmake -DROOT=<source folder> -P check_yields.cmake
# Only platform/wx turns a nested event loop (Yield, YieldFor, SafeYield) or runs the toolkit's
# queued events by hand (ProcessPendingEvents, ProcessIdle, a loop's Dispatch or Pending), where
# the toolkit needs a pass of its own: anywhere else a handler run inside the nested loop may
# start the same work again, or wait in a yield within a yield, which does nothing. The product's
# folders are read (the tests and the benchmark program are left out); every call found is
# printed, and the script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_check.cmake)
set(pattern
    "(^|[^A-Za-z0-9_])((wx)?(Safe)?Yield(For)?|ProcessPendingEvents|ProcessIdle)[ \t]*\\(|(\\.|->)(Dispatch|Pending)[ \t]*\\([ \t]*\\)")
function(yields_allowed file line)
    if(file MATCHES "^platform/wx/")
        set(line_allowed TRUE PARENT_SCOPE)
    endif()
endfunction()
tavelon_check_sources(HEADING "a nested event loop outside platform/wx" FOLDERS Kestrel main ui
    platform PATTERN_OF pattern ALLOWED yields_allowed)
