# Registers each test function of a QTest program as a ctest entry of its own, from the list that
# the program itself gives (-functions) when ctest starts, so that no function is ever left out.
#
#   qtest_discover_tests(TARGET PREFIX Name. [ARGS ...] [ENVIRONMENT ...] [FIXTURES ...]
#                        [LOCKS ...] [LAUNCHER command ...])
#
# A LAUNCHER runs each test (not the listing), as run_on.py does on a desktop of its own.
set(_qtest_discovery_script ${CMAKE_CURRENT_LIST_DIR}/QtTestDiscoveryRun.cmake)

function(qtest_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "ARGS;ENVIRONMENT;FIXTURES;LOCKS;LAUNCHER")
  string(MAKE_C_IDENTIFIER "${arg_PREFIX}" tag) # a program may be registered more than once
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_${tag}discovered.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "
set(program [==[$<TARGET_FILE:${target}>]==])
set(emulator [==[$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>]==])
set(prefix [==[${arg_PREFIX}]==])
set(extra_args [==[${arg_ARGS}]==])
set(environment [==[${arg_ENVIRONMENT}]==])
set(fixtures [==[${arg_FIXTURES}]==])
set(locks [==[${arg_LOCKS}]==])
set(launcher [==[${arg_LAUNCHER}]==])
set(cmake_command [==[${CMAKE_COMMAND}]==])
include([==[${_qtest_discovery_script}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
