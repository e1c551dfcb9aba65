# Cross-building for Windows: every program lands in bin/ beside the DLLs it needs, so that the
# tool and its tests run under Wine straight from the build tree, as from the installed folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# The same source gives the same programs: no link time in their PE headers, and no source or
# build folder in them (cmake/Reproducible.cmake).
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(${TOLVANE_PREFIX_MAPS})

# GNU ld orders a program's imports by the import libraries' file names, so a Qt whose folder
# sorts before /usr (a home) and one that sorts after it (/var, /work) give other bytes. Linked
# through links in the build tree, which Ninja names by relative paths, the Qt libraries sort
# after the system's wherever Qt lives.
function(tolvane_link_through_build_tree)
  set(folder ${CMAKE_BINARY_DIR}/qt-import-libraries)
  file(MAKE_DIRECTORY ${folder})
  foreach(target IN LISTS ARGN)
    get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
    foreach(configuration IN LISTS configurations)
      get_target_property(library ${target} IMPORTED_IMPLIB_${configuration})
      if(library)
        cmake_path(GET library FILENAME name)
        file(CREATE_LINK ${library} ${folder}/${name} SYMBOLIC)
        set_target_properties(${target} PROPERTIES
                              IMPORTED_IMPLIB_${configuration} ${folder}/${name})
      endif()
    endforeach()
  endforeach()
endfunction()
tolvane_link_through_build_tree(Qt6::Core Qt6::Gui Qt6::Widgets)

# The compiler's own runtime, found where the compiler looks for it.
set(TOLVANE_WINDOWS_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  list(APPEND TOLVANE_WINDOWS_RUNTIME_DLLS ${path})
endforeach()

# Their licences, as the Debian packages that hold them state them.
function(tolvane_debian_copyright dll variable)
  file(REAL_PATH ${dll} real)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" package "${owner}")
  set(copyright /usr/share/doc/${package}/copyright)
  if(failed OR NOT EXISTS ${copyright})
    message(FATAL_ERROR "no Debian package states the licence of ${real}")
  endif()
  set(${variable} ${copyright} PARENT_SCOPE)
endfunction()
list(GET TOLVANE_WINDOWS_RUNTIME_DLLS 0 libstdcxx)
list(GET TOLVANE_WINDOWS_RUNTIME_DLLS 2 winpthread)
tolvane_debian_copyright(${libstdcxx} TOLVANE_WINDOWS_GCC_COPYRIGHT)
tolvane_debian_copyright(${winpthread} TOLVANE_WINDOWS_WINPTHREADS_COPYRIGHT)

# Qt's libraries and the two plugins the tool needs, by their imported targets.
set(TOLVANE_WINDOWS_QT_DLLS $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui>
                            $<TARGET_FILE:Qt6::Widgets>)
set(TOLVANE_WINDOWS_PLATFORM_PLUGIN $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
# Qt 6.7 made the Windows Vista style plugin into the modern Windows one.
if(TARGET Qt6::QModernWindowsStylePlugin)
  set(TOLVANE_WINDOWS_STYLE_PLUGIN $<TARGET_FILE:Qt6::QModernWindowsStylePlugin>)
else()
  set(TOLVANE_WINDOWS_STYLE_PLUGIN $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
endif()

set(bin ${CMAKE_BINARY_DIR}/bin)
add_custom_target(windows_runtime ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/platforms ${bin}/styles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOLVANE_WINDOWS_RUNTIME_DLLS}
          ${TOLVANE_WINDOWS_QT_DLLS} ${bin}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOLVANE_WINDOWS_PLATFORM_PLUGIN} ${bin}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOLVANE_WINDOWS_STYLE_PLUGIN} ${bin}/styles
  COMMENT "Putting the Windows runtime beside the programs"
  VERBATIM)
