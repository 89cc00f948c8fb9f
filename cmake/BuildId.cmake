# Writes OUT (a header defining SC_BUILD_ID) from the source tree's commit, rewriting the file
# only when the identity changed, so an unchanged tree rebuilds nothing. Run at every build.
execute_process(COMMAND git -C ${SRC} describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE _id OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR _id STREQUAL "")
  set(_id "unknown")
endif()
set(_text "#pragma once\n#define SC_BUILD_ID \"${VERSION}+${_id}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} _old)
else()
  set(_old "")
endif()
if(NOT _old STREQUAL _text)
  file(WRITE ${OUT} "${_text}")
endif()
