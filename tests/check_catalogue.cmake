# cmake -DXGETTEXT=... -DMSGCMP=... -DSOURCE=messages.hpp -DCATALOGUE=en.po -DTEMPLATE=out.pot
#   -P check_catalogue.cmake
# The catalogue holds exactly the texts the source marks translatable(): msgcmp one way finds
# the texts it lacks (or leaves untranslated), the other way the entries no text has any more.
# xgettext's warning that the msgids are not ASCII is shown only when it fails.
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword= --keyword=translatable
    --no-location -o ${TEMPLATE} ${SOURCE}
  RESULT_VARIABLE extracted ERROR_VARIABLE said)
if(NOT extracted EQUAL 0)
  message(FATAL_ERROR "xgettext could not read ${SOURCE}:\n${said}")
endif()
file(STRINGS ${TEMPLATE} marked REGEX "^msgid ")
list(LENGTH marked entries)
if(entries LESS 2)
  message(FATAL_ERROR "${SOURCE} marks no text translatable()")
endif()
execute_process(COMMAND ${MSGCMP} ${CATALOGUE} ${TEMPLATE} RESULT_VARIABLE missing)
execute_process(COMMAND ${MSGCMP} --use-untranslated ${TEMPLATE} ${CATALOGUE}
  RESULT_VARIABLE stale)
if(NOT missing EQUAL 0 OR NOT stale EQUAL 0)
  message(FATAL_ERROR "${CATALOGUE} does not hold exactly the texts ${SOURCE} marks translatable()")
endif()
