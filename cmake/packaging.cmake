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

# The desktop's view of the pictures: their file types, an entry that opens them, thumbnails,
# and completion in bash and zsh.
install(FILES docs/zelv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence is in copyright, as Debian keeps it.
install(FILES README.md NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES data/copyright data/changelog.Debian DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Not in the Debian archive, so no bug of its own to close.
install(FILES data/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zelv)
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

# cpack -G DEB: zelv_VERSION-1_ARCH.deb, its Depends read from what the binary and modules link.
set(CPACK_PACKAGE_NAME zelv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_CONTACT "${ZELV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for MSX pictures as the PC-98 ZELV.EXE showed them")
set(CPACK_PACKAGE_DESCRIPTION [=[
zelv shows MSX2 and MSX2+ BSAVE video-memory dumps, with their palette
files, on a 640x400 screen of 16 colours out of 4096 with the text screen
over it, in a window, in the terminal or as PNG files. It reads these kinds:
 - SCREEN 5, 6 and 7 (16 and 4 colours of the picture's own palette);
 - SCREEN 8 (256 fixed colours);
 - SCREEN 10, 11 and 12 (YJK colour, with palette pixels on 10 and 11);
 - SCREEN 2 and 4 (8x8 patterns);
 - run-length packed SCREEN 8 and 12 files.
It exports the pictures themselves as PNG, scaled to fit if asked, and
comes with file types, a desktop entry, a thumbnailer, a GdkPixbuf loader
for image viewers, and bash and zsh completion. Its texts are Japanese,
or English in an English locale; its exit status tells scripts which runs
had files that could not be shown.]=])
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Packed relocations need a loader that reads them (glibc 2.36); dpkg-shlibdeps goes by the
# symbols imported, and none is of that version.
if(ZELV_LINKER_PACKS_RELOCS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.36)")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS unifont)
# The modules sit in a private directory, no library path: cpack would still add ldconfig calls
# for any shared object under usr/lib unless the package names maintainer scripts of its own.
# It takes those that exist; naming none that do leaves the package without any.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/no-maintainer-scripts/postinst
  ${PROJECT_BINARY_DIR}/no-maintainer-scripts/postrm)
# Debian keeps its manual pages and changelog compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/compress-docs.cmake)
include(CPack)
