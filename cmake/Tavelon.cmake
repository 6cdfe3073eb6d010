# Shared build helpers.

# wxWidgets as one interface target.
add_library(tavelon_wx INTERFACE)
target_include_directories(tavelon_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tavelon_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(tavelon_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(tavelon_wx INTERFACE ${wxWidgets_LIBRARIES})

# tavelon_add_pch(<name> <header>…)
# One precompiled header of the headers given, made with the compile options of the calling
# folder, for other targets to reuse (PRECOMPILE_HEADERS_REUSE_FROM).
function(tavelon_add_pch name)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp
         CONTENT "// anchors a shared precompiled header\n")
    add_library(${name} STATIC ${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp)
    target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# tavelon_add_wx_pch(<name> [<header>…])
# One precompiled wxWidgets header for the targets that include wxWidgets to reuse
# (tavelon_use_wx); the headers given are added to it. <wx/wxprec.h> alone holds only
# <wx/defs.h> here: it takes the toolkit's headers only with WX_PRECOMP, which only the Windows
# compilers set.
function(tavelon_add_wx_pch name)
    tavelon_add_pch(${name} <wx/wxprec.h> <string> <vector> <memory> ${ARGN})
    target_link_libraries(${name} PUBLIC tavelon_wx)
endfunction()
# The window libraries' units all parse the toolkit's common window headers: loading them costs
# a unit less than parsing them again.
tavelon_add_wx_pch(tavelon_wx_pch <wx/wx.h>)

# Links a target to wxWidgets and reuses the shared precompiled header: the one made at the
# level of optimisation of the caller's folder (TAVELON_WX_PCH, set by the tests' folder), as a
# precompiled header serves only a compile at its own level; a test program's holds the test
# framework too (TAVELON_TEST_PROGRAM_WX_PCH).
function(tavelon_use_wx target)
    target_link_libraries(${target} PUBLIC tavelon_wx)
    set(pch tavelon_wx_pch)
    if(TAVELON_WX_PCH)
        set(pch ${TAVELON_WX_PCH})
    endif()
    get_target_property(test_program ${target} TAVELON_TEST_PROGRAM)
    if(test_program)
        set(pch ${TAVELON_TEST_PROGRAM_WX_PCH})
    endif()
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${pch})
endfunction()

# The toolkit's base part only (strings, dates, files, translations, XML), for logic that must
# not reach a window: its include folder holds just the headers the base part is made of, so a
# window header cannot be included at all.
execute_process(
    COMMAND ${wxWidgets_CONFIG_EXECUTABLE} --toolkit=gtk3 --cxxflags base
    OUTPUT_VARIABLE tavelon_wx_base_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND ${wxWidgets_CONFIG_EXECUTABLE} --toolkit=gtk3 --libs base,xml
    OUTPUT_VARIABLE tavelon_wx_base_libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(tavelon_wx_base_flags UNIX_COMMAND "${tavelon_wx_base_flags}")
separate_arguments(tavelon_wx_base_libs UNIX_COMMAND "${tavelon_wx_base_libs}")
set(tavelon_wx_base_includes)
set(tavelon_wx_base_defines)
set(tavelon_wx_headers)
foreach(flag IN LISTS tavelon_wx_base_flags)
    if(flag MATCHES "^-I(.*)")
        if(EXISTS ${CMAKE_MATCH_1}/wx/setup.h)
            list(APPEND tavelon_wx_base_includes ${CMAKE_MATCH_1})
        else()
            set(tavelon_wx_headers ${CMAKE_MATCH_1})
        endif()
    elseif(flag MATCHES "^-D(.*)")
        list(APPEND tavelon_wx_base_defines ${CMAKE_MATCH_1})
    endif()
endforeach()
# The base part's headers: those reached from its umbrella and its other headers.
set(tavelon_wx_base_tree ${CMAKE_BINARY_DIR}/wx_base_include)
execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -M ${tavelon_wx_base_flags}
            ${PROJECT_SOURCE_DIR}/cmake/wx_base_headers.h
    OUTPUT_VARIABLE tavelon_wx_base_deps COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/cmake/wx_base_headers.h)
string(REGEX MATCHALL "${tavelon_wx_headers}/wx/[^ \t\n\\\\]+" tavelon_wx_base_deps
    "${tavelon_wx_base_deps}")
list(REMOVE_DUPLICATES tavelon_wx_base_deps)
file(REMOVE_RECURSE ${tavelon_wx_base_tree})
foreach(header IN LISTS tavelon_wx_base_deps)
    file(RELATIVE_PATH relative ${tavelon_wx_headers} ${header})
    get_filename_component(folder ${tavelon_wx_base_tree}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${header} ${tavelon_wx_base_tree}/${relative} SYMBOLIC)
endforeach()
list(APPEND tavelon_wx_base_includes ${tavelon_wx_base_tree})

add_library(tavelon_wx_base INTERFACE)
target_include_directories(tavelon_wx_base SYSTEM INTERFACE ${tavelon_wx_base_includes})
target_compile_definitions(tavelon_wx_base INTERFACE ${tavelon_wx_base_defines})
target_compile_options(tavelon_wx_base INTERFACE -pthread)
target_link_libraries(tavelon_wx_base INTERFACE ${tavelon_wx_base_libs})

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch_base_anchor.cpp
     CONTENT "// anchors the base part's precompiled header\n")
