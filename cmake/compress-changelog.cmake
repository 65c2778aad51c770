# Run by cpack between staging and packaging: the Debian changelog as Debian keeps it, gzip -9
# without a name or time stamp.
file(GLOB_RECURSE logs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/zelv/changelog.Debian")
foreach(log IN LISTS logs)
  execute_process(COMMAND gzip -9nf "${log}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${log}")
  endif()
endforeach()
