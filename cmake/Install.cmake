# What `cmake --install` puts under the prefix, in the places GNUInstallDirs
# names: the two programs, their man pages (written by help2man from each
# program's own --help, so they follow the options), the completion of
# mosaiker-update, and for the window program its desktop entry, metainfo,
# icons and translations. Nothing of the tests or the benchmark is installed.
set(data ${PROJECT_SOURCE_DIR}/data)

install(TARGETS mosaiker-update RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${data}/completion/mosaiker-update
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(man_programs mosaiker-update)
if(MOSAIKER_GUI)
  list(APPEND man_programs mosaiker)
  install(TARGETS mosaiker RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${data}/${MOSAIKER_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${data}/${MOSAIKER_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${data}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${MOSAIKER_QM_FILES} DESTINATION ${MOSAIKER_TRANSLATIONS_INSTALL_DIR})
endif()

# The sections --help does not hold (exit status, files, examples) come from
# data/man/<program>.h2m. The programs answer --help without a display.
# Installed compressed (gzip -9n: no name, no time, so the same bytes each
# build), as Debian installs man pages.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(man_pages)
foreach(program ${man_programs})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
  add_custom_command(
    OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section=1 --include=${data}/man/${program}.h2m --output=${page}
            $<TARGET_FILE:${program}>
    COMMAND ${GZIP} -9nkf ${page}
    DEPENDS ${program} ${data}/man/${program}.h2m
    COMMENT "Writing the man page ${program}(1)"
    VERBATIM)
  list(APPEND man_pages ${page}.gz)
endforeach()

# The package's documents, where Debian keeps them: the copyright in the
# machine-readable format and the changelog, compressed.
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog)
configure_file(${data}/changelog.in ${changelog} @ONLY)
add_custom_command(
  OUTPUT ${changelog}.gz
  COMMAND ${GZIP} -9nkf ${changelog}
  DEPENDS ${changelog}
  VERBATIM)
add_custom_target(man_pages ALL DEPENDS ${man_pages} ${changelog}.gz)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${data}/copyright ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mosaiker)

# The compiler's name in each program (.comment) helps no one who runs it;
# the stripped programs leave it out.
install(CODE "
  foreach(program ${man_programs})
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
    if(EXISTS \"\${path}\")
      execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment \"\${path}\")
    endif()
  endforeach()")
