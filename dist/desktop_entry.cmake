# Run by the installation: writes the desktop entry with the full path of the
# installed program (as the desktop entry rules quote a path).
set(program "${CMAKE_INSTALL_PREFIX}/${BRACKENLEAD_BINDIR}/brackenlead")
if(program MATCHES "[\"`$%\\\\\n]")
  message(FATAL_ERROR "A desktop entry cannot name the program at ${program}")
endif()
if(program MATCHES "[ \t'<>~|&;*?#()]")
  set(program "\"${program}\"")
endif()
set(BRACKENLEAD_EXEC "${program}")
configure_file("${BRACKENLEAD_ENTRY_TEMPLATE}" "${BRACKENLEAD_ENTRY}" @ONLY)
