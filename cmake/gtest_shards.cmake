# Registers one GoogleTest program's tests when CTest starts (included from the program's
# include file, which twr_add_test writes; see cmake/twr.cmake):
#   - the program in shards (label "shard"): each shard a process that runs a part of the cases
#     (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) in a random order (--gtest_shuffle, the seed
#     printed), under the sanitizers' own settings, leak check included. The shards together run
#     every case once. TWR_SHARDS in the environment sets the number of shards of every program
#     (TWR_SHARDS=1: each program whole, in one process);
#   - every case in a process of its own (label "case"), named Suite.Case, without the leak check
#     (the shards check leaks).
# A test that runs no case fails.
# Set by the include file: twr_prog (the program's name), twr_exe, twr_cases_file (the cached
# list of cases), twr_shard_cases (cases per shard), twr_env (the environment of every test),
# twr_case_env (added for a case run alone), twr_cmake (the cmake program).

# The program's cases, listed again only when the program is newer than the list.
if(NOT EXISTS "${twr_exe}")
  add_test(${twr_prog}_NOT_BUILT ${twr_prog}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS "${twr_cases_file}" OR NOT "${twr_cases_file}" IS_NEWER_THAN "${twr_exe}")
  execute_process(
    COMMAND "${twr_cmake}" -E env ${twr_env} ${twr_case_env} "${twr_exe}" --gtest_list_tests
    OUTPUT_VARIABLE twr_listing
    ERROR_VARIABLE twr_listing_err
    RESULT_VARIABLE twr_listing_rc
    TIMEOUT 120)
  if(NOT twr_listing_rc EQUAL 0)
    # A program that cannot list its cases fails as a test of its own, with its output.
    file(REMOVE "${twr_cases_file}")
    add_test(${twr_prog}.list "${twr_exe}" --gtest_list_tests)
    set_tests_properties(${twr_prog}.list PROPERTIES ENVIRONMENT "${twr_env}" LABELS shard)
    return()
  endif()
  file(WRITE "${twr_cases_file}" "${twr_listing}")
endif()

# Suite.Case for every case; the listing names a suite on a line of its own ("Suite.") and its
# cases indented below it, either with a comment ("  # GetParam() = ...") after it.
file(STRINGS "${twr_cases_file}" twr_lines)
set(twr_cases "")
set(twr_suite "")
foreach(twr_line IN LISTS twr_lines)
  string(REGEX REPLACE " +#.*$" "" twr_line "${twr_line}")
  if(twr_line MATCHES "^  +([^ ]+)$")
    set(twr_case "${CMAKE_MATCH_1}")
    if(NOT twr_suite STREQUAL "" AND NOT twr_case MATCHES "^DISABLED_" AND NOT twr_suite MATCHES "^DISABLED_")
      list(APPEND twr_cases "${twr_suite}.${twr_case}")
    endif()
  elseif(twr_line MATCHES "^([^ ]+)\\.$")
    set(twr_suite "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(LENGTH twr_cases twr_count)

foreach(twr_case IN LISTS twr_cases)
  add_test("${twr_case}" "${twr_exe}" "--gtest_filter=${twr_case}")
  set_tests_properties("${twr_case}" PROPERTIES
    ENVIRONMENT "${twr_env};${twr_case_env}"
    LABELS case
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    FAIL_REGULAR_EXPRESSION "Running 0 tests from"
    TIMEOUT 300)
endforeach()

if(DEFINED ENV{TWR_SHARDS} AND "$ENV{TWR_SHARDS}" MATCHES "^[1-9][0-9]*$")
  set(twr_shards "$ENV{TWR_SHARDS}")
else()
  math(EXPR twr_shards "(${twr_count} + ${twr_shard_cases} - 1) / ${twr_shard_cases}")
endif()
if(twr_shards GREATER twr_count)
  set(twr_shards ${twr_count})
endif()
if(twr_shards LESS 1)
  set(twr_shards 1)
endif()
math(EXPR twr_last "${twr_shards} - 1")
# A shard of twr_shard_cases cases takes about a minute: its cost, in seconds, for CTest to start
# the longest shards first (with no timings of an earlier run, on a fresh clone, it would start
# them in the order of the folders and could end on one long shard with the other cores idle).
math(EXPR twr_cost "(60 * ${twr_count}) / (${twr_shards} * ${twr_shard_cases}) + 1")
foreach(twr_index RANGE ${twr_last})
  math(EXPR twr_number "${twr_index} + 1")
  set(twr_name "${twr_prog}.shard${twr_number}of${twr_shards}")
  add_test("${twr_name}" "${twr_exe}" --gtest_shuffle)
  set_tests_properties("${twr_name}" PROPERTIES
    ENVIRONMENT "${twr_env};GTEST_TOTAL_SHARDS=${twr_shards};GTEST_SHARD_INDEX=${twr_index}"
    LABELS shard
    COST ${twr_cost}
    FAIL_REGULAR_EXPRESSION "Running 0 tests from"
    TIMEOUT 900)
endforeach()
