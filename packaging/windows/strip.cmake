# Strips every program and library in the staged folder: the symbols are of no use to a user.
file(GLOB_RECURSE binaries ${DIR}/*.exe ${DIR}/*.dll)
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not strip ${binary}")
  endif()
endforeach()
