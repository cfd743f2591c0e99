# The Debian package: `make package` (cpack -G DEB in the build folder) gives
# mosaiker_<version>_<arch>.deb, installed under /usr. dpkg-shlibdeps computes
# the libraries' packages; the Qt platform plugins are named besides, since
# the window cannot open without one and Qt's library only recommends them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mosaiker)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Mosaiker developers")
set(CPACK_PACKAGE_CONTACT "The Mosaiker developers <mosaiker@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep the shared script blocks of web pages in step with their scripts")
# Lines of the extended description are at most 79 characters, as Debian
# asks (each is shown after one space).
set(CPACK_PACKAGE_DESCRIPTION
    "Mosaiker is for people who maintain hand-written web pages. It keeps shared
pieces of page script (JavaScript or VBScript files) in step with the copies
of them pasted into many pages: every marked block of every page in a folder
tree gets the current text of its script file, each page rewritten through a
new file renamed over it in one step.
.
The package holds the window program mosaiker, with its menu entry, and the
console program mosaiker-update, which can also show what an update would
change.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/mosaiker")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(MOSAIKER_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
# Qt's own translations give the standard buttons and the file dialog in the
# user's language.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, qt6-translations-l10n")

include(CPack)
