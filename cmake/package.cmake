# package.cmake: the installed files beside the programs, and the Debian package CPack builds.

# The software-centre file with the releases of NEWS, and NEWS as the package's changelog.
set(PUZZLE_METAINFO ${CMAKE_BINARY_DIR}/packaging/${PUZZLE_APP_ID}.metainfo.xml)
set(PUZZLE_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
set(PUZZLE_NEWS_SH ${CMAKE_SOURCE_DIR}/packaging/news.sh)
add_custom_command(
  OUTPUT ${PUZZLE_METAINFO} ${PUZZLE_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND bash ${PUZZLE_NEWS_SH} metainfo ${CMAKE_SOURCE_DIR}/NEWS
          ${CMAKE_SOURCE_DIR}/packaging/${PUZZLE_APP_ID}.metainfo.xml "${PUZZLE_SCREENSHOTS_URL}"
          ${PUZZLE_METAINFO}
  COMMAND bash ${PUZZLE_NEWS_SH} changelog ${CMAKE_SOURCE_DIR}/NEWS puzzle "${PUZZLE_MAINTAINER}"
          ${PUZZLE_CHANGELOG_GZ}
  DEPENDS ${PUZZLE_NEWS_SH} ${CMAKE_SOURCE_DIR}/NEWS
          ${CMAKE_SOURCE_DIR}/packaging/${PUZZLE_APP_ID}.metainfo.xml
  COMMENT "Releases from NEWS"
  VERBATIM)
add_custom_target(puzzle_news ALL DEPENDS ${PUZZLE_METAINFO} ${PUZZLE_CHANGELOG_GZ})
install(FILES ${PUZZLE_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/puzzle)

# A stripped program keeps the compiler's version notes in .comment; Debian's own strip
# step takes them out, and so does this one.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    set(program ${PUZZLE_INSTALL_GAMESDIR}/puzzle)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"objcopy failed on \${program}\")
    endif()
  endif()")

# Desktop integration; the desktop entry, the icon and the software-centre file share the
# game's id (PUZZLE_APP_ID). The entry is the one with its translations (cmake/translations.cmake).
install(FILES ${PUZZLE_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PUZZLE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES assets/frameIcon32.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PUZZLE_APP_ID}.svg)

# Manual page, compressed as Debian keeps them; -n leaves out the time, so
# rebuilding gives the same bytes.
set(PUZZLE_MAN_GZ ${CMAKE_BINARY_DIR}/packaging/puzzle.6.gz)
add_custom_command(
  OUTPUT ${PUZZLE_MAN_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/puzzle.6 > ${PUZZLE_MAN_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/puzzle.6
  COMMENT "Compressing the manual page")
add_custom_target(puzzle_manual ALL DEPENDS ${PUZZLE_MAN_GZ})
install(FILES ${PUZZLE_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Debian reads a package's licence from its copyright file.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/puzzle RENAME copyright)

# The Debian package: `cpack -G DEB` in the release build (scripts/package.sh).
set(CPACK_PACKAGE_NAME puzzle)
set(CPACK_PACKAGE_VENDOR "the Puzzle team")
set(CPACK_PACKAGE_CONTACT "${PUZZLE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PUZZLE_MAINTAINER}")
# No Homepage field: the project has no web page yet.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture puzzle played by resting the pointer, no click needed")
# One line of the control file each; CPack marks the empty lines for Debian.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A picture is cut into rectangular pieces and shuffled; the player restores\n"
  "it by swapping two pieces at a time. Every move is made by resting the\n"
  "pointer: rest on a piece and a bar of big buttons springs up beside it,\n"
  "rest on a button and it is pressed.\n"
  "\n"
  "It is made for people who can move a pointer but cannot click or type\n"
  "reliably: no click and no key is needed, and the resting times can be set\n"
  "for each player. Any picture can be played: from a file, from the clipboard\n"
  "or from the Pictures folder.\n"
  "\n"
  "Licence: MIT.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own texts (its stock buttons and messages) in the player's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wx3.2-i18n)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
