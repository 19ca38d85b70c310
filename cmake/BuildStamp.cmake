# Writes the header OUT that names the build of the program: QUORVEL_BUILD, the date and short
# hash of the commit it is built from ("2026/1216 1a2b3c4", with "+" when the work tree holds
# changes not committed), or "" outside a git work tree. The file is rewritten only when the text
# changes, so an unchanged build compiles nothing again.
#   cmake -DSRC=<source folder> -DOUT=<header> -P BuildStamp.cmake
set(stamp "")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
  execute_process(COMMAND ${GIT_PROGRAM} -C ${SRC} log -1 --format=%cd%x20%h --date=format:%Y/%m%d
                  OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(stamp "")
  else()
    execute_process(COMMAND ${GIT_PROGRAM} -C ${SRC} diff --quiet HEAD -- RESULT_VARIABLE dirty ERROR_QUIET)
    if(dirty EQUAL 1)
      string(APPEND stamp "+")
    endif()
  endif()
endif()
set(text "#define QUORVEL_BUILD \"${stamp}\"\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
