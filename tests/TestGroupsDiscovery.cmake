# Run by CTest (see TestGroups.cmake): lists the cases of a GoogleTest program and writes the CTest
# entries of its suites, and of the cases kept apart, to OUTPUT.

# The regular expression of a GoogleTest filter pattern: '*' any run of characters, '?' one.
function(vantrel_pattern_regex pattern out)
  string(REGEX REPLACE "([][.+^$()|\\\\])" "\\\\\\1" regex "${pattern}")
  string(REPLACE "*" ".*" regex "${regex}")
  string(REPLACE "?" "." regex "${regex}")
  set(${out} "^${regex}$" PARENT_SCOPE)
endfunction()

function(vantrel_write_test_groups)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PROGRAM;PREFIX;WORKING_DIRECTORY;ENVIRONMENT;ISOLATED;OUTPUT" "")
  execute_process(COMMAND "${arg_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${arg_PROGRAM} failed (${status}):\n${listing}${errors}")
  endif()
  set(regexes "")
  foreach(pattern IN LISTS arg_ISOLATED)
    vantrel_pattern_regex("${pattern}" regex)
    list(APPEND regexes "${regex}")
  endforeach()

  # "Suite." lines, each followed by its "  Case" lines. A parameter's or a type's printed value follows
  # a '#' and is left out of every name: its bytes (heap addresses among them) differ between builds.
  # An unbalanced '[' or ']' in a printed value ("[[[[" of a deeply nested JSON line) would join the
  # list's elements up to its match and hide every suite after it: no name holds one, so they go too.
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "[" "" listing "${listing}")
  string(REPLACE "]" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    elseif(line MATCHES "^  ([^ ]+)$" AND DEFINED suite)
      list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  # Every suite the program lists has its entry, or the run would pass without ever running it.
  string(REGEX REPLACE " *#[^\n]*" "" bare "\n${listing}")
  string(REGEX MATCHALL "\n[^ \n]+\\.\n" headers "${bare}")
  list(LENGTH headers listed)
  list(LENGTH suites read)
  if(NOT listed EQUAL read)
    message(FATAL_ERROR "Read ${read} of the ${listed} test suites of ${arg_PROGRAM}")
  endif()

  set(common WORKING_DIRECTORY "[==[${arg_WORKING_DIRECTORY}]==]")
  if(arg_ENVIRONMENT)
    list(APPEND common ENVIRONMENT "[==[${arg_ENVIRONMENT}]==]")
  endif()
  list(JOIN common " " common)
  # A suite whose every case was skipped (no Secret Service, no reference document) is reported as
  # skipped; one with a failure or a pass is not: the summary ends with the list of skipped cases.
  set(all_skipped "\\\\[  PASSED  \\\\] 0 tests\\\\.\\n\\\\[  SKIPPED \\\\] [0-9]+ tests?, listed below:\\n(\\\\[  SKIPPED \\\\] [^\\n]*\\n)+$")
  set(script "")
  foreach(suite IN LISTS suites)
    set(grouped "")
    set(apart "")
    foreach(case IN LISTS cases_${suite})
      set(isolated FALSE)
      foreach(regex IN LISTS regexes)
        if("${suite}.${case}" MATCHES "${regex}")
          set(isolated TRUE)
          break()
        endif()
      endforeach()
      if(isolated)
        list(APPEND apart "${suite}.${case}")
      else()
        list(APPEND grouped "${suite}.${case}")
      endif()
    endforeach()
    if(grouped)
      set(filter "${suite}.*")
      if(apart)
        list(JOIN apart ":" excluded)
        string(APPEND filter "-${excluded}")
      endif()
      list(LENGTH grouped count)
      set(name "${arg_PREFIX}${suite}")
      string(APPEND script
        "add_test([==[${name}]==] [==[${arg_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES ${common} COST ${count}\n"
        "  SKIP_REGULAR_EXPRESSION \"${all_skipped}\")\n")
    endif()
    foreach(test IN LISTS apart)
      set(name "${arg_PREFIX}${test}")
      string(APPEND script
        "add_test([==[${name}]==] [==[${arg_PROGRAM}]==] [==[--gtest_filter=${test}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES ${common}\n"
        "  SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
    endforeach()
  endforeach()
  file(WRITE "${arg_OUTPUT}" "${script}")
endfunction()
