# Run by ctest: lists every test of the build folder BUILD and fails when a name carries the printed
# bytes of a test parameter, which differ from build to build.
execute_process(COMMAND "${CTEST}" --test-dir "${BUILD}" -N OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status})")
endif()
string(REGEX MATCHALL "[^\n]*(byte object|GetParam\\(\\))[^\n]*" unstable "${listing}")
list(LENGTH unstable count)
if(count GREATER 0)
  list(GET unstable 0 first)
  message(FATAL_ERROR "${count} test names depend on the build, for example:\n${first}")
endif()
