# Cross-building for Windows: every program lands in bin/ beside the DLLs it needs, so that the
# tool and its tests run under Wine straight from the build tree, as from the installed folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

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
