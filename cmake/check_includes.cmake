# cmake -DROOT=<source folder> -DROOMS=<room,room,...> -P check_includes.cmake
# The library's walls, read from the includes: outside ui/ only the public header ui/tavelon_ui.h
# is included; the rooms of ui/ stand in the order ROOMS gives from the bottom up (the list in
# ui/CMakeLists.txt), and a room includes only its own headers and those of the rooms below it,
# so that no two rooms include each other; a folder of ui/ missing from the order is a break
# too. The tests and the benchmark program, which drive the library's insides, are left out.
# Every include that breaks a wall is printed, and the script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not set")
endif()
if(NOT ROOMS)
    message(FATAL_ERROR "ROOMS not set")
endif()
string(REPLACE "," ";" ROOMS "${ROOMS}")

function(broken relative text)
    set_property(GLOBAL APPEND PROPERTY walls_broken "${relative}: ${text}")
endfunction()

# The headers of ui/ the sources of a folder include, as "<source>|<header>" entries.
function(ui_includes folder out)
    set(found)
    file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative ${ROOT} ${source})
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]ui/")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header
                   "${line}")
            list(APPEND found "${relative}|${header}")
        endforeach()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

foreach(folder Kestrel main engine platform)
    ui_includes(${folder} includes)
    foreach(entry IN LISTS includes)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 source)
        list(GET parts 1 header)
        if(NOT header STREQUAL "ui/tavelon_ui.h")
            broken(${source} ${header})
        endif()
    endforeach()
endforeach()

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT}/ui ${ROOT}/ui/*)
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${ROOT}/ui/${folder} AND NOT folder IN_LIST ROOMS)
        broken(ui/${folder} "a room missing from the order of the rooms")
    endif()
endforeach()

foreach(room IN LISTS ROOMS)
    list(FIND ROOMS ${room} level)
    ui_includes(ui/${room} includes)
    foreach(entry IN LISTS includes)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 source)
        list(GET parts 1 header)
        if(header STREQUAL "ui/tavelon_ui.h")
            continue()
        endif()
        # A header of another room: allowed only below this one.
        set(other_level -1)
        if(header MATCHES "^ui/([^/]+)/")
            list(FIND ROOMS ${CMAKE_MATCH_1} other_level)
        endif()
        if(other_level EQUAL -1 OR other_level GREATER level)
            broken(${source} ${header})
        endif()
    endforeach()
endforeach()

get_property(broken GLOBAL PROPERTY walls_broken)
if(broken)
    list(JOIN broken "\n  " text)
    message(FATAL_ERROR "includes across the library's walls:\n  ${text}")
endif()
message(STATUS "the library's walls hold")
