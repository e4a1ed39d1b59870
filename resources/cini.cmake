# The default Cini.dat, written at build time by tools/mkcini from the table
# in its source. The pristine copy in default/ is what is installed and what
# the tests start from; the program in the build folder gets its own copy
# beside it, made only when it has none, so that a rebuild never overwrites
# what a user of ./run saved there.
set(VOLMIRA_DEFAULT_CINI ${CMAKE_BINARY_DIR}/default/Cini.dat)
add_custom_command(
  OUTPUT ${VOLMIRA_DEFAULT_CINI}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/default
  COMMAND $<TARGET_FILE:mkcini> ${VOLMIRA_DEFAULT_CINI}
  DEPENDS mkcini
  COMMENT "Writing the default Cini.dat"
  VERBATIM)
list(APPEND VOLMIRA_RUNTIME_OUTPUTS ${VOLMIRA_DEFAULT_CINI})

add_custom_target(volmira_program_settings ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${VOLMIRA_DEFAULT_CINI} -DTARGET=${CMAKE_BINARY_DIR}/Cini.dat
          -P ${CMAKE_CURRENT_LIST_DIR}/copyifmissing.cmake
  DEPENDS ${VOLMIRA_DEFAULT_CINI}
  VERBATIM)
