# Installation and the Debian package, laid out as Debian keeps its games:
# programs in games/, their data in share/games/quinta, manual pages in man6.

include(GNUInstallDirs)

set(QUINTA_MAINTAINER "The Quinta maintainers <quinta-game@users.noreply.github.com>"
    CACHE STRING "Maintainer of the package, \"Name <address>\"")
set(QUINTA_HOMEPAGE "https://github.com/quinta-game/quinta"
    CACHE STRING "The project's home page")
set(QUINTA_BUGTRACKER_URL "https://github.com/quinta-game/quinta/issues"
    CACHE STRING "Where players report bugs")
set(QUINTA_HELP_URL "https://github.com/quinta-game/quinta#how-to-play"
    CACHE STRING "The players' help")
set(QUINTA_SCREENSHOT_URL
    "https://raw.githubusercontent.com/quinta-game/quinta/main/docs/appstream"
    CACHE STRING "The folder of the pictures software centres show (docs/appstream)")
set(QUINTA_APP_ID "io.github.quinta_game.quinta"
    CACHE STRING "AppStream id (reverse DNS of the home page)")

# Every program of the game goes into this one folder. A new one (quinta-solve)
# needs only a target named after it and its manual page as
# packaging/<program>.<section>: the rules below pick both up.
set(QUINTA_INSTALL_GAMESDIR games CACHE PATH "Game programs (relative to the prefix)")
set(QUINTA_INSTALL_GAMESDATADIR ${CMAKE_INSTALL_DATADIR}/games/quinta
    CACHE PATH "The game's pictures (relative to the prefix)")

# The installed program finds its pictures from where it lies, so a package
# or a prefix moved elsewhere still works; the full path is the fallback.
file(RELATIVE_PATH QUINTA_DATA_FROM_GAMES /${QUINTA_INSTALL_GAMESDIR} /${QUINTA_INSTALL_GAMESDATADIR})
if(IS_ABSOLUTE ${QUINTA_INSTALL_GAMESDATADIR})
  set(QUINTA_FULL_GAMESDATADIR ${QUINTA_INSTALL_GAMESDATADIR})
else()
  set(QUINTA_FULL_GAMESDATADIR ${CMAKE_INSTALL_PREFIX}/${QUINTA_INSTALL_GAMESDATADIR})
endif()
target_compile_definitions(quinta_host PRIVATE
  QUINTA_INSTALL_DATADIR="${QUINTA_FULL_GAMESDATADIR}"
  QUINTA_DATA_FROM_PROGRAM="${QUINTA_DATA_FROM_GAMES}")

