# The window program's translations. Every text the window shows is marked
# in the sources (QT_TRANSLATE_NOOP in the resource tables of res/,
# AfxTranslate in code); lupdate collects them into i18n/mosaiker.ts, the
# template that translators start from, and into each language's
# i18n/mosaiker_<language>.ts. lrelease makes a .qm of each, which the program
# finds relative to itself, installed and built alike. `make translations`
# brings the .ts files up to date with the sources.

# The sources of the libraries the window program is built from; the console
# program's own texts are not translated.
set(MOSAIKER_TRANSLATED_SOURCES)
foreach(folder platform/core platform/gui res report model engine props app)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(APPEND MOSAIKER_TRANSLATED_SOURCES ${sources})
endforeach()
list(SORT MOSAIKER_TRANSLATED_SOURCES)
# AfxTranslate(context, text) reads as QCoreApplication::translate does. The
# .ts files keep no line numbers, so they change only when the texts do.
set(MOSAIKER_LUPDATE_OPTIONS -tr-function-alias translate+=AfxTranslate -locations none -no-obsolete)
file(GLOB MOSAIKER_TS_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/i18n/mosaiker*.ts)
# The English plural forms ("%n page(s)" read as "1 page", "2 pages") are a
# file of their own that holds only the texts that count (lupdate
# -pluralonly); the program installs it whatever the user's language.
set(MOSAIKER_PLURALS_TS ${PROJECT_SOURCE_DIR}/i18n/mosaiker_en.ts)
list(REMOVE_ITEM MOSAIKER_TS_FILES ${MOSAIKER_PLURALS_TS})

# share/mosaiker/translations under the prefix, and at the same place
# relative to the built program.
set(MOSAIKER_TRANSLATIONS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/mosaiker/translations)
file(RELATIVE_PATH translations_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/mosaiker/translations)
get_target_property(program_dir mosaiker BINARY_DIR)
get_filename_component(MOSAIKER_BUILT_TRANSLATIONS_DIR ${program_dir}/${translations_from_bin} ABSOLUTE)
set_source_files_properties(${MOSAIKER_TS_FILES} ${MOSAIKER_PLURALS_TS} PROPERTIES OUTPUT_LOCATION ${MOSAIKER_BUILT_TRANSLATIONS_DIR})
target_compile_definitions(app PRIVATE MOSAIKER_TRANSLATIONS_DIR="${translations_from_bin}")

qt_add_translations(mosaiker
  TS_FILES ${MOSAIKER_TS_FILES}
  SOURCES ${MOSAIKER_TRANSLATED_SOURCES}
  LUPDATE_OPTIONS ${MOSAIKER_LUPDATE_OPTIONS}
  LRELEASE_OPTIONS -silent
  QM_FILES_OUTPUT_VARIABLE MOSAIKER_QM_FILES)
# On the library the window program and its tests are built from, so both
# find the plural forms beside them.
qt_add_lupdate(app TS_FILES ${MOSAIKER_PLURALS_TS} SOURCES ${MOSAIKER_TRANSLATED_SOURCES}
               OPTIONS ${MOSAIKER_LUPDATE_OPTIONS} -pluralonly)
qt_add_lrelease(app TS_FILES ${MOSAIKER_PLURALS_TS} OPTIONS -silent QM_FILES_OUTPUT_VARIABLE plurals_qm)
list(APPEND MOSAIKER_QM_FILES ${plurals_qm})

# The test that every text is marked runs lupdate on the same sources.
string(REPLACE ";" "\n" sources_list "${MOSAIKER_TRANSLATED_SOURCES}")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/i18n/sources.lst CONTENT "${sources_list}\n")
