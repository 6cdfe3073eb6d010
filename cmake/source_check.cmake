# The source checks' one reading (check_*.cmake, each run with cmake -DROOT=<source folder> -P):
# every line of the product's sources under the folders given that matches the pattern is found,
# unless the check's own rule lets it stand; the lines found are printed under the heading, and
# the script fails.
#
# tavelon_check_sources(HEADING <text> PATTERN_OF <variable> FOLDERS <folder>...
#                       [ALLOWED <function>])
# The pattern is the named variable's (a regular expression may hold ";", which an argument
# would split).
# ALLOWED names a function called with a line's file (relative to ROOT) and the line, stripped;
# it sets `line_allowed` in its caller's scope to a true value for a line that may stand.
function(tavelon_check_sources)
    cmake_parse_arguments(arg "" "HEADING;PATTERN_OF;ALLOWED" "FOLDERS" ${ARGN})
    set(found)
    foreach(folder IN LISTS arg_FOLDERS)
        file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
        foreach(source IN LISTS sources)
            file(RELATIVE_PATH relative ${ROOT} ${source})
            file(STRINGS ${source} lines REGEX "${${arg_PATTERN_OF}}")
            foreach(line IN LISTS lines)
                string(STRIP "${line}" line)
                set(line_allowed FALSE)
                if(arg_ALLOWED)
                    cmake_language(CALL ${arg_ALLOWED} "${relative}" "${line}")
                endif()
                if(NOT line_allowed)
                    list(APPEND found "${relative}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    if(found)
        list(JOIN found "\n  " text)
        message(FATAL_ERROR "${arg_HEADING}:\n  ${text}")
    endif()
endfunction()

# tavelon_marked_line(<result> <entries variable> <file> <line>)
# Sets <result> in its caller's scope to whether an entry "<file>|<mark>" of the list names the
# file (relative to ROOT) and the line matches its mark, a regular expression.
function(tavelon_marked_line result entries relative line)
    set(marked FALSE)
    foreach(entry IN LISTS ${entries})
        string(FIND "${entry}" "|" bar)
        string(SUBSTRING "${entry}" 0 ${bar} file)
        if(file STREQUAL relative)
            math(EXPR from "${bar} + 1")
            string(SUBSTRING "${entry}" ${from} -1 mark)
            if(line MATCHES "${mark}")
                set(marked TRUE)
            endif()
        endif()
    endforeach()
    set(${result} ${marked} PARENT_SCOPE)
endfunction()
