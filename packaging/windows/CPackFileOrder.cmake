# Run by cpack before and after it makes each package. The same files in the same order, whatever
# order the file system lists them in: sorted, so that two builds of one source give the same
# packages on any machine.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${CPACK_TEMPORARY_DIRECTORY}
     ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT files)

if(CPACK_GENERATOR STREQUAL "NSIS" AND NOT DEFINED CPACK_PACKAGE_FILES)
  # The uninstaller's lists of what it removes: the files, then the folders, deepest first.
  set(delete_files "")
  set(folders "")
  foreach(file IN LISTS files)
    string(REPLACE "/" "\\" name "${file}")
    string(APPEND delete_files "  Delete \"$INSTDIR\\${name}\"\n")
    cmake_path(GET file PARENT_PATH folder)
    while(folder)
      list(APPEND folders ${folder})
      cmake_path(GET folder PARENT_PATH folder)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  list(REVERSE folders)
  set(delete_folders "")
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" name "${folder}")
    string(APPEND delete_folders "  RMDir \"$INSTDIR\\${name}\"\n")
  endforeach()
  set(CPACK_NSIS_DELETE_FILES "${delete_files}")
  set(CPACK_NSIS_DELETE_DIRECTORIES "${delete_folders}")
elseif(CPACK_GENERATOR STREQUAL "ZIP" AND DEFINED CPACK_PACKAGE_FILES)
  # The zip again, by zip-folder.py: its members sorted, with the build's one time and one mode,
  # and none of the owner and time fields that CPack's libarchive takes from the builder's files.
  cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME top)
  list(TRANSFORM files PREPEND ${top}/)
  cmake_path(GET CPACK_TEMPORARY_DIRECTORY PARENT_PATH parent)
  foreach(zip IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE ${zip})
    execute_process(COMMAND ${CPACK_TOLVANE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/zip-folder.py
                            ${zip} ${parent} ${files}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not make ${zip} again in sorted order")
    endif()
  endforeach()
endif()
