# cmake -DSOURCE=... -DTARGET=... -P copyifmissing.cmake
if(NOT EXISTS "${TARGET}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
