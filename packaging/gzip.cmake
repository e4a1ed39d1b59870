# Compresses one file the way Debian wants it: best compression, no name and
# no time stamp in the header, so that the package is reproducible.
#   cmake -DINPUT=file -DOUTPUT=file.gz -P gzip.cmake
find_program(GZIP_PROGRAM gzip REQUIRED)
execute_process(COMMAND ${GZIP_PROGRAM} -9n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip failed on ${INPUT}: ${status}")
endif()
