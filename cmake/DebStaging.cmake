# Run by CPack after it has installed and stripped the files in its staging folder and before it
# packs them (CPACK_PRE_BUILD_SCRIPTS):
# - The folders that the install made follow the builder's umask (mkdir masks the mode asked
#   for); they go into the package as Debian's 0755 instead.
# - Programs lose the .comment and .note sections too, as dh_strip does; CPack's strip keeps them.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  message(FATAL_ERROR "DebStaging.cmake: CPack gave no staging folder")
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_SYMLINK "${entry}")
    continue()
  elseif(IS_DIRECTORY "${entry}")
    file(CHMOD "${entry}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  elseif(CPACK_TOLVANE_STRIP)
    file(READ "${entry}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      execute_process(COMMAND ${CPACK_TOLVANE_STRIP} --remove-section=.comment
                              --remove-section=.note "${entry}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endif()
endforeach()
