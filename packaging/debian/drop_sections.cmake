# Run by CPack on the staged files, after CPACK_STRIP_FILES has stripped them: removes the
# sections that stripping leaves and Debian's own packages drop too (the compiler's .comment
# and .note), as dh_strip would.
# With one package per component, each has its own staging folder below the temporary one.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_VBT_PROGRAMS_DIR}/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*${CPACK_VBT_PROGRAMS_DIR}/*")
# A folder of programs moved without this script knowing would leave the sections in silently.
if(NOT programs)
  message(FATAL_ERROR "no programs staged in ${CPACK_VBT_PROGRAMS_DIR}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_VBT_OBJCOPY}" --remove-section=.comment --remove-section=.note
                          "${program}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not drop the unneeded sections of ${program}")
  endif()
endforeach()
