# What Debian expects beside the programs, in each of the two packages: the copyright file, the changelog, a manual page
# for each program and lintian's overrides; and the windows' user guide. The changelog and the manual pages are compressed
# with gzip -9n (maximum compression, no name or time stamp, so the package builds the same
# twice).
find_program(VBT_GZIP gzip REQUIRED)

set(VBT_DOCS_DIR ${CMAKE_CURRENT_BINARY_DIR}/docs)

# Gzips a file of the build's docs folder there, and names the result in the variable out.
function(vbt_gzip_doc name out)
  add_custom_command(
    OUTPUT ${VBT_DOCS_DIR}/${name}.gz
    COMMAND ${VBT_GZIP} -9nkf ${name}
    DEPENDS ${VBT_DOCS_DIR}/${name}
    WORKING_DIRECTORY ${VBT_DOCS_DIR}
    VERBATIM)
  set(${out} ${VBT_DOCS_DIR}/${name}.gz PARENT_SCOPE)
endfunction()

# Copies or configures the file into the build's docs folder, gzips it there, and names the
# result in the variable out.
function(vbt_gzipped_doc source name out)
  if(source MATCHES "\\.in$")
    configure_file(${source} ${VBT_DOCS_DIR}/${name} @ONLY)
  else()
    configure_file(${source} ${VBT_DOCS_DIR}/${name} COPYONLY)
  endif()
  vbt_gzip_doc(${name} ${out})
  set(${out} ${${out}} PARENT_SCOPE)
endfunction()

# The same for a manual page whose lists of parameters and settings the build writes from the
# tables (tools/table_texts), at its markers.
function(vbt_gzipped_table_doc source name out)
  add_custom_command(
    OUTPUT ${VBT_DOCS_DIR}/${name}
    COMMAND vbt-table-texts man ${source} ${VBT_DOCS_DIR}/${name} ${PROJECT_VERSION}
    DEPENDS ${source} vbt-table-texts
    VERBATIM)
  vbt_gzip_doc(${name} ${out})
  set(${out} ${${out}} PARENT_SCOPE)
endfunction()

vbt_gzipped_doc(${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog changelog changelog_gz)
vbt_gzipped_doc(${CMAKE_CURRENT_SOURCE_DIR}/man/${VBT_TITLE}.1.in ${VBT_TITLE}.1 tool_man_gz)
vbt_gzipped_doc(${CMAKE_CURRENT_SOURCE_DIR}/man/velmora-boardsim.1.in velmora-boardsim.1 sim_man_gz)
vbt_gzipped_table_doc(${CMAKE_CURRENT_SOURCE_DIR}/man/velmora-boardctl.1.in velmora-boardctl.1 ctl_man_gz)
# The user guide, from the README.
add_custom_command(
  OUTPUT ${VBT_DOCS_DIR}/user-guide.md.gz
  COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md
          -DOUT=${VBT_DOCS_DIR}/user-guide.md -DVERSION=${PROJECT_VERSION}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/debian/user_guide.cmake
  COMMAND ${VBT_GZIP} -9nkf user-guide.md
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/debian/user_guide.cmake
  WORKING_DIRECTORY ${VBT_DOCS_DIR}
  VERBATIM)
set(guide_gz ${VBT_DOCS_DIR}/user-guide.md.gz)
# The lower-case command Debian's programs are called by, and its manual page, beside the
# program's own name, which the desktop entry and the program's identity keep.
file(CREATE_LINK ${VBT_TITLE} ${VBT_DOCS_DIR}/velmora-board-tool SYMBOLIC)
file(CREATE_LINK ${VBT_TITLE}.1.gz ${VBT_DOCS_DIR}/velmora-board-tool.1.gz SYMBOLIC)
add_custom_target(vbt_debian_docs ALL
                  DEPENDS ${changelog_gz} ${tool_man_gz} ${sim_man_gz} ${ctl_man_gz} ${guide_gz})

# Each package has its own copy of the copyright and the changelog, as Debian wants; the manual
# pages go with their programs.
install(FILES debian/copyright ${changelog_gz} ${guide_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora-board-tool COMPONENT tool)
install(FILES debian/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora-boardctl
        COMPONENT boardctl)
install(FILES ${tool_man_gz} ${VBT_DOCS_DIR}/velmora-board-tool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
install(FILES ${VBT_DOCS_DIR}/velmora-board-tool DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${sim_man_gz} ${ctl_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT boardctl)
install(FILES debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME velmora-boardctl COMPONENT boardctl)
