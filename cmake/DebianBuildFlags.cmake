# The flags Debian builds its own packages with: what dpkg-buildflags gives with every hardening
# feature on (stack protector, fortified functions, read-only relocations, immediate binding,
# format checks), plus the two that Debian 13's dpkg adds on amd64 and Debian 12's does not yet,
# so that both releases build the same hardened program.
find_program(TOLVANE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TOLVANE_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags was not found: install dpkg-dev (scripts/deps.sh build).")
endif()
set(debian_compile_flags)
set(debian_link_flags)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # From the source folder, so that dpkg's own -ffile-prefix-map names it.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${TOLVANE_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  if(kind STREQUAL LDFLAGS)
    list(APPEND debian_link_flags ${flags})
  else()
    list(APPEND debian_compile_flags ${flags})
  endif()
endforeach()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  foreach(flag -fstack-clash-protection -fcf-protection)
    if(NOT flag IN_LIST debian_compile_flags)
      list(APPEND debian_compile_flags ${flag})
    endif()
  endforeach()
endif()
foreach(flag ${TOLVANE_PREFIX_MAPS})
  if(NOT flag IN_LIST debian_compile_flags)
    list(APPEND debian_compile_flags ${flag})
  endif()
endforeach()
# After the build type's flags on the command line, so that Debian's -O2 is the level used.
add_compile_options(${debian_compile_flags})
add_link_options(${debian_link_flags})
message(STATUS "Debian's build flags: ${debian_compile_flags} ${debian_link_flags}")
