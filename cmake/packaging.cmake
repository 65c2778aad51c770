# How zelv is hardened, installed and packaged: included once from the top CMakeLists.txt before
# the sources, so that the hardening reaches every binary and module.
include(GNUInstallDirs)
include(CheckPIESupported)

# The hardening Debian asks of a package: PIE, stack protector, fortified functions (they need
# optimisation, and the sanitizers do their own checking), full RELRO with immediate binding.
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
if(NOT ZELV_SANITIZE AND NOT ZELV_FUZZ)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE$<SEMICOLON>-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)

set(ZELV_PACKAGE_MAINTAINER "ZELV developers <zelv@users.noreply.invalid>"
  CACHE STRING "The Maintainer of the Debian package: a name and a mail address that reaches it")

# The packages Debian would cut, one cpack component each: the program with the desktop's files
# (`tool`, what an install() names no component for), the GdkPixbuf loaders (`pixbuf`) and the
# Qt image plugin (`qt5`), so that the program pulls in neither GTK's libraries nor Qt's. A
# component's folder adds itself to ZELV_PACKAGES with zelv_package().
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME tool)
set_property(GLOBAL PROPERTY ZELV_PACKAGES)
# What every package carries of its own: the licence in copyright, as Debian keeps it, the
# changelog, and the overrides (not in the Debian archive, so no bug of its own to close).
function(zelv_package component package description)
  set_property(GLOBAL APPEND PROPERTY ZELV_PACKAGES ${component})
  set_property(GLOBAL PROPERTY ZELV_PACKAGE_NAME_${component} ${package})
  set_property(GLOBAL PROPERTY ZELV_PACKAGE_DESCRIPTION_${component} "${description}")
  install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PROJECT_SOURCE_DIR}/data/changelog.Debian
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/data/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
endfunction()

zelv_package(tool zelv [=[viewer for MSX pictures as the PC-98 ZELV.EXE showed them
zelv shows MSX2 and MSX2+ BSAVE video-memory dumps, with their palette
files, on a 640x400 screen of 16 colours out of 4096 with the text screen
over it, in a window, in the terminal or as PNG files. It reads these kinds:
 - SCREEN 5, 6 and 7 (16 and 4 colours of the picture's own palette);
 - SCREEN 8 (256 fixed colours);
 - SCREEN 10, 11 and 12 (YJK colour, with palette pixels on 10 and 11);
 - SCREEN 2, 3 and 4 (8x8 patterns and 4x4 blocks);
 - run-length packed files of the bitmap kinds, and the pictures COPY saves;
 - pictures inside disk images and archives (LHA, ZIP, 7z, tar).
It exports the pictures themselves as PNG, scaled to fit if asked, and
comes with file types, a desktop entry that browses the folder of the
picture opened, a thumbnailer, and bash and zsh completion. Its texts are
Japanese, or English in an English locale; its exit status tells scripts
which runs had files that could not be shown.]=])

# The desktop's view of the pictures: their file types, an entry that opens them, thumbnails,
# and completion in bash and zsh.
install(FILES docs/zelv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Those that list the kinds are filled in from the kinds' rows in the build tree (tools/).
install(FILES ${PROJECT_BINARY_DIR}/data/zelv.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_BINARY_DIR}/data/zelv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/data/completion/zelv.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zelv)
install(FILES ${PROJECT_BINARY_DIR}/data/completion/_zelv
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(PROGRAMS data/zelv-thumbnailer DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zelv)
# The thumbnailer names its program by absolute path: the prefix is known only when installing
# (cpack installs to its own).
install(CODE "
  set(ZELV_THUMBNAILER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/zelv/zelv-thumbnailer\")
  configure_file(\"${PROJECT_BINARY_DIR}/data/zelv.thumbnailer.in\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/thumbnailers/zelv.thumbnailer\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/thumbnailers/zelv.thumbnailer\")
")

# cpack -G DEB: PACKAGE_VERSION-1_ARCH.deb for each package, its Depends read from what its
# binaries link; the loaders and the plugin depend on the program, whose file types tell the
# desktop what an MSX picture is.
set(CPACK_PACKAGE_NAME zelv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "${ZELV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELV_PACKAGE_MAINTAINER}")
# Each package's first line of description is its own summary.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOL_PACKAGE_RECOMMENDS unifont)
# Packed relocations need a loader that reads them (glibc 2.36); dpkg-shlibdeps goes by the
# symbols imported, none of that version, so the cut packages raise what it computed.
set(CPACK_ZELV_LIBC "")
if(ZELV_LINKER_PACKS_RELOCS)
  set(CPACK_ZELV_LIBC 2.36)
endif()
# The modules sit in a private directory, no library path: cpack adds ldconfig calls for any
# shared object under usr/lib all the same, which the cut packages leave out.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/compress-docs.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-packages.cmake)
# Once every folder has named its package.
function(zelv_cpack)
  get_property(components GLOBAL PROPERTY ZELV_PACKAGES)
  set(CPACK_COMPONENTS_ALL ${components})
  foreach(component ${components})
    string(TOUPPER ${component} upper)
    get_property(CPACK_DEBIAN_${upper}_PACKAGE_NAME GLOBAL PROPERTY ZELV_PACKAGE_NAME_${component})
    get_property(CPACK_DEBIAN_${upper}_DESCRIPTION GLOBAL PROPERTY
      ZELV_PACKAGE_DESCRIPTION_${component})
    if(NOT component STREQUAL tool)
      set(CPACK_COMPONENT_${upper}_DEPENDS tool)
    endif()
  endforeach()
  include(CPack)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zelv_cpack)
