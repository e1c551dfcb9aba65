# Run by CPack after it has made a .deb (CPACK_POST_BUILD_SCRIPTS). Makes the package again from
# CPack's members, with two things CPack takes from the builder's machine put right:
# - Installed-Size: CPack sums the sizes that stat gives for the staged files and folders, and a
#   folder's size is its file system's (4 KiB on ext4, a few bytes in a tmpfs). It is counted
#   again from the package's own files by dpkg's rule (cmake/InstalledSize.cmake), and the
#   control member is made again: GNU tar with root as owner, Debian's 0644 and the build's time
#   (SOURCE_DATE_EPOCH), and gzip with no name or time.
# - The modes of the outer ar archive's three members: CPack gives them those of its temporary
#   files, which follow the builder's umask; dpkg-deb writes 100644 for each, and so do we.
# The members stay in CPack's order, each header keeps CPack's name, time and owner.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstalledSize.cmake)

find_program(tolvane_tar tar)
find_program(tolvane_gzip gzip)
if(NOT tolvane_tar OR NOT tolvane_gzip)
  message(FATAL_ERROR "NormalizeDeb.cmake: tar and gzip are needed to make the package's control member")
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "NormalizeDeb.cmake: SOURCE_DATE_EPOCH is not set")
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(work ${CPACK_TOPLEVEL_DIRECTORY}/normalize-deb)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/members ${work}/control ${work}/data)

  # The ar headers, in order.
  file(SIZE ${package} size)
  file(READ ${package} magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "NormalizeDeb.cmake: ${package} is not an ar archive")
  endif()
  set(names)
  set(at 8)
  while(at LESS size)
    file(READ ${package} header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 0 16 name)
    string(STRIP "${name}" name)
    string(SUBSTRING "${header}" 0 40 header_${name})
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    list(APPEND names ${name})
    math(EXPR at "${at} + 60 + ${length} + ${length} % 2")
  endwhile()
  if(NOT names STREQUAL "debian-binary;control.tar.gz;data.tar.gz")
    message(FATAL_ERROR "NormalizeDeb.cmake: ${package} holds '${names}', not CPack's three members")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package}
                  WORKING_DIRECTORY ${work}/members COMMAND_ERROR_IS_FATAL ANY)

  # Installed-Size from what the package installs.
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${work}/members/data.tar.gz
                  WORKING_DIRECTORY ${work}/data COMMAND_ERROR_IS_FATAL ANY)
  tolvane_installed_size(${work}/data kib)

  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${work}/members/control.tar.gz
                  OUTPUT_VARIABLE control_members OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" control_members "${control_members}")
  if(NOT control_members STREQUAL "./md5sums;./control")
    # Another member (a maintainer script) would need its own mode.
    message(FATAL_ERROR "NormalizeDeb.cmake: the control member holds '${control_members}'")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${work}/members/control.tar.gz
                  WORKING_DIRECTORY ${work}/control COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${work}/control/control control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" fixed "${control}")
  if(fixed STREQUAL control AND NOT control MATCHES "\nInstalled-Size: ${kib}\n")
    message(FATAL_ERROR "NormalizeDeb.cmake: no Installed-Size field in ${package}'s control file")
  endif()
  file(WRITE ${work}/control/control "${fixed}")
  execute_process(COMMAND ${tolvane_tar} --format=gnu --owner=root:0 --group=root:0 --mode=0644
                          --mtime=@$ENV{SOURCE_DATE_EPOCH} --no-recursion -cf - ${control_members}
                  COMMAND ${tolvane_gzip} -9 -n
                  WORKING_DIRECTORY ${work}/control
                  OUTPUT_FILE ${work}/members/control.tar.gz
                  RESULTS_VARIABLE results)
  if(NOT results STREQUAL "0;0")
    message(FATAL_ERROR "NormalizeDeb.cmake: could not make ${package}'s control member again")
  endif()

  # The archive again: each header with mode 100644 and its member's size; an odd-sized member
  # is followed by a newline.
  file(WRITE ${work}/ar-magic "!<arch>\n")
  set(parts ${work}/ar-magic)
  foreach(name IN LISTS names)
    file(SIZE ${work}/members/${name} length)
    string(LENGTH "${length}" digits)
    math(EXPR spaces "10 - ${digits}")
    string(REPEAT " " ${spaces} padding)
    file(WRITE ${work}/ar-header-${name} "${header_${name}}100644  ${length}${padding}`\n")
    list(APPEND parts ${work}/ar-header-${name} ${work}/members/${name})
    math(EXPR odd "${length} % 2")
    if(odd)
      file(WRITE ${work}/ar-pad "\n")
      list(APPEND parts ${work}/ar-pad)
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${parts} OUTPUT_FILE ${work}/package.deb
                  COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${work}/package.deb ${package})
  file(REMOVE_RECURSE ${work})
  message(STATUS "Installed-Size of ${package}: ${kib} KiB")
endforeach()
