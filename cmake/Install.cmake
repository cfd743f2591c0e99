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
find_program(HELP2MAN help2man REQUIRED)
set(man_pages)
foreach(program ${man_programs})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section=1 --include=${data}/man/${program}.h2m --output=${page}
            $<TARGET_FILE:${program}>
    DEPENDS ${program} ${data}/man/${program}.h2m
    COMMENT "Writing the man page ${program}(1)"
    VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
