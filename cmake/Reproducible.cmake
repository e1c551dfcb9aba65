# The time that a build stamps into what it makes: SOURCE_DATE_EPOCH when the caller sets it,
# otherwise the last commit's time, from a source release's version file (read by
# BuildNumber.cmake, which comes first) or from git, otherwise the release date. Two builds of one
# commit then agree wherever and whenever they run.

# A text of the release date in a string(TIMESTAMP) format, which CMake takes from
# SOURCE_DATE_EPOCH when that is set.
function(tolvane_release_date format out)
  set(caller_set "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${TOLVANE_RELEASE_EPOCH})
  string(TIMESTAMP text "${format}" UTC)
  if(DEFINED caller_set AND NOT caller_set STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${caller_set}")
  else()
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

tolvane_release_date("%Y-%m-%d" TOLVANE_RELEASE_DATE)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TOLVANE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(source "the environment")
elseif(DEFINED TOLVANE_SOURCE_VERSION_EPOCH)
  set(TOLVANE_SOURCE_DATE_EPOCH ${TOLVANE_SOURCE_VERSION_EPOCH})
  set(source "${TOLVANE_SOURCE_VERSION_FILE}")
else()
  find_package(Git QUIET)
  set(TOLVANE_SOURCE_DATE_EPOCH)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE TOLVANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(TOLVANE_SOURCE_DATE_EPOCH)
    else()
      # A new commit configures again, for its own time.
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute
                              --git-path HEAD --git-path logs/HEAD
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE git_files OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      string(REPLACE "\n" ";" git_files "${git_files}")
      foreach(file IN LISTS git_files)
        if(EXISTS ${file})
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
        endif()
      endforeach()
    endif()
  endif()
  set(source "the last commit")
  if(NOT TOLVANE_SOURCE_DATE_EPOCH)
    set(TOLVANE_SOURCE_DATE_EPOCH ${TOLVANE_RELEASE_EPOCH})
    set(source "the release date, as there is no git history")
  endif()
endif()
if(NOT TOLVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: '${TOLVANE_SOURCE_DATE_EPOCH}'")
endif()
message(STATUS "Build time ${TOLVANE_SOURCE_DATE_EPOCH}, from ${source}")

# Neither the source nor the build folder goes into a binary (debug information, __FILE__). The
# compiler tries the last map first, so the build folder is "build" whatever its name and place.
set(TOLVANE_PREFIX_MAPS -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                        -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
