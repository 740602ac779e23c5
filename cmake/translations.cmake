# translations.cmake: the catalogs of po/ compiled beside the programs and installed, and the desktop entry with its translations.

find_program(PUZZLE_MSGFMT msgfmt)
if(NOT PUZZLE_MSGFMT)
  message(FATAL_ERROR "msgfmt (Debian package gettext) is needed: run scripts/deps.sh")
endif()

# The catalogs' name, and their languages: po/LINGUAS, several a line, # for comments.
set(PUZZLE_TEXT_DOMAIN puzzle)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/LINGUAS)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS PUZZLE_LINGUAS_LINES)
set(PUZZLE_LANGUAGES)
foreach(line IN LISTS PUZZLE_LINGUAS_LINES)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(REGEX MATCHALL "[^ \t]+" langs "${line}")
  list(APPEND PUZZLE_LANGUAGES ${langs})
endforeach()

# In the build tree the catalogs lie in locale/ beside the game, as the game looks for them.
set(PUZZLE_BUILD_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
set(PUZZLE_CATALOGS)
set(PUZZLE_PO_FILES)
foreach(lang IN LISTS PUZZLE_LANGUAGES)
  set(po ${CMAKE_SOURCE_DIR}/po/${lang}.po)
  set(mo ${PUZZLE_BUILD_LOCALE_DIR}/${lang}/LC_MESSAGES/${PUZZLE_TEXT_DOMAIN}.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PUZZLE_BUILD_LOCALE_DIR}/${lang}/LC_MESSAGES
    COMMAND ${PUZZLE_MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${lang} catalog")
  list(APPEND PUZZLE_CATALOGS ${mo})
  list(APPEND PUZZLE_PO_FILES ${po})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()

# The desktop entry takes its Name, GenericName, Comment and Keywords in every language
# from the same catalogs.
set(PUZZLE_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/packaging/${PUZZLE_APP_ID}.desktop)
add_custom_command(
  OUTPUT ${PUZZLE_DESKTOP_ENTRY}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${PUZZLE_MSGFMT} --desktop -d ${CMAKE_SOURCE_DIR}/po
          --template=${CMAKE_SOURCE_DIR}/packaging/${PUZZLE_APP_ID}.desktop
          -o ${PUZZLE_DESKTOP_ENTRY}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${PUZZLE_APP_ID}.desktop ${PUZZLE_PO_FILES}
          ${CMAKE_SOURCE_DIR}/po/LINGUAS
  COMMENT "Translating the desktop entry")
add_custom_target(puzzle_translations ALL DEPENDS ${PUZZLE_CATALOGS} ${PUZZLE_DESKTOP_ENTRY})
