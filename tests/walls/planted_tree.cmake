# include()d by the planted_*.cmake probes of the source checks.
# check_planted_tree(<what the planted lines are> <text before a line> <text after it>)
# Writes each entry ("<file>|<line>", the file relative to the tree) of the lists `planted` and
# `kept` into a fresh tree at ${WORK}, runs the check ${CHECK} of the wall ${WALL} on it, and
# fails unless the check fails naming every planted file and no kept one. The tree goes when it
# passes.
function(check_planted_tree what before after)
    file(REMOVE_RECURSE ${WORK})
    foreach(entry IN LISTS planted kept)
        string(FIND "${entry}" "|" bar)
        string(SUBSTRING "${entry}" 0 ${bar} file)
        math(EXPR from "${bar} + 1")
        string(SUBSTRING "${entry}" ${from} -1 line)
        file(WRITE ${WORK}/${file} "${before}${line}${after}")
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -DWALL=${WALL} -P ${CHECK}
                    RESULT_VARIABLE result ERROR_VARIABLE output)
    if(result EQUAL 0)
        message(FATAL_ERROR "the check passed a tree with ${what}")
    endif()
    foreach(entry IN LISTS planted kept)
        string(FIND "${entry}" "|" bar)
        string(SUBSTRING "${entry}" 0 ${bar} file)
        string(FIND "${output}" "${file}:" at)
        if(entry IN_LIST planted AND at EQUAL -1)
            message(FATAL_ERROR "the check missed ${file}:\n${output}")
        elseif(NOT entry IN_LIST planted AND NOT at EQUAL -1)
            message(FATAL_ERROR "the check refused ${file}, which may stand:\n${output}")
        endif()
    endforeach()
    file(REMOVE_RECURSE ${WORK})
endfunction()
