# Run by cpack between staging and packaging: the manual pages and the Debian changelog as Debian
# keeps them, gzip -9 without a name or time stamp, so that the package is the same on every build.
# Every package's, whether cpack stages one or one for each component.
file(GLOB_RECURSE docs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER docs INCLUDE REGEX "/share/(man/man[^/]+/[^/]+\\.[1-9]|doc/[^/]+/changelog\\.Debian)$")
foreach(doc IN LISTS docs)
  execute_process(COMMAND gzip -9nf "${doc}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${doc}")
  endif()
endforeach()
