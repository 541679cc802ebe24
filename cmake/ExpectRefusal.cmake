# Runs one command and passes only when it ends with the exit code EXPECT_EXIT
# and its error output holds EXPECT_TEXT: a test of a refusal must not pass on
# a crash or on another refusal.
#   cmake -DCOMMAND=<program> -DARGS=<arg;...> -DEXPECT_EXIT=<n> -DEXPECT_TEXT=<text> -P ExpectRefusal.cmake
foreach(var COMMAND EXPECT_EXIT EXPECT_TEXT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ExpectRefusal.cmake needs -D${var}=...")
  endif()
endforeach()
execute_process(COMMAND ${COMMAND} ${ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${result}" STREQUAL "${EXPECT_EXIT}")
  message(FATAL_ERROR "refusal: gave exit code ${result}, not ${EXPECT_EXIT}\nstdout: ${out}\nstderr: ${err}")
endif()
string(FIND "${err}" "${EXPECT_TEXT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "refusal: the message \"${EXPECT_TEXT}\" is missing\nstderr: ${err}")
endif()
message(STATUS "refused with exit code ${result}: ${EXPECT_TEXT}")
