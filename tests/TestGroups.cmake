# One CTest entry per test suite of a GoogleTest program, in place of one per case: under the
# sanitizers a program takes up to a second to start, which one process per case paid thousands of
# times. The cases of a suite run one after another in one process, each with its own fixture; a
# failure still names its case in the output ("[  FAILED  ] Suite.Case"). A case that needs a
# process of its own (it looks at what the process has loaded, forks, or may be skipped) is listed in
# VANTREL_ISOLATED_TESTS below and stays an entry of its own, named <prefix><Suite>.<Case>.
#
# The program is listed when CTest starts (as gtest_discover_tests does in PRE_TEST mode), again
# only when it was rebuilt.

# Cases in a process of their own, as GoogleTest filter patterns of "<Suite>.<Case>" ('*' and '?').
# TestNames.AreTheSameInEveryBuild fails when a pattern names no test.
set(VANTREL_ISOLATED_TESTS
    # A death test forks the process, which earlier cases may have left with threads.
    "Signals/TerminationSignalsTest.ASecondSignalEndsAProcessWhoseQuitWaits/*"
    # They look at the libraries the process has mapped so far, and skip once an earlier case mapped one.
    "CurlHTTPClientLoadingTest.LibcurlIsLoadedByTheFirstRequestNotByMakingAClient"
    "DesignStyleTest.MenuAndToolBarsAreMadeWithoutLoadingAnImagePlugin"
    # They are skipped without a German locale or as root, while the rest of their suite runs; an entry
    # of their own is reported as skipped.
    "NumbersTest.*DoNotFollowTheProcessLocale"
    "ContextsStoreTest.FailedSaveThrowsAndKeepsThePreviousFile")
set(VANTREL_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestGroupsDiscovery.cmake)

# vantrel_add_test_groups(<target> [PREFIX <prefix>] [ENVIRONMENT <NAME=value>...])
# Registers the suites of the GoogleTest program <target>, each run with the given environment.
function(vantrel_add_test_groups target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "ENVIRONMENT")
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(tests_file ${base}_groups.cmake)
  set(program "$<TARGET_FILE:${target}>")
  string(CONCAT content
    "if(EXISTS \"${program}\")\n"
    "  if(NOT EXISTS \"${tests_file}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"${program}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"${VANTREL_TEST_GROUPS_SCRIPT}\")\n"
    "    include(\"${VANTREL_TEST_GROUPS_SCRIPT}\")\n"
    "    vantrel_write_test_groups(\n"
    "      PROGRAM [==[${program}]==]\n"
    "      PREFIX [==[${arg_PREFIX}]==]\n"
    "      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      ENVIRONMENT [==[${arg_ENVIRONMENT}]==]\n"
    "      ISOLATED [==[${VANTREL_ISOLATED_TESTS}]==]\n"
    "      OUTPUT [==[${tests_file}]==])\n"
    "  endif()\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
