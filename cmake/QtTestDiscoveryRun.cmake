# Run by ctest through the file that qtest_discover_tests writes: asks the program for its test
# functions and adds one test for each. A program that cannot list them becomes a failing test.
# The program sets up its QApplication to list them: a runtime folder of its own, in the build's,
# keeps Qt from making and leaving /tmp/runtime-USER where no session gives one.
string(RANDOM LENGTH 8 tag)
get_filename_component(build_dir ${program} DIRECTORY)
set(runtime ${build_dir}/.qtest-listing-${tag})
file(MAKE_DIRECTORY ${runtime})
file(CHMOD ${runtime} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# ctest's own environment, which the tests get: set back after.
set(had_runtime "$ENV{XDG_RUNTIME_DIR}")
set(ENV{XDG_RUNTIME_DIR} ${runtime})
execute_process(COMMAND ${emulator} ${program} -functions ${extra_args}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 90)
if(had_runtime)
  set(ENV{XDG_RUNTIME_DIR} "${had_runtime}")
else()
  unset(ENV{XDG_RUNTIME_DIR})
endif()
file(REMOVE_RECURSE ${runtime})
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listing}")
if(NOT status EQUAL 0 OR NOT functions)
  # (ctest, which reads this, has no CMAKE_COMMAND of its own.)
  add_test(${prefix}NOT_DISCOVERED ${cmake_command} -E echo
           "${program} -functions failed (${status}): ${errors}")
  set_tests_properties(${prefix}NOT_DISCOVERED PROPERTIES WILL_FAIL TRUE)
  return()
endif()
foreach(function IN LISTS functions)
  string(REPLACE "()" "" function "${function}")
  add_test(${prefix}${function} ${launcher} ${emulator} ${program} ${function} ${extra_args})
  if(environment)
    set_tests_properties(${prefix}${function} PROPERTIES ENVIRONMENT "${environment}")
  endif()
  if(fixtures)
    set_tests_properties(${prefix}${function} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
  if(locks)
    set_tests_properties(${prefix}${function} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
endforeach()
