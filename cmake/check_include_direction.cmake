# Fails when a product folder includes a header from a folder above it or from a sibling.
# Run as: cmake -DSOURCE_DIR=<repository> -P check_include_direction.cmake
#
# Bottom to top: platform; core; l10n; widgets; shell, panels, automation, computers, admin
# (siblings, none uses another); app, which composes them; runner, which starts app.
# tests/, bench/ and tools/ may include anything and are not checked.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(below_platform "")
set(below_core platform)
set(below_l10n core platform)
set(below_widgets l10n core platform)
set(below_feature widgets l10n core platform)
set(below_shell ${below_feature})
set(below_panels ${below_feature})
set(below_automation ${below_feature})
set(below_computers ${below_feature})
set(below_admin ${below_feature})
set(below_app shell panels automation computers admin ${below_feature})
set(below_runner app)

set(folders platform core l10n widgets shell panels automation computers admin app runner)
set(known_folders ${folders} tests bench tools)

set(violations "")
foreach(folder IN LISTS folders)
    set(allowed ${folder} ${below_${folder}})
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
            # Only paths that start at one of our folders; a file beside the source or a
            # generated header under its own name is not a dependency between folders.
            if(NOT header MATCHES "^([A-Za-z0-9_]+)/")
                continue()
            endif()
            set(target "${CMAKE_MATCH_1}")
            if(NOT target IN_LIST known_folders)
                continue()
            endif()
            if(NOT target IN_LIST allowed)
                string(APPEND violations "  ${shown}: #include \"${header}\" (${folder}/ may use: ${allowed})\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Includes against the dependency direction:\n${violations}")
endif()
message(STATUS "Every include follows the dependency direction.")
