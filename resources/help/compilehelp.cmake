# Run by the build (cmake -P): converts the help pages to code page 936 in a
# staging folder, adds the circuit diagrams and compiles VmHelp.chm there
# (chmcmd writes into its working folder), then copies the file to OUTPUT.
#
# Expects SOURCE_DIR, STAGE_DIR, BITMAP_DIR, OUTPUT, CHMCMD and ICONV.
cmake_minimum_required(VERSION 3.25)

file(REMOVE ${OUTPUT})
file(REMOVE_RECURSE ${STAGE_DIR})
file(MAKE_DIRECTORY ${STAGE_DIR}/images)
set(scratch ${STAGE_DIR}.utf8)

file(GLOB texts RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/*.htm ${SOURCE_DIR}/*.css ${SOURCE_DIR}/*.hhc ${SOURCE_DIR}/*.hhk ${SOURCE_DIR}/*.hhp)
foreach(name ${texts})
  file(READ ${SOURCE_DIR}/${name} text)
  # The pages declare the encoding they are in; after the conversion that is
  # the Chinese code page.
  string(REPLACE "charset=utf-8" "charset=gb2312" text "${text}")
  file(WRITE ${scratch} "${text}")
  execute_process(
    COMMAND ${ICONV} -f UTF-8 -t CP936 ${scratch}
    OUTPUT_FILE ${STAGE_DIR}/${name}
    ERROR_VARIABLE problem
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "help/${name}: text that code page 936 cannot hold (${problem})")
  endif()
endforeach()
file(REMOVE ${scratch})

set(missing_diagrams "")
foreach(number 101 102 103 104 105 106 107 108 109 201 202 203 204 205)
  if(EXISTS ${BITMAP_DIR}/${number}.png)
    file(COPY_FILE ${BITMAP_DIR}/${number}.png ${STAGE_DIR}/images/${number}.png)
  else()
    list(APPEND missing_diagrams images/${number}.png)
  endif()
endforeach()

execute_process(
  COMMAND ${CHMCMD} VmHelp.hhp
  WORKING_DIRECTORY ${STAGE_DIR}
  OUTPUT_VARIABLE report
  ERROR_VARIABLE report
  RESULT_VARIABLE failed)

# A link or picture that names no file is an error in the pages, except for a
# diagram that the artwork has not delivered yet.
string(REGEX MATCHALL "Found file [^\n]* while scanning [^\n]*, but couldn't find it on disk" unfound "${report}")
set(broken "")
foreach(line ${unfound})
  string(REGEX REPLACE "^Found file (.*) while scanning .*$" "\\1" target "${line}")
  if(NOT target IN_LIST missing_diagrams)
    list(APPEND broken "${line}")
  endif()
endforeach()
if(broken)
  string(REPLACE ";" "\n  " broken "${broken}")
  message(FATAL_ERROR "help: broken references:\n  ${broken}")
endif()
if(missing_diagrams)
  message(WARNING "help: compiled without the diagrams not found in ${BITMAP_DIR}: ${missing_diagrams}")
endif()

if(failed OR NOT EXISTS ${STAGE_DIR}/VmHelp.chm)
  message(FATAL_ERROR "help: chmcmd failed (${failed}):\n${report}")
endif()
file(SIZE ${STAGE_DIR}/VmHelp.chm size)
if(size EQUAL 0)
  message(FATAL_ERROR "help: chmcmd wrote an empty file:\n${report}")
endif()
file(COPY_FILE ${STAGE_DIR}/VmHelp.chm ${OUTPUT})
