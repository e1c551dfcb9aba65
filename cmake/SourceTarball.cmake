# Makes the source release of the commit at HEAD: NAME.tar.gz in OUTPUT_DIR, every tracked file
# under NAME/, with the version file that stands in for git's history (cmake/SourceVersion.cmake),
# and lists it in OUTPUT_DIR's SHA256SUMS. The same bytes from every clone of one commit: git
# archive gives every member the commit's time and root as owner; the modes and line ends are
# pinned here against the builder's git settings, and gzip stores no name or time.
#
#   cmake -DSOURCE=DIR -DOUTPUT_DIR=DIR -DNAME=NAME -DBUILD_NUMBER=N -DEPOCH=SECONDS
#         [-DSHALLOW=ON] -P SourceTarball.cmake
#
# BUILD_NUMBER and EPOCH are the build's own (cmake/BuildNumber.cmake, cmake/Reproducible.cmake),
# so that the tarball builds to the same version and packages as the build beside it; the build
# target source-tarball passes them.
foreach(input SOURCE OUTPUT_DIR NAME BUILD_NUMBER EPOCH)
  if("${${input}}" STREQUAL "")
    message(FATAL_ERROR "SourceTarball.cmake: ${input} is not given")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/SourceVersion.cmake)

find_program(git git)
find_program(gzip gzip)
if(NOT git OR NOT gzip)
  message(FATAL_ERROR "a source tarball needs git and gzip")
endif()
execute_process(COMMAND ${git} -C ${SOURCE} rev-parse --verify HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                RESULT_VARIABLE failed)
if(failed OR NOT EXISTS ${SOURCE}/.git)
  message(FATAL_ERROR "a source tarball is made from a git clone; ${SOURCE} has no git history")
endif()
if(SHALLOW)
  # Its build number would be 0 for good, older than every release.
  message(FATAL_ERROR "a source tarball needs the whole history (git fetch --unshallow)")
endif()
execute_process(COMMAND ${git} -C ${SOURCE} status --porcelain --untracked-files=no
                OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT changes STREQUAL "")
  message(WARNING "The tree has changes that are not committed; the tarball is of HEAD alone.")
endif()

set(work ${OUTPUT_DIR}/source-tarball)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
tolvane_source_version_text(${BUILD_NUMBER} ${EPOCH} ${commit} text)
file(WRITE ${work}/${TOLVANE_SOURCE_VERSION_FILE} "${text}")
set(tarball ${OUTPUT_DIR}/${NAME}.tar.gz)
execute_process(COMMAND ${git} -C ${SOURCE} -c tar.umask=022 -c core.autocrlf=false
                        -c core.eol=lf archive --format=tar --prefix=${NAME}/
                        --add-file=${work}/${TOLVANE_SOURCE_VERSION_FILE} ${commit}
                COMMAND ${gzip} -9 -n
                OUTPUT_FILE ${work}/${NAME}.tar.gz
                RESULTS_VARIABLE results)
if(NOT results STREQUAL "0;0")
  message(FATAL_ERROR "git archive or gzip failed for ${tarball}")
endif()
file(RENAME ${work}/${NAME}.tar.gz ${tarball})
file(REMOVE_RECURSE ${work})
message(STATUS "Source tarball ${tarball}")

# SHA256SUMS as CPack's packages write it, keeping what it lists beside it.
set(CPACK_PACKAGE_FILES ${tarball})
set(CPACK_PACKAGE_DIRECTORY ${OUTPUT_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/Checksums.cmake)