add_library(tavelon_wx_base_pch STATIC ${CMAKE_BINARY_DIR}/pch_base_anchor.cpp)
target_link_libraries(tavelon_wx_base_pch PUBLIC tavelon_wx_base)
target_precompile_headers(tavelon_wx_base_pch PRIVATE <wx/string.h> <wx/arrstr.h> <wx/datetime.h>
    <wx/variant.h> <wx/log.h> <wx/intl.h> <string> <vector> <memory>)

# Source files per unity batch: enough to share the headers' parsing, few enough that a change
# to one file recompiles little.
set(TAVELON_UNITY_BATCH_SIZE 8 CACHE STRING "Source files compiled together in one unity batch")

# tavelon_unity(<target>)
# Compiles the target's sources in batches of TAVELON_UNITY_BATCH_SIZE, once every source has been
# added (at the end of its folder). CMake's own unity files name each source by its absolute
# path, so two checkouts of the tree compiled different text and missed each other's compiler
# cache; these name each source by its path in the tree, found through the tree's include folder,
# which the compiler cache's base folder makes relative. A source with compile settings of its
# own, or marked SKIP_UNITY_BUILD_INCLUSION, is compiled alone, as with CMake's unity builds.
function(tavelon_unity target)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    get_target_property(folder ${target} SOURCE_DIR)
    # A deferred call reads its variables when it runs: the target's name goes in as text.
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${folder}]] CALL tavelon_write_unity_batches [[${target}]])")
endfunction()

function(tavelon_write_unity_batches target)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(alone)
    set(batched)
    foreach(source IN LISTS sources)
        set(together FALSE)
        if(source MATCHES "\\.cpp$" AND NOT source MATCHES "\\$<")
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
            file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
            if(NOT relative MATCHES "^\\.\\./")
                set(together TRUE)
                foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS
                                 COMPILE_FLAGS INCLUDE_DIRECTORIES)
                    get_source_file_property(value ${path} DIRECTORY ${folder} ${property})
                    if(value)
                        set(together FALSE)
                    endif()
                endforeach()
            endif()
        endif()
        if(together)
            list(APPEND batched ${relative})
        else()
            list(APPEND alone ${source})
        endif()
    endforeach()
    list(LENGTH batched count)
    if(count LESS 2)
        return()
    endif()
    set(unity_files)
    set(text)
    set(taken 0)
    foreach(relative IN LISTS batched)
        string(APPEND text "#include \"${relative}\"\n")
        math(EXPR taken "${taken} + 1")
        math(EXPR full "${taken} % ${TAVELON_UNITY_BATCH_SIZE}")
        if(full EQUAL 0 OR taken EQUAL count)
            list(LENGTH unity_files index)
            set(file ${CMAKE_CURRENT_BINARY_DIR}/tavelon_unity/${target}_${index}.cpp)
            # Written only when its text changes, so a new configuration rebuilds nothing.
            file(CONFIGURE OUTPUT ${file} CONTENT
                "// Compiled together, by their paths in the tree:\n${text}" @ONLY)
            list(APPEND unity_files ${file})
            set(text)
        endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${alone} ${unity_files})
endfunction()

# The dialog library's folder: the object libraries made below it make up libtavelon_ui.so.
set(TAVELON_UI_FOLDER ${PROJECT_SOURCE_DIR}/ui)
set(TAVELON_TESTS_FOLDER ${PROJECT_SOURCE_DIR}/tests)

