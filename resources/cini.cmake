# The default Cini.dat, written at build time by tools/mkcini from the table in
# its source and placed beside the volmira executable.
set(VOLMIRA_DEFAULT_CINI ${CMAKE_BINARY_DIR}/Cini.dat)
add_custom_command(
  OUTPUT ${VOLMIRA_DEFAULT_CINI}
  COMMAND $<TARGET_FILE:mkcini> ${VOLMIRA_DEFAULT_CINI}
  DEPENDS mkcini
  COMMENT "Writing the default Cini.dat"
  VERBATIM)
list(APPEND VOLMIRA_RUNTIME_OUTPUTS ${VOLMIRA_DEFAULT_CINI})
