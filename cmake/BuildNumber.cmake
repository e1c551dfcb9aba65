# TOLVANE_BUILD_NUMBER: the number of commits up to HEAD, which grows with every commit and is the
# same for every clone of it. In its place, in this order:
# - the environment's TOLVANE_BUILD_NUMBER when it is set (a copy of the tree with a history of
#   its own, as in a Debian root);
# - a source release's version file (source-version.txt, cmake/SourceVersion.cmake), which holds
#   the number of the commit it was made from. It wins over a git history too: a distribution
#   that keeps the unpacked release in a git repository of its own has other commits.
# A shallow clone counts only what it has, so it is treated as having no history, with a warning
# and the number 0: fine for trying the tool, not for a release (its tarball is refused). A tree
# with none of these is refused: a release built as number 0 would be older than every other.
include(${CMAKE_CURRENT_LIST_DIR}/SourceVersion.cmake)
set(TOLVANE_BUILD_NUMBER)
set(TOLVANE_BUILD_NUMBER_SHALLOW OFF)
set(source)
tolvane_read_source_version(${PROJECT_SOURCE_DIR})
find_package(Git QUIET)
if(NOT "$ENV{TOLVANE_BUILD_NUMBER}" STREQUAL "")
  set(TOLVANE_BUILD_NUMBER "$ENV{TOLVANE_BUILD_NUMBER}")
  set(source "the environment")
elseif(DEFINED TOLVANE_SOURCE_VERSION_NUMBER)
  set(TOLVANE_BUILD_NUMBER ${TOLVANE_SOURCE_VERSION_NUMBER})
  set(source "${TOLVANE_SOURCE_VERSION_FILE}, of commit ${TOLVANE_SOURCE_VERSION_COMMIT}")
elseif(GIT_EXECUTABLE AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --is-shallow-repository
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(shallow STREQUAL "true")
    message(WARNING "This clone is shallow, so its commits cannot be counted for the build "
                    "number; a release needs the whole history (git fetch --unshallow).")
    set(TOLVANE_BUILD_NUMBER 0)
    set(TOLVANE_BUILD_NUMBER_SHALLOW ON)
    set(source "nowhere: the clone is shallow")
  else()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE TOLVANE_BUILD_NUMBER OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0)
      set(source "the commits up to HEAD")
    else()
      set(TOLVANE_BUILD_NUMBER)
    endif()
  endif()
endif()
if("${TOLVANE_BUILD_NUMBER}" STREQUAL "")
  # Kept short: CMake wraps a longer message over several lines.
  message(FATAL_ERROR "no build number: this tree has neither git history nor source-version.txt")
endif()
if(NOT TOLVANE_BUILD_NUMBER MATCHES "^[0-9]+$" OR TOLVANE_BUILD_NUMBER GREATER 65535)
  message(FATAL_ERROR "the build number is not a whole number up to 65535: '${TOLVANE_BUILD_NUMBER}'")
endif()
message(STATUS "Build number ${TOLVANE_BUILD_NUMBER}, from ${source}")
