# cmake --install BUILD --prefix P lays ovra out as a Linux chess engine:
#   P/games/ovra (P/bin/ovra with -DOVRA_INSTALL_BINDIR=bin): the command, a script that
#       starts the engine in the user's own working directory (data/ovra.sh.in);
#   P/games/ovra-egbbgen: the bitbase generator, for the five-man tables;
#   P/libexec/ovra/ovra: the engine itself;
#   P/share/games/ovra/: the books, the shipped ovra.rc, egbb/ with the 3- and 4-man tables;
#   P/share/games/plugins/xboard/ovra.eng and P/share/games/plugins/logos/ovra.png: the
#       plugin that XBoard's -autoInstall reads, and the logo of its engine list;
#   P/share/man/man6/ovra.6: the manual page;
#   P/libexec/ovra/ovra39-x64.so, P/include/ovra/egbbdll.h, P/lib/pkgconfig/ovra-egbb.pc:
#       the bitbase module for other programs.
# `cpack -G DEB` in the build makes the Debian package of the same files under /usr.
set(OVRA_INSTALL_BINDIR games CACHE STRING "Folder of the installed commands under the prefix: games or bin")
set(OVRA_ENGINE_DIR libexec/ovra)
set(OVRA_DATA_DIR share/games/ovra)
# The module is private to ovra, found through its pkg-config file (a run path): it sits
# beside the engine, outside the library folders that ldconfig serves, so that the package
# needs no maintainer scripts and leaves nothing behind when removed.
set(OVRA_MODULE_DIR libexec/ovra)
set(OVRA_INCLUDE_DIR include/ovra)
set(OVRA_PC_DIR lib/pkgconfig)

# The command finds the engine and the data from its own place: paths relative to the prefix.
file(RELATIVE_PATH OVRA_TO_PREFIX /prefix/${OVRA_INSTALL_BINDIR} /prefix)
configure_file(${CMAKE_SOURCE_DIR}/data/ovra.sh.in ${CMAKE_BINARY_DIR}/install/ovra @ONLY)

# The logo, drawn by a script of the build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/install/ovra.png
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/logo.py ${CMAKE_BINARY_DIR}/install/ovra.png
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/logo.py
  COMMENT "Drawing the logo ovra.png")
add_custom_target(logo ALL DEPENDS ${CMAKE_BINARY_DIR}/install/ovra.png)

install(PROGRAMS ${CMAKE_BINARY_DIR}/install/ovra DESTINATION ${OVRA_INSTALL_BINDIR})
install(PROGRAMS $<TARGET_FILE:egbbgen> DESTINATION ${OVRA_INSTALL_BINDIR} RENAME ovra-egbbgen)
install(TARGETS ovra RUNTIME DESTINATION ${OVRA_ENGINE_DIR})

install(FILES ${CMAKE_BINARY_DIR}/random1.bin ${CMAKE_BINARY_DIR}/random2.bin
              ${CMAKE_BINARY_DIR}/tourbook.bin ${CMAKE_BINARY_DIR}/mainbook.bin
              ${CMAKE_SOURCE_DIR}/data/ovra.rc
        DESTINATION ${OVRA_DATA_DIR})
install(FILES ${EGBB_TABLE_FILES} DESTINATION ${OVRA_DATA_DIR}/egbb)

install(FILES ${CMAKE_SOURCE_DIR}/data/ovra.eng DESTINATION share/games/plugins/xboard)
install(FILES ${CMAKE_BINARY_DIR}/install/ovra.png DESTINATION share/games/plugins/logos)

# The manual and the pkg-config file name the installed paths, known only when installing
# (cpack installs under /usr): they are written then, into the build's install/ folder.
install(CODE "
  set(OVRA_SOURCE \"${CMAKE_SOURCE_DIR}\")
  set(OVRA_STAGE \"${CMAKE_BINARY_DIR}/install\")
  set(OVRA_DATA_DIR ${OVRA_DATA_DIR})
  set(OVRA_MODULE_DIR ${OVRA_MODULE_DIR})
  set(OVRA_INCLUDE_DIR ${OVRA_INCLUDE_DIR})
  set(PROJECT_VERSION ${PROJECT_VERSION})")
install(SCRIPT ${CMAKE_SOURCE_DIR}/data/installed_paths.cmake)
install(FILES ${CMAKE_BINARY_DIR}/install/ovra.6 DESTINATION share/man/man6)

install(TARGETS ovra39-x64 LIBRARY DESTINATION ${OVRA_MODULE_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/src/egbb/egbbdll.h DESTINATION ${OVRA_INCLUDE_DIR})
install(FILES ${CMAKE_BINARY_DIR}/install/ovra-egbb.pc DESTINATION ${OVRA_PC_DIR})

# The Debian package: cpack -G DEB.
set(CPACK_PACKAGE_NAME ovra)
set(CPACK_PACKAGE_VENDOR "ovra developers")
set(CPACK_PACKAGE_CONTACT "ovra developers <ovra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for the console and XBoard, with endgame bitbases")
set(CPACK_PACKAGE_DESCRIPTION "ovra plays chess in its own console and under XBoard (protocol 1), \
with a Rebel-format opening book, a learning file and compressed endgame bitbases; the \
3- and 4-man tables are included, the five-man ones are made by ovra-egbbgen. It also \
offers its bitbase code to other programs as a module with a C header and a pkg-config file.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The manual names the installed paths: cpack installs with DESTDIR and the final prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard")
set(CPACK_STRIP_FILES ON)
include(CPack)
