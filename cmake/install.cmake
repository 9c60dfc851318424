# Install rules: programs, libraries, public headers, pkg-config files, and
# what a desktop expects (sample, launcher, icon, man page).
#
# Included after every folder is added, so targets from subdirectories are
# known here. Each is guarded: a checkout may lack a target still being written.

set(VARDELO_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/vardelo)
set(VARDELO_DATADIR ${CMAKE_INSTALL_DATADIR}/vardelo)

foreach(program IN ITEMS vardelo vardelo-export glimra-demo)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The picture module, which the programs load from beside their folder.
if(TARGET vardelo_geodata)
  install(TARGETS vardelo_geodata LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vardelo)
endif()
if(TARGET vardelo_pictures)
  install(TARGETS vardelo_pictures LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vardelo)
endif()

# The headers go into one flat folder: kestrov.h and glimra.h include
# "tfimage.h" from beside themselves.
install(FILES record/tfimage.h DESTINATION ${VARDELO_INCLUDEDIR})

# The .pc files locate the prefix from their own place, so an installed tree
# can be moved (or installed with --prefix) without editing them.
file(RELATIVE_PATH VARDELO_PC_TO_PREFIX
     /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" VARDELO_PC_TO_PREFIX "${VARDELO_PC_TO_PREFIX}")

function(vardelo_install_library name header description)
  if(NOT TARGET ${name})
    return()
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${header} DESTINATION ${VARDELO_INCLUDEDIR})
  set(PC_NAME ${name})
  set(PC_DESCRIPTION "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/library.pc.in
                 ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

vardelo_install_library(kestrov kestrov/kestrov.h
                        "Image filters (invert, blur, bilateral smoothing) over the TFImage record")
vardelo_install_library(glimra plugin/glimra.h
                        "OpenCV vision filters over the TFImage record")

# The open dialog starts in ../share/vardelo/samples beside the program.
install(FILES samples/relief.bmp DESTINATION ${VARDELO_DATADIR}/samples)

install(FILES packaging/vardelo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/vardelo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/vardelo-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME vardelo.png)

# Man pages are installed compressed, as Debian expects; -n keeps the
# archive free of a time stamp so builds stay reproducible.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(VARDELO_MAN_PAGES)
foreach(page IN ITEMS vardelo-export.1 vardelo.1)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/${page}
            ${PROJECT_BINARY_DIR}/man/${page}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${PROJECT_BINARY_DIR}/man/${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${page}
    VERBATIM)
  list(APPEND VARDELO_MAN_PAGES ${compressed})
endforeach()
add_custom_target(vardelo_man_pages ALL DEPENDS ${VARDELO_MAN_PAGES})
install(FILES ${VARDELO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
