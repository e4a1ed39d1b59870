# VmHelp.chm, compiled at build time from the pages in this folder and put
# beside the executable. The pages are kept in UTF-8; the compiler and the
# Windows help viewer want the text in the file's language, code page 936,
# so the pages are converted into a staging folder first (compilehelp.cmake).
find_program(CHMCMD_PROGRAM chmcmd REQUIRED)
find_program(ICONV_PROGRAM iconv REQUIRED)

set(VOLMIRA_HELP_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VOLMIRA_HELP_STAGE_DIR ${CMAKE_BINARY_DIR}/help-build)
set(VOLMIRA_HELP_FILE ${CMAKE_BINARY_DIR}/VmHelp.chm)
set(VOLMIRA_BITMAP_DIR ${CMAKE_SOURCE_DIR}/resources/bitmaps)

file(GLOB help_sources CONFIGURE_DEPENDS
  ${VOLMIRA_HELP_SOURCE_DIR}/*.htm
  ${VOLMIRA_HELP_SOURCE_DIR}/*.css
  ${VOLMIRA_HELP_SOURCE_DIR}/*.hhc
  ${VOLMIRA_HELP_SOURCE_DIR}/*.hhk
  ${VOLMIRA_HELP_SOURCE_DIR}/*.hhp)

# The circuit diagrams are drawn by the artwork generator; the glob notices
# when they appear or change, and the help is compiled again.
file(GLOB help_diagrams CONFIGURE_DEPENDS
  ${VOLMIRA_BITMAP_DIR}/10[1-9].png
  ${VOLMIRA_BITMAP_DIR}/20[1-5].png)

add_custom_command(
  OUTPUT ${VOLMIRA_HELP_FILE}
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE_DIR=${VOLMIRA_HELP_SOURCE_DIR}
    -DSTAGE_DIR=${VOLMIRA_HELP_STAGE_DIR}
    -DBITMAP_DIR=${VOLMIRA_BITMAP_DIR}
    -DOUTPUT=${VOLMIRA_HELP_FILE}
    -DCHMCMD=${CHMCMD_PROGRAM}
    -DICONV=${ICONV_PROGRAM}
    -P ${VOLMIRA_HELP_SOURCE_DIR}/compilehelp.cmake
  DEPENDS ${help_sources} ${help_diagrams} ${VOLMIRA_HELP_SOURCE_DIR}/compilehelp.cmake
  COMMENT "Compiling the help file VmHelp.chm"
  VERBATIM)

list(APPEND VOLMIRA_RUNTIME_OUTPUTS ${VOLMIRA_HELP_FILE})
