# What `cmake --install` puts where, and the Debian package made of it (scripts/build-package.sh).
# The intro is a game: it goes to games/ and keeps its static data under share/games, the places
# the Filesystem Hierarchy Standard and Debian's policy give games. The two tools are for
# makers, ordinary programs in the bindir.
include(GNUInstallDirs)

set(ZARIZUDA_GAMES_BINDIR games CACHE PATH "Where the intro is installed, under the prefix")
set(ZARIZUDA_GAME_DATA_DIR ${CMAKE_INSTALL_DATAROOTDIR}/games/zarizuda)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS zarizuda RUNTIME DESTINATION ${ZARIZUDA_GAMES_BINDIR})
install(TARGETS zarizuda-assets zarizuda-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Our font and picture and a ruk.set of 500.0, to try the intro and the tools with.
install(FILES ${CMAKE_BINARY_DIR}/data/obli.fnt ${CMAKE_BINARY_DIR}/data/mermer.bsv ${CMAKE_BINARY_DIR}/demo/ruk.set
  DESTINATION ${ZARIZUDA_GAME_DATA_DIR})

# Manual pages, compressed as Debian keeps them (gzip -n: no name or time stamp inside).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages zarizuda.6 zarizuda-assets.1 zarizuda-capture.1)
set(compressed_pages)
foreach(page ${man_pages})
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND compressed_pages ${compressed})
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(zarizuda_man_pages ALL DEPENDS ${compressed_pages})

set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/zarizuda)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the package's change log")
add_custom_target(zarizuda_changelog ALL DEPENDS ${changelog})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog} DESTINATION ${doc_dir})

# The Debian package: dependencies come from the binaries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarizuda)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zarizuda developers <zarizuda@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "title sequence of the game Ruk")
# CPack indents each continuation line by one space itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A 640 x 480 window of 16 colours: a star field with the credits, a picture
faded in with a ring of dots circling it, two column wipes and a looping
square-wave tune, after which the game ./ruk is started in the current
directory. With zarizuda-assets, a game's makers build and check the font,
the picture and the settings file; zarizuda-capture renders the intro to
pictures, sound and video.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