foreach(program quinta quinta-solve)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${QUINTA_INSTALL_GAMESDIR})
    # A stripped install (the package's) also drops the compilers' names, as
    # Debian's own stripping does.
    if(CMAKE_OBJCOPY)
      install(CODE "
        set(dir [[${QUINTA_INSTALL_GAMESDIR}]])
        if(NOT IS_ABSOLUTE \"\${dir}\")
          set(dir \"\${CMAKE_INSTALL_PREFIX}/\${dir}\")
        endif()
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND [[${CMAKE_OBJCOPY}]] --remove-section=.comment
            \"\$ENV{DESTDIR}\${dir}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endif()
  endif()
endforeach()
# The window host, a module that the game loads for a window run (not a
# library of the system: a folder of the game's own, mode 644 as a shared
# object is), found from where the program lies as the pictures are.
set(QUINTA_INSTALL_MODULEDIR lib/games/quinta CACHE PATH "The game's window module (relative to the prefix)")
file(RELATIVE_PATH QUINTA_MODULE_FROM_GAMES /${QUINTA_INSTALL_GAMESDIR} /${QUINTA_INSTALL_MODULEDIR})
if(IS_ABSOLUTE ${QUINTA_INSTALL_MODULEDIR})
  set(QUINTA_FULL_MODULEDIR ${QUINTA_INSTALL_MODULEDIR})
else()
  set(QUINTA_FULL_MODULEDIR ${CMAKE_INSTALL_PREFIX}/${QUINTA_INSTALL_MODULEDIR})
endif()
if(TARGET quinta-window)
  target_compile_definitions(quinta_window_loader PRIVATE
    QUINTA_INSTALL_MODULEDIR="${QUINTA_FULL_MODULEDIR}"
    QUINTA_MODULE_FROM_PROGRAM="${QUINTA_MODULE_FROM_GAMES}")
  install(TARGETS quinta-window LIBRARY DESTINATION ${QUINTA_INSTALL_MODULEDIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  if(CMAKE_OBJCOPY)
    install(CODE "
      set(dir [[${QUINTA_INSTALL_MODULEDIR}]])
      if(NOT IS_ABSOLUTE \"\${dir}\")
        set(dir \"\${CMAKE_INSTALL_PREFIX}/\${dir}\")
      endif()
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND [[${CMAKE_OBJCOPY}]] --remove-section=.comment
          \"\$ENV{DESTDIR}\${dir}/quinta-window.so\" COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
endif()
install(FILES data/QUINTA.PFT data/QUINTA.PCZ data/QUINTAEN.PCZ DESTINATION ${QUINTA_INSTALL_GAMESDATADIR})
install(FILES packaging/quinta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES packaging/icons/quinta-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME quinta.png)
endforeach()
install(FILES packaging/icons/quinta.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(QUINTA_PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(packaging/quinta.metainfo.xml.in
               ${QUINTA_PACKAGING_OUT}/${QUINTA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${QUINTA_PACKAGING_OUT}/${QUINTA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the changelog are installed compressed, as Debian keeps
# them; -n leaves the time out, so that a rebuild gives the same bytes.
set(QUINTA_MAN_DATADIR ${QUINTA_FULL_GAMESDATADIR})
file(GLOB QUINTA_MANUAL_PAGES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/*.[1-9])
set(QUINTA_COMPRESSED)
foreach(page ${QUINTA_MANUAL_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${name})
  configure_file(${page} ${QUINTA_PACKAGING_OUT}/${name} @ONLY)
  add_custom_command(OUTPUT ${QUINTA_PACKAGING_OUT}/${name}.gz
    COMMAND gzip -9nc ${name} > ${name}.gz
    WORKING_DIRECTORY ${QUINTA_PACKAGING_OUT}
    DEPENDS ${QUINTA_PACKAGING_OUT}/${name} VERBATIM)
  list(APPEND QUINTA_COMPRESSED ${QUINTA_PACKAGING_OUT}/${name}.gz)
  install(FILES ${QUINTA_PACKAGING_OUT}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
# The package's changelog is the source package's, naming the maintainer of
# the cache at every entry's end (the same bytes with the default).
file(READ debian/changelog QUINTA_CHANGELOG)
string(REGEX REPLACE "\n -- [^\n]*>  " "\n -- ${QUINTA_MAINTAINER}  " QUINTA_CHANGELOG "${QUINTA_CHANGELOG}")
file(CONFIGURE OUTPUT ${QUINTA_PACKAGING_OUT}/changelog.Debian CONTENT "${QUINTA_CHANGELOG}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS debian/changelog)
add_custom_command(OUTPUT ${QUINTA_PACKAGING_OUT}/changelog.Debian.gz
  COMMAND gzip -9nc changelog.Debian > changelog.Debian.gz
  WORKING_DIRECTORY ${QUINTA_PACKAGING_OUT}
  DEPENDS ${QUINTA_PACKAGING_OUT}/changelog.Debian VERBATIM)
add_custom_target(quinta_packaging ALL DEPENDS ${QUINTA_COMPRESSED} ${QUINTA_PACKAGING_OUT}/changelog.Debian.gz)
# The README and the release notes, compressed as Debian keeps documents.
foreach(doc README.md packaging/NEWS)
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${QUINTA_PACKAGING_OUT}/${name}.gz
    COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${doc} > ${name}.gz
    WORKING_DIRECTORY ${QUINTA_PACKAGING_OUT}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${doc} VERBATIM)
  list(APPEND QUINTA_DOCS ${QUINTA_PACKAGING_OUT}/${name}.gz)
endforeach()
add_custom_target(quinta_docs ALL DEPENDS ${QUINTA_DOCS})
install(FILES debian/copyright ${QUINTA_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What only a Debian package holds goes in only for CPack's package (the
# source package's debhelper installs its own from debian/): a plain install
# into a prefix leaves it out.
install(FILES ${QUINTA_PACKAGING_OUT}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES debian/quinta.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quinta COMPONENT deb EXCLUDE_FROM_ALL)

# Two builds of one commit give the same bytes: without SOURCE_DATE_EPOCH
# every file's time is that of the changelog's newest entry.
file(STRINGS debian/changelog QUINTA_CHANGELOG_DATE REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*  " "" QUINTA_CHANGELOG_DATE "${QUINTA_CHANGELOG_DATE}")
execute_process(COMMAND date -u -d "${QUINTA_CHANGELOG_DATE}" +%s
  OUTPUT_VARIABLE QUINTA_CHANGELOG_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(packaging/cpack-options.cmake.in ${QUINTA_PACKAGING_OUT}/cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${QUINTA_PACKAGING_OUT}/cpack-options.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quinta)
set(CPACK_PACKAGE_CONTACT ${QUINTA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUINTA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "board puzzle where every token completes a line of five")
# The long description; CPack puts the summary above it and indents it.
file(READ packaging/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The top entry of debian/changelog carries the same version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUINTA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/")
include(CPack)
