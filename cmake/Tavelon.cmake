# Shared build helpers.

# wxWidgets as one interface target.
add_library(tavelon_wx INTERFACE)
target_include_directories(tavelon_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tavelon_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(tavelon_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(tavelon_wx INTERFACE ${wxWidgets_LIBRARIES})

# One precompiled wxWidgets header, reused by every target that includes wxWidgets.
file(WRITE ${CMAKE_BINARY_DIR}/pch_anchor.cpp "// anchors the shared precompiled header\n")
add_library(tavelon_wx_pch STATIC ${CMAKE_BINARY_DIR}/pch_anchor.cpp)
target_link_libraries(tavelon_wx_pch PUBLIC tavelon_wx)
target_precompile_headers(tavelon_wx_pch PRIVATE <wx/wxprec.h> <string> <vector> <memory>)

# Links a target to wxWidgets and reuses the shared precompiled header.
function(tavelon_use_wx target)
    target_link_libraries(${target} PUBLIC tavelon_wx)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM tavelon_wx_pch)
endfunction()

# tavelon_add_tests(<name> LABEL unit|db|gui [db|gui] SOURCES ... [LIBS ...])
# One test program; every test case becomes its own CTest test with the labels, which say what
# the program needs: "db" the database, "gui" a display. A program may need both.
function(tavelon_add_tests name)
    cmake_parse_arguments(T "" "" "LABEL;SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    if("gui" IN_LIST T_LABEL)
        target_link_libraries(${name} PRIVATE tavelon_test_gui_main)
        tavelon_use_wx(${name})
    else()
        target_link_libraries(${name} PRIVATE tavelon_test_main)
    endif()
    if("db" IN_LIST T_LABEL)
        target_link_libraries(${name} PRIVATE tavelon_test_db)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    set(props LABELS "${T_LABEL}" TIMEOUT 120)
    if("gui" IN_LIST T_LABEL)
        # One window at a time on the virtual display.
        list(APPEND props RESOURCE_LOCK display)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()
