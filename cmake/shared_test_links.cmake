# The test programs link the product's libraries as shared libraries.
#
# A hundred test programs link the same static libraries, so a change to one product file used
# to relink every one of them: some 35 s at -j3 for a file of the platform, against the one
# compile of 4 s. Here each product library the tests link gets a shared twin made of the same
# objects (nothing is compiled twice), and every target of the tests links the twins in its
# place; with CMAKE_LINK_DEPENDS_NO_SHARED a program is not relinked when a library it links
# changes. The product is linked as before: the program, the dialog library and the engine keep
# their own static copies, and what is installed is unchanged.

# tavelon_shared_twin(<library>)
# Makes the shared twin of a product library (static or object) in the library's own folder,
# where the names it links are known; what it links is set once every library is made
# (tavelon_share_test_links). Built only for the test programs that link it.
function(tavelon_shared_twin library)
    add_library(${library}_shared SHARED EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${library}>)
    set_target_properties(${library}_shared PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/shared)
    # Every symbol its objects need is found in what it links, as a static library's users found
    # them.
    target_link_options(${library}_shared PRIVATE -Wl,--no-undefined)
endfunction()

# What a twin links: what its library links, the twins in place of the product's libraries;
# what a static library links only for itself ($<LINK_ONLY:…>) stays with the twin. And what
# compiling against the library needs, unchanged: a test unit compiles the same text with the
# same options (its precompiled header and the compiler cache still fit).
function(tavelon_twin_settings library)
    set(twin ${library}_shared)
    get_target_property(links ${library} LINK_LIBRARIES)
    # A library that links nothing has no such property.
    if(NOT links)
        set(links)
    endif()
    tavelon_twin_links("${links}" links)
    get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
    if(NOT interface)
        set(interface)
    endif()
    list(FILTER interface EXCLUDE REGEX "^\\$<LINK_ONLY:")
    tavelon_twin_links("${interface}" interface)
    set_target_properties(${twin} PROPERTIES LINK_LIBRARIES "${links}"
                                             INTERFACE_LINK_LIBRARIES "${interface}")
    foreach(property INCLUDE_DIRECTORIES SYSTEM_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                     COMPILE_OPTIONS COMPILE_FEATURES LINK_OPTIONS LINK_DIRECTORIES)
        get_target_property(value ${library} INTERFACE_${property})
        if(value)
            set_target_properties(${twin} PROPERTIES INTERFACE_${property} "${value}")
        endif()
    endforeach()
endfunction()

# tavelon_twin_links(<links> <out>)
# The link items given, each product library replaced by its twin (inside $<LINK_ONLY:…> too).
function(tavelon_twin_links links out)
    get_property(products GLOBAL PROPERTY TAVELON_PRODUCT_LIBRARIES)
    set(mapped)
    foreach(link IN LISTS links)
        set(name "${link}")
        set(wrapped FALSE)
        if(link MATCHES "^\\$<LINK_ONLY:(.*)>$")
            set(name "${CMAKE_MATCH_1}")
            set(wrapped TRUE)
        endif()
        if(name IN_LIST products)
            set(twin ${name}_shared)
            if(wrapped)
                set(link "$<LINK_ONLY:${twin}>")
            else()
                set(link ${twin})
            endif()
        endif()
        list(APPEND mapped "${link}")
    endforeach()
    set(${out} "${mapped}" PARENT_SCOPE)
endfunction()

# tavelon_share_test_links()
# Every executable and static, object or interface library made under tests/ links the twins in
# place of the product's libraries. The libraries the tests build to be loaded (plugins, the
# collectors' stand-ins) link none of the product's and are left as they are.
function(tavelon_share_test_links)
    get_property(products GLOBAL PROPERTY TAVELON_PRODUCT_LIBRARIES)
    foreach(library IN LISTS products)
        tavelon_twin_settings(${library})
    endforeach()
    set(folders ${PROJECT_SOURCE_DIR}/tests)
    while(folders)
        list(POP_FRONT folders folder)
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY)$")
                continue()
            endif()
            set(properties INTERFACE_LINK_LIBRARIES)
            if(NOT type STREQUAL "INTERFACE_LIBRARY")
                list(APPEND properties LINK_LIBRARIES)
            endif()
            foreach(property IN LISTS properties)
                get_target_property(links ${target} ${property})
                if(links)
                    tavelon_twin_links("${links}" links)
                    set_target_properties(${target} PROPERTIES ${property} "${links}")
                endif()
            endforeach()
        endforeach()
    endwhile()
endfunction()
