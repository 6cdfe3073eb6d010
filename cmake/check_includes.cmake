# cmake -DROOT=<source folder> -DROOMS=<room,room,...> -DTEXT_FLOOR=<unit,unit,...>
#       -P check_includes.cmake
# The walls between the rooms, read from the includes. The library: outside ui/ only the public
# header ui/tavelon_ui.h is included; the rooms of ui/ stand in the order ROOMS gives from the
# bottom up (the list in ui/CMakeLists.txt), and a room includes only its own headers and those
# of the rooms below it, so that no two rooms include each other; a folder of ui/ missing from
# the order is a break too. The program: main/register below main/accounting, the program's entry
# (main/*.cpp) above both, and nothing outside main/ includes the program. The tests and the
# benchmark program, which drive the insides, are left out. The shared code: the rooms of
# platform/ from the bottom up are the text floor (the units TEXT_FLOOR names, the list in
# platform/CMakeLists.txt), odbc/, the rest of platform/ and wx/; each includes only its own and
# lower rooms, and the text floor nothing of the project beyond itself. Every include that
# breaks a wall is printed, and the script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not set")
endif()
if(NOT ROOMS)
    message(FATAL_ERROR "ROOMS not set")
endif()
if(NOT TEXT_FLOOR)
    message(FATAL_ERROR "TEXT_FLOOR not set")
endif()
string(REPLACE "," ";" ROOMS "${ROOMS}")
string(REPLACE "," ";" TEXT_FLOOR "${TEXT_FLOOR}")

function(broken relative text)
    set_property(GLOBAL APPEND PROPERTY walls_broken "${relative}: ${text}")
endfunction()

# The headers of <top>/ the sources of a folder include, as "<source>|<header>" entries.
function(includes_of folder top out)
    set(found)
    file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative ${ROOT} ${source})
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${top}/")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header
                   "${line}")
            list(APPEND found "${relative}|${header}")
        endforeach()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every include of <top>/ from the folder is a break, but those of the headers <allowed> matches.
function(check_no_includes folder top allowed)
    includes_of(${folder} ${top} includes)
    foreach(entry IN LISTS includes)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 source)
        list(GET parts 1 header)
        if(NOT allowed OR NOT header MATCHES "${allowed}")
            broken(${source} ${header})
        endif()
    endforeach()
endfunction()

# check_room_order(<top> <allowed> <room>...): the rooms of <top>/ in one order, lowest first;
# each includes only its own headers, those of the rooms below it and those <allowed> matches.
function(check_room_order top allowed)
    set(rooms ${ARGN})
    foreach(room IN LISTS rooms)
        list(FIND rooms ${room} level)
        includes_of(${top}/${room} ${top} includes)
        foreach(entry IN LISTS includes)
            string(REPLACE "|" ";" parts "${entry}")
            list(GET parts 0 source)
            list(GET parts 1 header)
            if(allowed AND header MATCHES "${allowed}")
                continue()
            endif()
            # A header of another room: allowed only below this one.
            set(other_level -1)
            if(header MATCHES "^${top}/([^/]+)/")
                list(FIND rooms ${CMAKE_MATCH_1} other_level)
            endif()
            if(other_level EQUAL -1 OR other_level GREATER level)
                broken(${source} ${header})
            endif()
        endforeach()
    endforeach()
endfunction()

# The library.
foreach(folder Kestrel main engine platform)
    check_no_includes(${folder} ui "^ui/tavelon_ui\\.h$")
endforeach()
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT}/ui ${ROOT}/ui/*)
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${ROOT}/ui/${folder} AND NOT folder IN_LIST ROOMS)
        broken(ui/${folder} "a room missing from the order of the rooms")
    endif()
endforeach()
check_room_order(ui "^ui/tavelon_ui\\.h$" ${ROOMS})

# The program: its entry (main/*.cpp) stands above the rooms.
check_room_order(main "" register accounting)
foreach(folder Kestrel engine platform ui)
    check_no_includes(${folder} main "")
endforeach()

# The shared code's rooms: 0 the text floor, 1 odbc/, 2 the rest of platform/, 3 wx/.
function(platform_level relative out)
    cmake_path(GET relative STEM LAST_ONLY unit)
    cmake_path(GET relative PARENT_PATH folder)
    if(folder STREQUAL "platform" AND unit IN_LIST TEXT_FLOOR)
        set(level 0)
    elseif(relative MATCHES "^platform/odbc/")
        set(level 1)
    elseif(relative MATCHES "^platform/wx/")
        set(level 3)
    else()
        set(level 2)
    endif()
    set(${out} ${level} PARENT_SCOPE)
endfunction()
file(GLOB_RECURSE sources ${ROOT}/platform/*.cpp ${ROOT}/platform/*.h)
foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${ROOT} ${source})
    cmake_path(GET relative PARENT_PATH folder)
    platform_level(${relative} level)
    file(STRINGS ${source} lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*(\"|<(platform|Kestrel|engine|main|ui)/)")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header
               "${line}")
        # A bare name is a header beside the source.
        if(NOT header MATCHES "/")
            set(header ${folder}/${header})
        endif()
        if(header MATCHES "^platform/")
            platform_level(${header} other_level)
            if(other_level GREATER level)
                broken(${relative} ${header})
            endif()
        elseif(level EQUAL 0 AND header MATCHES "^(Kestrel|engine|main|ui)/")
            broken(${relative} ${header})
        endif()
    endforeach()
endforeach()

get_property(broken GLOBAL PROPERTY walls_broken)
list(REMOVE_DUPLICATES broken)
if(broken)
    list(JOIN broken "\n  " text)
    message(FATAL_ERROR "includes across the walls:\n  ${text}")
endif()
message(STATUS "the walls hold")
