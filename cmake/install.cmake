# What `cmake --install` puts where, in two components that scripts/build-package.sh makes into
# two Debian packages. `game` (the package zarizuda): the intro, a game, in games/ with its static
# data under share/games, the places the Filesystem Hierarchy Standard and Debian's policy give
# games, and the examples a game's makers start from. `tools` (zarizuda-tools): the makers'
# programs zarizuda-assets and zarizuda-capture, ordinary programs in the bindir.
include(GNUInstallDirs)

set(ZARIZUDA_GAMES_BINDIR games CACHE PATH "Where the intro is installed, under the prefix")
set(ZARIZUDA_GAME_DATA_DIR ${CMAKE_INSTALL_DATAROOTDIR}/games/zarizuda)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS zarizuda RUNTIME DESTINATION ${ZARIZUDA_GAMES_BINDIR} COMPONENT game)
install(TARGETS zarizuda-assets zarizuda-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)

# Our font and picture and a ruk.set of 500.0, to try the intro and the tools with.
install(FILES ${CMAKE_BINARY_DIR}/data/obli.fnt ${CMAKE_BINARY_DIR}/data/mermer.bsv ${CMAKE_BINARY_DIR}/demo/ruk.set
  DESTINATION ${ZARIZUDA_GAME_DATA_DIR} COMPONENT game)

# Manual pages, compressed as Debian keeps them (gzip -n: no name or time stamp inside).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed_pages)
foreach(page zarizuda.6:game zarizuda-assets.1:tools zarizuda-capture.1:tools)
  string(REPLACE ":" ";" page_and_component ${page})
  list(GET page_and_component 0 page)
  list(GET page_and_component 1 component)
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND compressed_pages ${compressed})
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()
add_custom_target(zarizuda_man_pages ALL DEPENDS ${compressed_pages})

set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the package's change log")
add_custom_target(zarizuda_changelog ALL DEPENDS ${changelog})
# Each package has its own documentation folder with the copyright and the change log.
foreach(package_and_component zarizuda:game zarizuda-tools:tools)
  string(REPLACE ":" ";" package_and_component ${package_and_component})
  list(GET package_and_component 0 package)
  list(GET package_and_component 1 component)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# What a game's makers start from: the sources of our font and picture, the stand-in game, and
# a launcher and menu entry for the game's own package (the intro itself has none: it must run
# in the game's folder). scripts/build-package.sh adds the web site to the game's data, as web/.
set(examples_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/zarizuda/examples)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/README DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zarizuda
  COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/assets/obli-font.txt ${CMAKE_SOURCE_DIR}/assets/mermer.png
  ${CMAKE_SOURCE_DIR}/assets/credits.txt ${CMAKE_SOURCE_DIR}/assets/tune.txt
  DESTINATION ${examples_dir} COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/assets/ruk-stand-in.sh DESTINATION ${examples_dir} RENAME ruk COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/game-package/ruk ${CMAKE_SOURCE_DIR}/packaging/game-package/ruk.desktop
  DESTINATION ${examples_dir}/game-package COMPONENT game)

# The icon the example menu entry names, drawn from our picture (tools/icon), and what software
# centres read about the intro.
foreach(size ${ZARIZUDA_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/ruk.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/metainfo/org.example.zarizuda.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT game)
