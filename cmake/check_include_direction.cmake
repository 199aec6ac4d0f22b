# Fails when a product folder includes a header from a folder above it or from a sibling.
# Run as: cmake -DSOURCE_DIR=<repository> -P check_include_direction.cmake
#
# Bottom to top: platform; core; l10n; shell, panels, automation, computers, admin (siblings,
# none uses another) above l10n and widgets; widgets, the shared kit, uses only platform; app
# composes them; runner starts app, and sets the process up through platform. sim/, the simulators, uses only platform, so that a test never
# meets the product's own code on both ends. tests/, bench/ and tools/ may include anything and
# are not checked.
#
# Every form of include counts: "core/x.h" and <core/x.h> (the repository is on every library's
# include path), and a path beside the including file ("../shell/x.h", "ui/x.h"), resolved as the
# compiler resolves it.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
cmake_path(NORMAL_PATH SOURCE_DIR)
string(REGEX REPLACE "/$" "" SOURCE_DIR "${SOURCE_DIR}")

set(below_platform "")
set(below_core platform)
set(below_l10n core platform)
set(below_widgets platform)
set(below_feature widgets l10n core platform)
set(below_shell ${below_feature})
set(below_panels ${below_feature})
set(below_automation ${below_feature})
set(below_computers ${below_feature})
set(below_admin ${below_feature})
set(below_app shell panels automation computers admin ${below_feature})
set(below_runner app platform)
set(below_sim platform)

set(folders platform core l10n widgets shell panels automation computers admin app runner sim)
set(known_folders ${folders} tests bench tools)

# The top folder of the repository that `path` (absolute, normalised) lies in, or "" outside it.
function(top_folder path out)
    set(${out} "" PARENT_SCOPE)
    string(FIND "${path}" "${SOURCE_DIR}/" at)
    if(NOT at EQUAL 0)
        return()
    endif()
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${path}")
    if(relative MATCHES "^([A-Za-z0-9_]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
endfunction()

set(violations "")
foreach(folder IN LISTS folders)
    set(allowed ${folder} ${below_${folder}})
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    foreach(source IN LISTS sources)
        get_filename_component(source_dir "${source}" DIRECTORY)
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*$" "\\1" form "${line}")
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*$" "\\2" header "${line}")
            set(target "")
            # A quoted include is looked for beside the including file first.
            if(form STREQUAL "\"" AND EXISTS "${source_dir}/${header}")
                cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE resolved)
                top_folder("${resolved}" target)
            else()
                # Then on the include path, where the repository root (and the generated headers,
                # under the same folder names) stand for every folder.
                cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY "${SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE resolved)
                top_folder("${resolved}" target)
            endif()
            # A system or library header (<QString>, <osc/...>) is not a folder of ours.
            if(NOT target OR NOT target IN_LIST known_folders)
                continue()
            endif()
            if(NOT target IN_LIST allowed)
                string(STRIP "${line}" shown_line)
                string(APPEND violations "  ${shown}: ${shown_line} reaches ${target}/ (${folder}/ may use: ${allowed})\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Includes against the dependency direction:\n${violations}")
endif()
message(STATUS "Every include follows the dependency direction.")
