# Shared build rules. Each subsystem folder is one static library whose sources are
# globbed, so adding a file needs no edit of a CMakeLists.txt.

function(kestrava_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8)
        if(KESTRAVA_WERROR)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
        if(KESTRAVA_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# With globbed sources, Ninja does not re-run moc when a new header with Q_OBJECT joins a
# target on an incremental build (the autogen step only depends on files it has already
# seen). When the source list differs from the last configure, its timestamp is removed,
# which makes Ninja run the step again.
function(kestrava_autogen_tracks_sources target)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
    string(REPLACE ";" "\n" content "${ARGN}")
    set(previous "")
    if(EXISTS "${list_file}")
        file(READ "${list_file}" previous)
    endif()
    if(NOT previous STREQUAL content)
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
        file(WRITE "${list_file}" "${content}")
    endif()
endfunction()

# A file under win/ that includes no system header (no <windows.h>) only converts types between
# the Qt side and plain Win32 functions. Such files are compiled on other systems too, into an
# object library that nothing links, so that a type error in them fails every build and not
# only the Windows one; the Win32 functions themselves are compiled and run by scripts/wincheck.
function(kestrava_windows_adapters target)
    set(adapters "")
    foreach(file IN LISTS ARGN)
        if(file MATCHES "/win/[^/]+\\.cpp$")
            file(STRINGS "${file}" system_headers REGEX "^#include <[A-Za-z0-9_]+\\.h>")
            if(NOT system_headers)
                list(APPEND adapters "${file}")
            endif()
        endif()
    endforeach()
    if(adapters)
        add_library(${target}_windows_adapters OBJECT ${adapters})
        target_link_libraries(${target}_windows_adapters PRIVATE ${target})
        kestrava_warnings(${target}_windows_adapters)
    endif()
endfunction()

# Each function in a section of its own, so that the linker can place the code run at start
# together (see kestrava_start_layout) and drop what nothing calls.
function(kestrava_functions_apart target)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -ffunction-sections)
    endif()
endfunction()

# kestrava_start_layout(<shared library target> <order file>)
# Links the library with lld when one of version 15 or later is installed: the functions named in
# <order file> (the code that runs from start to the first painted window, one mangled name per
# line, written by scripts/start-order) come first and together, so that start touches a few
# pages of code instead of nearly all of them; relative relocations are packed (DT_RELR) and
# unused sections dropped. Without such an lld the library is linked as usual.
function(kestrava_start_layout target order_file)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    find_program(KESTRAVA_LLD NAMES ld.lld-19 ld.lld-18 ld.lld-17 ld.lld-16 ld.lld-15 ld.lld
        DOC "lld used to lay out the application library")
    if(NOT KESTRAVA_LLD)
        message(STATUS "No lld found: ${target} is linked without the start layout")
        return()
    endif()
    # gcc finds the linker named by -fuse-ld=lld as "ld.lld" in a -B folder.
    set(lld_folder "${CMAKE_BINARY_DIR}/lld")
    file(MAKE_DIRECTORY "${lld_folder}")
    file(CREATE_LINK "${KESTRAVA_LLD}" "${lld_folder}/ld.lld" SYMBOLIC)
    set(options "-B${lld_folder}" "-fuse-ld=lld" "LINKER:-z,pack-relative-relocs"
        "LINKER:--symbol-ordering-file=${order_file}" "LINKER:--no-warn-symbol-ordering" "LINKER:--gc-sections")
    include(CheckLinkerFlag)
    # pack-relative-relocs (lld 15 and later) also records the libc version that reads DT_RELR.
    # The check links with exactly the options it is given, so lld is named among them; an older
    # lld only warns about the option, so warnings fail it.
    # One cached answer per linker, so that installing a newer one is noticed.
    string(MAKE_C_IDENTIFIER "KESTRAVA_PACKS_RELOCS_${KESTRAVA_LLD}" packs)
    check_linker_flag(CXX "-B${lld_folder};-fuse-ld=lld;LINKER:--fatal-warnings;LINKER:-z,pack-relative-relocs"
        ${packs})
    if(NOT ${packs})
        message(STATUS "${KESTRAVA_LLD} cannot pack relocations: ${target} is linked without the start layout")
        return()
    endif()
    target_link_options(${target} PRIVATE ${options})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${order_file}")
endfunction()

# kestrava_subsystem(<target> [EXCLUDE <regex>...] [DEPS <targets>...])
# Globs every .cpp/.h below the current folder. Files under win/ build on Windows only,
# files under posix/ everywhere else.
function(kestrava_subsystem target)
    cmake_parse_arguments(arg "" "" "EXCLUDE;DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(pattern IN LISTS arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "/posix/")
    else()
        kestrava_windows_adapters(${target} ${sources})
        list(FILTER sources EXCLUDE REGEX "/win/")
    endif()
    if(sources)
        add_library(${target} STATIC ${sources})
        kestrava_functions_apart(${target})
        kestrava_autogen_tracks_sources(${target} ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
        target_link_libraries(${target} PUBLIC ${arg_DEPS})
        kestrava_warnings(${target})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
        target_link_libraries(${target} INTERFACE ${arg_DEPS})
    endif()
endfunction()

# kestrava_tests(LIBS <targets>... [LABEL <label>])
# Every tst_*.cpp in the current folder becomes one Qt Test executable and one CTest
# test. A file named tst_ui_* is labelled "widget", tst_e2e_* "e2e", the rest <LABEL>.
function(kestrava_tests)
    cmake_parse_arguments(arg "" "LABEL" "LIBS" ${ARGN})
    if(NOT arg_LABEL)
        set(arg_LABEL unit)
    endif()
    get_filename_component(area "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(source IN LISTS tests)
        get_filename_component(name "${source}" NAME_WE)
        set(target ${area}_${name})
        add_executable(${target} ${source})
        target_link_libraries(${target} PRIVATE ${arg_LIBS} kestrava_test_support Qt6::Test)
        kestrava_warnings(${target})
        set(label ${arg_LABEL})
        if(name MATCHES "^tst_ui_")
            set(label widget)
        elseif(name MATCHES "^tst_e2e_")
            set(label e2e)
        endif()
        set(labels ${label} ${area})
        if(KESTRAVA_SANITIZE)
            list(APPEND labels asan)
        endif()
        add_test(NAME ${area}/${name} COMMAND ${target})
        set_tests_properties(${area}/${name} PROPERTIES
            LABELS "${labels}"
            TIMEOUT 300
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KESTRAVA_BINARY_DIR=${PROJECT_BINARY_DIR};${KESTRAVA_SANITIZER_ENVIRONMENT}")
    endforeach()
endfunction()
