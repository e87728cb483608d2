# Installs the build into a temporary prefix and checks what a desktop needs: both programs on
# the PATH's bin folder, the sample part, the desktop entry, the icon, the mesh file types and the
# thumbnailer.
#   cmake -DBUILD=<build dir> -P install_check.cmake
string(RANDOM LENGTH 8 suffix)
set(prefix "$ENV{TMPDIR}")
if(NOT prefix)
  set(prefix /tmp)
endif()
set(prefix "${prefix}/kelto-install-${suffix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE installed OUTPUT_QUIET)
set(failures "")
if(NOT installed EQUAL 0)
  string(APPEND failures "cmake --install failed (${installed})\n")
endif()
foreach(file bin/kelto bin/kelto-viewer bin/kelto-offscreen share/kelto/sample/sample-part.stl
             share/applications/kelto.desktop share/mime/packages/kelto-mesh.xml
             share/thumbnailers/kelto.thumbnailer share/kelto/translations/kelto_en.qm
             share/icons/hicolor/48x48/apps/kelto.png share/icons/hicolor/256x256/apps/kelto.png)
  if(NOT EXISTS ${prefix}/${file})
    string(APPEND failures "missing: ${file}\n")
  endif()
endforeach()
if(EXISTS ${prefix}/share/applications/kelto.desktop)
  file(READ ${prefix}/share/applications/kelto.desktop entry)
  foreach(line "Exec=kelto %F" "Icon=kelto" "Categories=Graphics;3DGraphics;Viewer;" "MimeType=model/stl;model/obj;model/x-ply;model/x-off;model/3mf;")
    string(FIND "${entry}" "${line}\n" at)
    if(at EQUAL -1)
      string(APPEND failures "kelto.desktop lacks: ${line}\n")
    endif()
  endforeach()
endif()
if(EXISTS ${prefix}/bin/kelto)
  execute_process(COMMAND ${prefix}/bin/kelto --version OUTPUT_VARIABLE version RESULT_VARIABLE ran)
  if(NOT ran EQUAL 0 OR NOT version STREQUAL "Kelto version 0.80\n")
    string(APPEND failures "installed kelto --version: ${ran} ${version}\n")
  endif()
endif()
# The installed thumbnailer, as a file manager runs it: no display, the programs found side by side.
if(EXISTS ${prefix}/bin/kelto)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY HOME=${prefix}
                          ${prefix}/bin/kelto --thumbnail 64 ${prefix}/share/kelto/sample/sample-part.stl ${prefix}/thumbnail.png
                  RESULT_VARIABLE thumbnailed ERROR_VARIABLE thumbnail_errors)
  if(NOT thumbnailed EQUAL 0 OR NOT EXISTS ${prefix}/thumbnail.png)
    string(APPEND failures "installed kelto --thumbnail: ${thumbnailed} ${thumbnail_errors}\n")
  endif()
endif()
file(REMOVE_RECURSE ${prefix})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "installed and checked")