# tavelon_component(<target> LOGIC|LOGIC_WX_BASE|WINDOWS [HIDDEN])
# The build settings of one of Tavelon's libraries, in one line:
#   LOGIC          logic without any toolkit (the program's logic libraries);
#   LOGIC_WX_BASE  logic on the toolkit's base part only: no window header can be included;
#   WINDOWS        windows on the whole toolkit, with its precompiled headers;
#   HIDDEN         symbols hidden, for what goes into a shared library with an export map.
# Every one is built in unity batches (tavelon_unity). The kinds of logic are checked at the end of the
# configuration (tavelon_check_walls): none may reach the whole toolkit through what it links.
# An object library made under ui/ is registered as a part of the dialog library
# (libtavelon_ui.so): the library and the tests that link its insides take their objects from
# the registrations (tavelon_ui_object_libraries).
function(tavelon_component target)
    cmake_parse_arguments(C "LOGIC;LOGIC_WX_BASE;WINDOWS;HIDDEN" "" "" ${ARGN})
    if(C_LOGIC)
        set_property(GLOBAL APPEND PROPERTY TAVELON_LOGIC_TARGETS ${target})
    elseif(C_LOGIC_WX_BASE)
        # Privately: a window library over this logic keeps the whole toolkit's settings.
        target_link_libraries(${target} PRIVATE tavelon_wx_base)
        set_target_properties(${target} PROPERTIES
            PRECOMPILE_HEADERS_REUSE_FROM tavelon_wx_base_pch)
        set_property(GLOBAL APPEND PROPERTY TAVELON_LOGIC_WX_BASE_TARGETS ${target})
    elseif(C_WINDOWS)
        tavelon_use_wx(${target})
    else()
        message(FATAL_ERROR "tavelon_component(${target}): say LOGIC, LOGIC_WX_BASE or WINDOWS")
    endif()
    get_target_property(type ${target} TYPE)
    cmake_path(IS_PREFIX TAVELON_UI_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}" in_ui)
    cmake_path(IS_PREFIX TAVELON_TESTS_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}" in_tests)
    if(TAVELON_TESTS_SHARED AND NOT in_tests)
        set_property(GLOBAL APPEND PROPERTY TAVELON_PRODUCT_LIBRARIES ${target})
        tavelon_shared_twin(${target})
    endif()
    # The dialog library's objects also make the shared twins the tests link, which must export
    # them; the library's own exports are still only those of its map. Calls inside the library
    # stay direct, as with hidden symbols.
    if(C_HIDDEN AND in_ui AND TAVELON_TESTS_SHARED)
        target_compile_options(${target} PRIVATE -fno-semantic-interposition)
    elseif(C_HIDDEN)
        target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    # The kind its headers are compiled alone as (tavelon_headers_alone).
    if(C_LOGIC)
        set_target_properties(${target} PROPERTIES TAVELON_KIND logic)
    elseif(C_LOGIC_WX_BASE)
        set_target_properties(${target} PROPERTIES TAVELON_KIND wx_base)
    else()
        set_target_properties(${target} PROPERTIES TAVELON_KIND windows)
    endif()
    if(type STREQUAL "OBJECT_LIBRARY" AND in_ui)
        set_property(GLOBAL APPEND PROPERTY TAVELON_UI_OBJECT_LIBRARIES ${target})
    endif()
    # Before the unity batches take the place of the sources.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_CURRENT_SOURCE_DIR}]] \
        CALL tavelon_header_set [[${target}]])")
    tavelon_unity(${target})
endfunction()

