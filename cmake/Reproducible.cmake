# The time that a build stamps into what it makes: SOURCE_DATE_EPOCH when the caller sets it,
# otherwise the last commit's time, otherwise (a source tree without git) the release date. Two
# builds of one commit then agree wherever and whenever they run.

# Seconds from 1970-01-01 to midnight UTC of DATE (YYYY-MM-DD), in whole days of the civil
# calendar.
function(tolvane_epoch_of_date date out)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "not a date of the form YYYY-MM-DD: '${date}'")
  endif()
  math(EXPR y "${CMAKE_MATCH_1}")
  math(EXPR m "1${CMAKE_MATCH_2} - 100")
  math(EXPR d "1${CMAKE_MATCH_3} - 100")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR mp "(${m} + 9) % 12")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR seconds "${days} * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

tolvane_epoch_of_date(${TOLVANE_RELEASE_DATE} TOLVANE_RELEASE_EPOCH)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TOLVANE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(source "the environment")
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

# Neither the source nor the build folder goes into a binary (debug information, __FILE__).
set(TOLVANE_PREFIX_MAPS -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE binary_inside_source)
if(NOT binary_inside_source)
  list(APPEND TOLVANE_PREFIX_MAPS -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
