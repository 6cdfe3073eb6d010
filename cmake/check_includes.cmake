# cmake -DROOT=<source folder> -P check_includes.cmake
# The library's walls, read from the includes: outside ui/ only the public header ui/tavelon_ui.h
# is included; ui/core/ includes nothing from the folders above it; no room includes the front
# door ui/library/. The tests and the benchmark program, which drive the library's insides, are
# left out. Every include that breaks a wall is printed, and the script fails.
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not set")
endif()
# check_folder(<folder> <regex of allowed headers> <regex of forbidden headers> [<top>]), "" for
# none: of the includes of <top>/ (ui/ unless given).
function(check_folder folder allowed forbidden)
    set(top ui)
    if(ARGC GREATER 3)
        set(top ${ARGV3})
    endif()
    file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${top}/")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
            if((allowed AND NOT header MATCHES "${allowed}") OR
               (forbidden AND header MATCHES "${forbidden}"))
                file(RELATIVE_PATH relative ${ROOT} ${source})
                set_property(GLOBAL APPEND PROPERTY walls_broken "${relative}: ${header}")
            endif()
        endforeach()
    endforeach()
endfunction()

foreach(folder Kestrel main engine platform)
    check_folder(${folder} "^ui/tavelon_ui\\.h$" "")
endforeach()
check_folder(ui/core "^ui/(core/|tavelon_ui\\.h$)" "")
file(GLOB rooms LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/ui/*)
foreach(room IN LISTS rooms)
    if(IS_DIRECTORY ${ROOT}/${room} AND NOT room STREQUAL "ui/library" AND NOT room STREQUAL "ui/core")
        # A room may know the core and the rooms beside it, never the front door.
        check_folder(${room} "" "^ui/library/")
    endif()
endforeach()

# check_room_order(<top> <room>...): the rooms of <top>/ in one order, lowest first; each
# includes only itself and the rooms below it, so no two include each other.
function(check_room_order top)
    set(below)
    foreach(room IN LISTS ARGN)
        list(APPEND below ${room})
        list(JOIN below "|" rooms)
        check_folder(${top}/${room} "^${top}/(${rooms})/" "" ${top})
    endforeach()
endfunction()

# The program's rooms: the register below the accounting side. The program's entry (main/*.cpp)
# stands above them all, and nothing outside main/ includes the program.
check_room_order(main register accounting)
foreach(folder Kestrel engine platform ui)
    check_folder(${folder} "" "^main/" main)
endforeach()

get_property(broken GLOBAL PROPERTY walls_broken)
if(broken)
    list(JOIN broken "\n  " text)
    message(FATAL_ERROR "includes across the library's walls:\n  ${text}")
endif()
message(STATUS "the library's walls hold")