# tavelon_header_set(<target>)
# Declares the target's headers as its header set, which the test build compiles one by one
# (tavelon_headers_alone): the header beside each of its sources, and the headers without a source
# of their own in the folders of its sources, which go to the first library made there.
function(tavelon_header_set target)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "\\$<")
    set(headers)
    set(folders)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" generated)
        if(generated)
            continue()
        endif()
        cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
        if(EXISTS ${header})
            list(APPEND headers ${header})
        endif()
        cmake_path(GET path PARENT_PATH source_folder)
        list(APPEND folders ${source_folder})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    get_property(claimed GLOBAL PROPERTY TAVELON_HEADER_FOLDERS)
    if(claimed)
        list(REMOVE_ITEM folders ${claimed})
    endif()
    set_property(GLOBAL APPEND PROPERTY TAVELON_HEADER_FOLDERS ${folders})
    foreach(source_folder IN LISTS folders)
        file(GLOB folder_headers ${source_folder}/*.h)
        foreach(header IN LISTS folder_headers)
            cmake_path(REPLACE_EXTENSION header LAST_ONLY .cpp OUTPUT_VARIABLE source)
            if(NOT EXISTS ${source})
                list(APPEND headers ${header})
            endif()
        endforeach()
    endforeach()
    if(headers)
        target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}
                       FILES ${headers})
        # Compiled alone once every library is known (tavelon_headers_alone).
        set_property(GLOBAL APPEND PROPERTY TAVELON_ALONE_TARGETS ${target})
    endif()
endfunction()

# The sets of headers a header compiled alone may find precompiled, for each kind of library,
# largest first ("|" between a set's headers): a header is compiled after the first set that its
# own includes, and those of the headers it reaches, name whole (cmake/headers_within.py).
# Including a header sooner than the header itself would changes nothing for a header that
# includes it anyway, so a missing include is still found. Parsing the standard library's and the
# toolkit's headers again for each of some 450 headers was a third of the check's time. What is
# left is mostly the templates each header's inline code uses, made again in every unit; the data
# set's, which some 50 headers reach, are made once in a set of their own (a third off those
# headers). The dialog base's, reached by some 30, gained nothing beside the loading of a larger
# precompiled header on a busy machine.
set(tavelon_alone_sets_logic "Kestrel/KestrelBase/tdataset.h|string|vector|functional"
    "string|vector|functional" "string")
set(tavelon_alone_sets_wx_base "wx/string.h|string|vector|functional" "wx/string.h" "string")
set(tavelon_alone_sets_windows "wx/window.h|wx/string.h|string|vector|functional" "wx/window.h"
    "wx/string.h" "string")

# The settings of a header compiled alone of the given kind, and of its precompiled header.
function(tavelon_alone_settings target kind)
    # Only parsed: neither optimised nor described for the debugger.
    target_compile_options(${target} PRIVATE -O0 -g0 -pthread)
    if(kind STREQUAL "wx_base")
        target_link_libraries(${target} PRIVATE tavelon_wx_base)
    elseif(kind STREQUAL "windows")
        target_link_libraries(${target} PRIVATE tavelon_wx)
    endif()
endfunction()

# tavelon_alone_precompiled_headers()
# One precompiled header for each set of each kind, made once at the top of the tree (where no
# folder's own options reach it) and built only for the headers that reuse it.
function(tavelon_alone_precompiled_headers)
    foreach(kind logic wx_base windows)
        list(LENGTH tavelon_alone_sets_${kind} count)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            set(name tavelon_alone_pch_${kind}_${index})
            list(GET tavelon_alone_sets_${kind} ${index} set)
            string(REPLACE "|" ";" set "${set}")
            set(headers)
            foreach(header IN LISTS set)
                list(APPEND headers <${header}>)
            endforeach()
            file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/headers_alone/${name}.cpp
                 CONTENT "// anchors a precompiled header of the headers compiled alone\n")
            add_library(${name} OBJECT EXCLUDE_FROM_ALL
                        ${CMAKE_BINARY_DIR}/headers_alone/${name}.cpp)
            tavelon_alone_settings(${name} ${kind})
            # The tree's own headers in a set are found by their paths in the tree.
            target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
            target_precompile_headers(${name} PRIVATE ${headers})
        endforeach()
    endforeach()
endfunction()

# tavelon_headers_alone()
# Each library's headers compiled alone, a unit each, with the library's usage requirements and no
# unity batch, for the test headers_compile_alone: after the largest precompiled set of standard
# and toolkit headers that its includes reach anyway, or after none. Called at the end of the
# configuration, so that the tree is scanned once for each kind of library.
function(tavelon_headers_alone)
    get_property(targets GLOBAL PROPERTY TAVELON_ALONE_TARGETS)
    foreach(kind logic wx_base windows)
        set(relatives)
        set(owners)
        foreach(target IN LISTS targets)
            get_target_property(target_kind ${target} TAVELON_KIND)
            if(NOT target_kind STREQUAL kind)
                continue()
            endif()
            get_target_property(headers ${target} HEADER_SET)
            foreach(header IN LISTS headers)
                file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
                list(APPEND relatives ${relative})
                set(owner_${relative} ${target})
                set(group_${relative} none)
            endforeach()
            list(APPEND owners ${target})
        endforeach()
        if(NOT relatives)
            continue()
        endif()
        set(arguments)
        foreach(set IN LISTS tavelon_alone_sets_${kind})
            list(APPEND arguments "--set=${set}")
        endforeach()
        execute_process(
            COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/headers_within.py
                    ${PROJECT_SOURCE_DIR} "${wxWidgets_INCLUDE_DIRS}" ${arguments} -- ${relatives}
            OUTPUT_VARIABLE chosen COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "\n" ";" chosen "${chosen}")
        foreach(line IN LISTS chosen)
            if(line MATCHES "^([0-9]+) (.+)$")
                set(group_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
            endif()
        endforeach()
        foreach(relative IN LISTS relatives)
            set(target ${owner_${relative}})
            set(group ${group_${relative}})
            set(source ${CMAKE_BINARY_DIR}/headers_alone/${target}/${relative}.cpp)
            file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${relative}\"\n")
            list(APPEND sources_${target}_${group} ${source})
        endforeach()
        list(LENGTH tavelon_alone_sets_${kind} count)
        math(EXPR last "${count} - 1")
        foreach(target IN LISTS owners)
            foreach(group RANGE ${last})
                tavelon_alone_group(${target} ${kind} ${group} "${sources_${target}_${group}}")
            endforeach()
            tavelon_alone_group(${target} ${kind} none "${sources_${target}_none}")
        endforeach()
    endforeach()
endfunction()

# One object library of a library's headers compiled alone after the same precompiled set (its
# index among the kind's sets), or after none.
function(tavelon_alone_group target kind group sources)
    if(NOT sources)
        return()
    endif()
    set(name ${target}_headers_alone_${group})
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${sources})
    target_link_libraries(${name} PRIVATE ${target})
    tavelon_alone_settings(${name} ${kind})
    if(NOT group STREQUAL "none")
        set_target_properties(${name} PROPERTIES
            PRECOMPILE_HEADERS_REUSE_FROM tavelon_alone_pch_${kind}_${group})
    endif()
    add_dependencies(headers_compile_alone ${name})
endfunction()

# Every target that target links, directly or through others, into the named variable.
function(tavelon_linked_closure target out)
    set(seen)
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(NOT TARGET ${current} OR current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(type ${current} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            # $<LINK_ONLY:x> and the like name a target too.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            list(APPEND queue ${link})
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The object libraries registered for the dialog library, in the order they were made.
function(tavelon_ui_object_libraries out)
    get_property(objects GLOBAL PROPERTY TAVELON_UI_OBJECT_LIBRARIES)
    set(${out} ${objects} PARENT_SCOPE)
endfunction()

# tavelon_link_ui_objects(<target> [<object library>...])
# Links the objects of the dialog library's object libraries named and of every registered one
# they link, directly or through others (objects do not pass on through an object library by
# themselves), and what those link. With no library named, every registered one and what the
# shared library links: for a program that calls the exports in-process rather than loading
# the library, so that a new room reached by the exports needs no edit in the tests.
function(tavelon_link_ui_objects target)
    tavelon_ui_object_libraries(registered)
    set(named ${ARGN})
    if(NOT named)
        target_link_libraries(${target} PRIVATE ${registered})
        get_target_property(links tavelon_ui LINK_LIBRARIES)
        target_link_libraries(${target} PRIVATE ${links})
        return()
    endif()
    set(objects)
    foreach(library IN LISTS named)
        tavelon_linked_closure(${library} closure)
        foreach(linked IN LISTS closure)
            if(linked IN_LIST registered AND NOT linked IN_LIST objects)
                list(APPEND objects ${linked})
            endif()
        endforeach()
    endforeach()
    target_link_libraries(${target} PRIVATE ${objects})
endfunction()

# The room of ui/ an object library of the dialog library was made in, into the named variable.
function(tavelon_ui_room target out)
    get_target_property(folder ${target} SOURCE_DIR)
    file(RELATIVE_PATH relative ${TAVELON_UI_FOLDER} ${folder})
    string(REGEX REPLACE "/.*" "" room "${relative}")
    set(${out} ${room} PARENT_SCOPE)
endfunction()

# The wall between logic and windows: a logic library that could include a window header stops
# the configuration. So does an object library of the dialog library that links one of a room
# above its own in the rooms' order (TAVELON_UI_ROOMS, ui/CMakeLists.txt).
function(tavelon_check_walls)
    get_property(rooms GLOBAL PROPERTY TAVELON_UI_ROOMS)
    tavelon_ui_object_libraries(registered)
    foreach(target IN LISTS registered)
        tavelon_ui_room(${target} room)
        list(FIND rooms ${room} level)
        get_target_property(links ${target} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            if(link IN_LIST registered)
                tavelon_ui_room(${link} other)
                list(FIND rooms ${other} other_level)
                if(level EQUAL -1 OR other_level GREATER level)
                    message(FATAL_ERROR "${target} (ui/${room}) links ${link} of ui/${other}, "
                                        "a room above it")
                endif()
            endif()
        endforeach()
    endforeach()
    get_property(logic GLOBAL PROPERTY TAVELON_LOGIC_TARGETS)
    get_property(logic_base GLOBAL PROPERTY TAVELON_LOGIC_WX_BASE_TARGETS)
    foreach(target IN LISTS logic logic_base)
        tavelon_linked_closure(${target} closure)
        set(forbidden tavelon_wx)
        if(target IN_LIST logic)
            list(APPEND forbidden tavelon_wx_base)
        endif()
        foreach(toolkit IN LISTS forbidden)
            if(toolkit IN_LIST closure)
                message(FATAL_ERROR "${target} is logic but reaches ${toolkit}: windows belong "
                                    "in a window library")
            endif()
        endforeach()
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(reused STREQUAL "tavelon_wx_pch")
            message(FATAL_ERROR "${target} is logic but reuses the toolkit's whole headers")
        endif()
    endforeach()
endfunction()

# What every test finds in its environment: the tree's folder, for the data the tests read from
# it (tavelon/test/test_paths.h). Never compiled in, so that another checkout of the same tree
# compiles the same text and hits the compiler cache.
set(TAVELON_TEST_ENVIRONMENT "TAVELON_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

# tavelon_add_tests(<name> LABEL unit|db|gui [db|gui] SOURCES ... [UI ...] [LIBS ...] [LOCK <name>]
#                   [SHARDS <count>] [TIMEOUT <seconds>] [PROCESSORS <count>] [COST <seconds>])
# One test program, run by CTest as one test (scripts/lib/test_program), or as SHARDS tests that
# each run a part of its cases (<name>_part<k>of<count>). The labels say what the program needs:
# "db" the database, "gui" a display; a GUI program's run gets a screen and a window manager of its
# own. A failed run names its failed cases at the end of its output. UI names the dialog library's
# object libraries under test: their objects and those of the library's object libraries below
# them are linked (tavelon_link_ui_objects). LOCK names what the program's tests change and cannot
# share with another run, such as a folder of the build: such runs go one at a time, beside every
# other test. TIMEOUT is one run's limit (default 120 s for a whole program, 240 s with a display);
# PROCESSORS the cores one run keeps busy (default 1: a program with its screen, X server and
# window manager included, was measured at 0.3–1.0 cores, TAVELON_TEST_USAGE in scripts/test), so
# that a pass at one job per core does not ask for more than the cores. COST is
# about how long one run takes on an idle machine: the longest start first, so that a pass on a
# fresh clone, with no times of an earlier pass, does not end waiting on one long program.
function(tavelon_add_tests name)
    cmake_parse_arguments(T "" "LOCK;SHARDS;TIMEOUT;PROCESSORS;COST" "LABEL;SOURCES;LIBS;UI"
                          ${ARGN})
    add_executable(${name} ${T_SOURCES})
    if("gui" IN_LIST T_LABEL)
        target_link_libraries(${name} PRIVATE tavelon_test_gui_main)
        tavelon_use_wx(${name})
        # The toolkit's and the test framework's headers parsed once (tests/CMakeLists.txt).
        set_target_properties(${name} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM tavelon_test_gui_pch)
    else()
        target_link_libraries(${name} PRIVATE tavelon_test_main)
        # The test framework parsed once; a program on the toolkit takes the one made with its
        # flags (tavelon_use_wx).
        set_target_properties(${name} PROPERTIES TAVELON_TEST_PROGRAM ON
            PRECOMPILE_HEADERS_REUSE_FROM tavelon_test_program_pch)
    endif()
    if("db" IN_LIST T_LABEL)
        target_link_libraries(${name} PRIVATE tavelon_test_db)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    if(T_UI)
        tavelon_link_ui_objects(${name} ${T_UI})
    endif()
    # Compiled in unity batches like the libraries: the test and toolkit headers are parsed once
    # per batch rather than once per source.
    tavelon_unity(${name})

    set(runner ${PROJECT_SOURCE_DIR}/scripts/lib/test_program)
    set(screen)
    set(timeout 120)
    set(processors 1)
    if("gui" IN_LIST T_LABEL)
        set(screen --screen 1440x900)
        set(timeout 240)
    endif()
    if(T_TIMEOUT)
        set(timeout ${T_TIMEOUT})
    endif()
    tavelon_sanitized_timeout(timeout)
    if(T_PROCESSORS)
        set(processors ${T_PROCESSORS})
    endif()
    if(NOT T_SHARDS)
        set(T_SHARDS 1)
    endif()
    foreach(index RANGE 1 ${T_SHARDS})
        if(T_SHARDS EQUAL 1)
            set(test ${name})
            set(shard)
        else()
            set(test ${name}_part${index}of${T_SHARDS})
            math(EXPR from0 "${index} - 1")
            set(shard --shard ${from0}/${T_SHARDS})
        endif()
        add_test(NAME ${test} COMMAND ${runner} ${screen} ${shard} --timeout ${timeout}
                                      $<TARGET_FILE:${name}>)
        tavelon_test_properties(${test} "${T_LABEL}" ${timeout} ${processors} "${T_LOCK}"
                                "${T_COST}")
    endforeach()
endfunction()

# A test program run as on an office's machine whose C library has no Polish locale: LOCPATH
# names a folder holding only C.utf8, so pl_PL.UTF-8 cannot be set whatever this machine has.
function(tavelon_without_polish_locale test)
    set(folder ${CMAKE_BINARY_DIR}/tests/no_polish_locale)
    file(MAKE_DIRECTORY ${folder})
    if(EXISTS /usr/lib/locale/C.utf8 AND NOT EXISTS ${folder}/C.utf8)
        file(CREATE_LINK /usr/lib/locale/C.utf8 ${folder}/C.utf8 SYMBOLIC)
    endif()
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "LOCPATH=${folder}"
                 "LANG=pl_PL.UTF-8")
endfunction()

# A run's limits catch a hang, not a slow run: instrumented code runs two to three times slower,
# so a sanitized build's runs get three times the time.
macro(tavelon_sanitized_timeout variable)
    if(TAVELON_SANITIZE)
        math(EXPR ${variable} "${${variable}} * 3")
    endif()
endmacro()

# The properties every test program's run has: its labels, CTest's time-out a minute beyond the
# runner's own (which ends the program first and says where it was), its weight and lock.
function(tavelon_test_properties test labels timeout processors lock cost)
    math(EXPR limit "${timeout} + 60")
    set_tests_properties(${test} PROPERTIES LABELS "${labels}" TIMEOUT ${limit}
        PROCESSORS ${processors} ENVIRONMENT "${TAVELON_TEST_ENVIRONMENT}")
    if(lock)
        set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${lock})
    endif()
    if(cost)
        set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
endfunction()

# tavelon_add_test_on_screen(<test program> <width>x<height> [SHARDS <count>] [TIMEOUT <seconds>]
#                            [PROCESSORS <n>] [COST <seconds>])
# Runs the whole program once more on a virtual screen of that size with a window manager of its
# own, so that windows are also looked at on a smaller screen; in SHARDS parts as
# tavelon_add_tests runs them.
function(tavelon_add_test_on_screen name size)
    cmake_parse_arguments(T "" "SHARDS;TIMEOUT;PROCESSORS;COST" "" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 240)
    endif()
    tavelon_sanitized_timeout(T_TIMEOUT)
    if(NOT T_PROCESSORS)
        set(T_PROCESSORS 1)
    endif()
    if(NOT T_SHARDS)
        set(T_SHARDS 1)
    endif()
    foreach(index RANGE 1 ${T_SHARDS})
        if(T_SHARDS EQUAL 1)
            set(test ${name}_${size})
            set(shard)
        else()
            set(test ${name}_${size}_part${index}of${T_SHARDS})
            math(EXPR from0 "${index} - 1")
            set(shard --shard ${from0}/${T_SHARDS})
        endif()
        add_test(NAME ${test}
            COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/test_program --screen ${size} ${shard}
                    --timeout ${T_TIMEOUT} $<TARGET_FILE:${name}>)
        tavelon_test_properties(${test} "gui;db" ${T_TIMEOUT} ${T_PROCESSORS} "" "${T_COST}")
    endforeach()
endfunction()
