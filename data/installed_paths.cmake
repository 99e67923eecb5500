# Run by cmake --install (and cpack, with the package's prefix): writes the files that name
# installed paths, the manual page and the pkg-config file, for CMAKE_INSTALL_PREFIX. In the
# manual each "/" of a path may end a line ("\:"), so that a long prefix formats without a
# warning.
set(OVRA_PREFIX "${CMAKE_INSTALL_PREFIX}")
configure_file("${OVRA_SOURCE}/data/ovra-egbb.pc.in" "${OVRA_STAGE}/ovra-egbb.pc" @ONLY)
foreach(pair "OVRA_SHARE;${OVRA_DATA_DIR}" "OVRA_ENG;share/games/plugins/xboard/ovra.eng"
             "OVRA_LOGO;share/games/plugins/logos/ovra.png" "OVRA_MODULE;${OVRA_MODULE_DIR}/ovra39-x64.so"
             "OVRA_HEADER;${OVRA_INCLUDE_DIR}/egbbdll.h")
  list(GET pair 0 name)
  list(GET pair 1 path)
  string(REPLACE "/" "/\\:" ${name} "${CMAKE_INSTALL_PREFIX}/${path}")
endforeach()
configure_file("${OVRA_SOURCE}/data/ovra.6.in" "${OVRA_STAGE}/ovra.6" @ONLY)
