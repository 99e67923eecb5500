# Run by cmake --install (and cpack): writes the manual page OVRA_MAN_OUT from OVRA_MAN_IN
# with the installed paths of this prefix. Each "/" of a path may end a line ("\:"), so that a
# long prefix still formats without a warning.
foreach(pair "OVRA_SHARE;${OVRA_DATA_DIR}" "OVRA_ENG;share/games/plugins/xboard/ovra.eng"
             "OVRA_LOGO;share/games/plugins/logos/ovra.png" "OVRA_MODULE;${OVRA_MODULE_DIR}/ovra39-x64.so"
             "OVRA_HEADER;${OVRA_INCLUDE_DIR}/egbbdll.h")
  list(GET pair 0 name)
  list(GET pair 1 path)
  string(REPLACE "/" "/\\:" ${name} "${CMAKE_INSTALL_PREFIX}/${path}")
endforeach()
configure_file("${OVRA_MAN_IN}" "${OVRA_MAN_OUT}" @ONLY)
