# The message catalogues: po/LANG.po built with msgfmt into locale/LANG/LC_MESSAGES/zelv.mo in
# the build tree, where a zelv still there finds them, and installed to share/locale. The
# Japanese catalogue gives the source texts back, made from the English one.
find_program(ZELV_MSGFMT msgfmt REQUIRED)
find_program(ZELV_MSGFILTER msgfilter REQUIRED)
find_program(ZELV_MSGEN msgen REQUIRED)

set(ZELV_LOCALE_BUILD_DIR ${PROJECT_BINARY_DIR}/locale)
set(zelv_en_mo ${ZELV_LOCALE_BUILD_DIR}/en/LC_MESSAGES/zelv.mo)
set(zelv_ja_mo ${ZELV_LOCALE_BUILD_DIR}/ja/LC_MESSAGES/zelv.mo)
set(zelv_ja_po ${PROJECT_BINARY_DIR}/po/ja.po)

add_custom_command(OUTPUT ${zelv_en_mo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELV_LOCALE_BUILD_DIR}/en/LC_MESSAGES
  COMMAND ${ZELV_MSGFMT} --check -o ${zelv_en_mo} ${PROJECT_SOURCE_DIR}/po/en.po
  DEPENDS ${PROJECT_SOURCE_DIR}/po/en.po VERBATIM)
add_custom_command(OUTPUT ${zelv_ja_mo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELV_LOCALE_BUILD_DIR}/ja/LC_MESSAGES
    ${PROJECT_BINARY_DIR}/po
  COMMAND ${ZELV_MSGFILTER} --keep-header -i ${PROJECT_SOURCE_DIR}/po/en.po
    -o ${zelv_ja_po}.empty sed -e d
  COMMAND ${ZELV_MSGEN} -o ${zelv_ja_po} ${zelv_ja_po}.empty
  COMMAND ${ZELV_MSGFMT} -o ${zelv_ja_mo} ${zelv_ja_po}
  DEPENDS ${PROJECT_SOURCE_DIR}/po/en.po VERBATIM)
add_custom_target(zelv_catalogues ALL DEPENDS ${zelv_en_mo} ${zelv_ja_mo})
add_dependencies(zelv zelv_catalogues)

target_compile_definitions(zelv_driver PRIVATE ZELV_BUILD_RUNTIME_DIR="${PROJECT_BINARY_DIR}/src"
  ZELV_BUILD_LOCALE_DIR="${ZELV_LOCALE_BUILD_DIR}")

install(FILES ${zelv_en_mo} DESTINATION share/locale/en/LC_MESSAGES)
install(FILES ${zelv_ja_mo} DESTINATION share/locale/ja/LC_MESSAGES)
