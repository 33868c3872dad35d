# The demo builds only what it runs: no command that makes its targets may compile a test,
# a benchmark or a fuzz target, or link their frameworks.
execute_process(COMMAND make -s -C ${SOURCE_DIR} demo-targets
                OUTPUT_VARIABLE targets RESULT_VARIABLE made OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT made EQUAL 0 OR targets STREQUAL "")
  message(FATAL_ERROR "make demo-targets failed")
endif()
separate_arguments(targets UNIX_COMMAND "${targets}")
execute_process(COMMAND ninja -C ${BINARY_DIR} -t commands ${targets}
                OUTPUT_VARIABLE commands RESULT_VARIABLE listed)
if(NOT listed EQUAL 0 OR commands STREQUAL "")
  message(FATAL_ERROR "ninja cannot list the commands of ${targets}")
endif()
string(REGEX MATCHALL "[^\n]*(/tests/|/bench/|gtest|benchmark|fuzz)[^\n]*" extra "${commands}")
if(extra)
  list(GET extra 0 first)
  message(FATAL_ERROR "the demo builds more than it runs, e.g.:\n${first}")
endif()
message(STATUS "the demo builds ${targets} and nothing else")
