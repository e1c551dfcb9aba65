# The Installed-Size rule of cmake/InstalledSize.cmake on a small staged tree, made once in the
# build folder and once in a tmpfs: the same figure on both, and dpkg's for the tree.
#   cmake -DMODULE=InstalledSize.cmake -DWORK=DIR -P InstalledSizeTest.cmake
include(${MODULE})

# Each entry of the tree, and what dpkg counts for it in KiB. Folders are 4 KiB on ext4 and a few
# bytes in a tmpfs; each counts one KiB.
set(files
  "usr/bin/tool 5000 5"
  "usr/share/doc/pkg/one-byte 1 1"
  "usr/share/doc/pkg/just-a-kib 1024 1"
  "usr/share/doc/pkg/a-byte-over 1025 2"
  "usr/share/doc/pkg/empty 0 0")
set(folders usr usr/bin usr/share usr/share/doc usr/share/doc/pkg usr/share/man)
# A link counts the length of what it names, rounded up: "tool" is one KiB.
set(link_kib 1)

function(make_tree top)
  file(REMOVE_RECURSE ${top})
  foreach(folder IN LISTS folders)
    file(MAKE_DIRECTORY ${top}/${folder})
  endforeach()
  foreach(entry IN LISTS files)
    string(REPLACE " " ";" entry "${entry}")
    list(GET entry 0 path)
    list(GET entry 1 bytes)
    string(REPEAT "x" ${bytes} text)
    file(WRITE ${top}/${path} "${text}")
  endforeach()
  file(CREATE_LINK tool ${top}/usr/bin/tool-link SYMBOLIC)
endfunction()

# The top folder, each folder, each file, the link.
list(LENGTH folders expected)
math(EXPR expected "1 + ${expected} + ${link_kib}")
foreach(entry IN LISTS files)
  string(REPLACE " " ";" entry "${entry}")
  list(GET entry 2 kib)
  math(EXPR expected "${expected} + ${kib}")
endforeach()

# Where the trees go: this test's folder, and a tmpfs when one is writable here.
set(places ${WORK})
foreach(candidate $ENV{TMPDIR} /tmp /dev/shm)
  if(IS_DIRECTORY ${candidate})
    execute_process(COMMAND stat -f -c %T ${candidate} OUTPUT_VARIABLE kind
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(kind STREQUAL "tmpfs")
      string(RANDOM LENGTH 8 suffix)
      list(APPEND places ${candidate}/tolvane-installed-size-${suffix})
      break()
    endif()
  endif()
endforeach()

set(failures)
foreach(place IN LISTS places)
  make_tree(${place}/tree)
  execute_process(COMMAND stat -f -c %T ${place}/tree OUTPUT_VARIABLE kind
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  tolvane_installed_size(${place}/tree kib)
  file(REMOVE_RECURSE ${place})
  message(STATUS "${kib} KiB on ${kind} (${place})")
  if(NOT kib EQUAL expected)
    list(APPEND failures "${kib} KiB on ${kind}")
  endif()
endforeach()
list(LENGTH places count)
if(count LESS 2)
  message(STATUS "no writable tmpfs here: the tree was measured on the build folder's file system only")
endif()
if(failures)
  message(FATAL_ERROR "Installed-Size is not dpkg's ${expected} KiB: ${failures}")
endif()
