# The recording stand-in for libtavelon_ui.so: its objects compiled once, linked into the complete
# stand-in and into one variant per bound export that hides that export through its version
# script. Each lands in its own folder as libtavelon_ui.so, the name the program loads.

set(standin_dir ${CMAKE_BINARY_DIR}/dialog_standin)
set(standin_extras tavelon_standin_record tavelon_standin_script)

# The library's exports, in binding order, from its own export map.
file(STRINGS ${PROJECT_SOURCE_DIR}/ui/tavelon_ui.map standin_map_lines REGEX "^[ \t]+[a-z_0-9]+;")
set(standin_exports)
foreach(line IN LISTS standin_map_lines)
    string(REGEX REPLACE "^[ \t]+([a-z_0-9]+);.*" "\\1" name "${line}")
    list(APPEND standin_exports ${name})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/tavelon_ui.map)
# gus_dialog and deprec_args_test are exported but never bound.
set(standin_bound ${standin_exports})
list(REMOVE_ITEM standin_bound gus_dialog deprec_args_test)

add_library(tavelon_dialog_standin_objects OBJECT ${CMAKE_CURRENT_LIST_DIR}/dialog_library_standin.cpp)
target_include_directories(tavelon_dialog_standin_objects PRIVATE ${PROJECT_SOURCE_DIR})
# Hidden by default; and no unique symbols, so that dlclose really unloads the library.
target_compile_options(tavelon_dialog_standin_objects PRIVATE
    -fvisibility=hidden -fvisibility-inlines-hidden -fno-gnu-unique)

# tavelon_dialog_standin(<target> <folder> <hidden export or "">)
function(tavelon_dialog_standin target folder hidden)
    set(kept ${standin_exports} ${standin_extras})
    if(hidden)
        list(REMOVE_ITEM kept ${hidden})
    endif()
    list(JOIN kept ";\n    " globals)
    set(map ${standin_dir}/maps/${target}.map)
    # Written only when its text changes: a new time stamp would link every stand-in again.
    file(CONFIGURE OUTPUT ${map}
         CONTENT "{\n  global:\n    ${globals};\n  local:\n    *;\n};\n" @ONLY)
    add_library(${target} SHARED $<TARGET_OBJECTS:tavelon_dialog_standin_objects>)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME tavelon_ui
        LIBRARY_OUTPUT_DIRECTORY ${folder}
        LINK_DEPENDS ${map})
    target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined)
endfunction()

tavelon_dialog_standin(tavelon_dialog_standin ${standin_dir} "")
add_custom_target(tavelon_dialog_standins)
add_dependencies(tavelon_dialog_standins tavelon_dialog_standin)
foreach(name IN LISTS standin_bound)
    tavelon_dialog_standin(tavelon_dialog_standin_without_${name}
                           ${standin_dir}/without_${name} ${name})
    add_dependencies(tavelon_dialog_standins tavelon_dialog_standin_without_${name})
endforeach()

# Gives a test program the stand-ins and the folder they are in.
function(tavelon_use_dialog_standin target)
    add_dependencies(${target} tavelon_dialog_standins)
endfunction()
