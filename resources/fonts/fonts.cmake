# The report's Chinese faces, derived at build time from the installed Noto
# Sans CJK SC (regular and bold) by derivefont.py and put beside the
# executable: in each face a glyph has one code point, so that a PDF reader
# gives back the characters that were drawn. Debian's python3-fonttools does the font
# work; it serves the system's own interpreter.
find_program(VOLMIRA_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${VOLMIRA_FONT_PYTHON} -c "import fontTools" RESULT_VARIABLE fonttools_missing
                OUTPUT_QUIET ERROR_QUIET)
if(fonttools_missing)
  message(FATAL_ERROR "${VOLMIRA_FONT_PYTHON} cannot import fontTools: install python3-fonttools")
endif()

foreach(weight Regular Bold)
  find_file(VOLMIRA_NOTO_SANS_CJK_${weight} NotoSansCJK-${weight}.ttc
            PATHS /usr/share/fonts/opentype/noto NO_DEFAULT_PATH REQUIRED)
  set(derived ${CMAKE_BINARY_DIR}/VolmiraReportSans-${weight}.otf)
  set(alternates ${CMAKE_BINARY_DIR}/VolmiraReportSans-${weight}-Alternates.ttc)
  add_custom_command(
    OUTPUT ${derived} ${alternates}
    COMMAND ${VOLMIRA_FONT_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/derivefont.py
            ${VOLMIRA_NOTO_SANS_CJK_${weight}} "Noto Sans CJK SC" "Volmira Report Sans" ${derived} ${alternates}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/derivefont.py ${VOLMIRA_NOTO_SANS_CJK_${weight}}
    COMMENT "Deriving the report's faces VolmiraReportSans-${weight}"
    VERBATIM)
  list(APPEND VOLMIRA_RUNTIME_OUTPUTS ${derived} ${alternates})
endforeach()
