# TOLVANE_BUILD_NUMBER: the number of commits up to HEAD, which grows with every commit and is the
# same for every clone of it; the environment's TOLVANE_BUILD_NUMBER when it is set (a copy of the
# tree with a history of its own, as in a Debian root). Without either it is 0, said aloud. A shallow clone counts only what it has, so it is
# treated as having no history, with a warning: fine for trying the tool, not for a release.
set(TOLVANE_BUILD_NUMBER)
set(source)
find_package(Git QUIET)
if(NOT "$ENV{TOLVANE_BUILD_NUMBER}" STREQUAL "")
  set(TOLVANE_BUILD_NUMBER "$ENV{TOLVANE_BUILD_NUMBER}")
  set(source "the environment")
elseif(GIT_EXECUTABLE AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --is-shallow-repository
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(shallow STREQUAL "true")
    message(WARNING "This clone is shallow, so its commits cannot be counted for the build "
                    "number; a release needs the whole history (git fetch --unshallow).")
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
if(TOLVANE_BUILD_NUMBER STREQUAL "")
  set(TOLVANE_BUILD_NUMBER 0)
  set(source "nowhere: no git history and no TOLVANE_BUILD_NUMBER")
endif()
if(NOT TOLVANE_BUILD_NUMBER MATCHES "^[0-9]+$" OR TOLVANE_BUILD_NUMBER GREATER 65535)
  message(FATAL_ERROR "the build number is not a whole number up to 65535: '${TOLVANE_BUILD_NUMBER}'")
endif()
message(STATUS "Build number ${TOLVANE_BUILD_NUMBER}, from ${source}")
