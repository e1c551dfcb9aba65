# The Installed-Size of a package's files, in KiB, by dpkg-gencontrol's rule: each file or symbolic
# link its size rounded up to a KiB, and one KiB for each folder, the top one too. It counts what
# the files hold, never what a folder takes on the disk it was staged on (4 KiB on ext4, a few
# bytes in a tmpfs), so the package is the same whatever it was built on. (dpkg counts a file
# with several hard links once; the package has none.)
# Globbing does not follow links into folders (CMP0009), whoever includes this.
cmake_policy(VERSION 3.25)
function(tolvane_installed_size folder out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${folder}/*")
  set(kib 1)
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${entry}")
      # What lstat gives for a link: the length of its target.
      file(READ_SYMLINK "${entry}" target)
      string(LENGTH "${target}" bytes)
    elseif(IS_DIRECTORY "${entry}")
      math(EXPR kib "${kib} + 1")
      continue()
    else()
      file(SIZE "${entry}" bytes)
    endif()
    math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
  endforeach()
  set(${out} ${kib} PARENT_SCOPE)
endfunction()
