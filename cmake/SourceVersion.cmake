# The version file of a source release (cmake/SourceTarball.cmake writes it into the tarball): the
# two facts that a build otherwise asks git for, the build number and the last commit's time, so
# that a tree without git history builds to the same version and the same packages.
set(TOLVANE_SOURCE_VERSION_FILE source-version.txt)

# The file's text.
function(tolvane_source_version_text number epoch commit out)
  set(${out} "# What a build of this source release takes in place of git's history.\n\
build-number ${number}\ncommit-time ${epoch}\ncommit ${commit}\n" PARENT_SCOPE)
endfunction()

# Reads DIR's version file into TOLVANE_SOURCE_VERSION_NUMBER, _EPOCH and _COMMIT, which stay
# unset when there is none. A file that is there but cannot be read stops the build.
function(tolvane_read_source_version dir)
  set(file ${dir}/${TOLVANE_SOURCE_VERSION_FILE})
  if(NOT EXISTS ${file})
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^build-number ([0-9]+)$")
      set(number ${CMAKE_MATCH_1})
    elseif(line MATCHES "^commit-time ([0-9]+)$")
      set(epoch ${CMAKE_MATCH_1})
    elseif(line MATCHES "^commit ([0-9a-f]+)$")
      set(commit ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT DEFINED number OR NOT DEFINED epoch OR NOT DEFINED commit)
    message(FATAL_ERROR "${TOLVANE_SOURCE_VERSION_FILE} lacks its build number, time or commit")
  endif()
  set(TOLVANE_SOURCE_VERSION_NUMBER ${number} PARENT_SCOPE)
  set(TOLVANE_SOURCE_VERSION_EPOCH ${epoch} PARENT_SCOPE)
  set(TOLVANE_SOURCE_VERSION_COMMIT ${commit} PARENT_SCOPE)
endfunction()
