# Helpers every folder uses.

# twr_add_subdirs(<dir>...): add each listed subfolder that has a CMakeLists.txt.
function(twr_add_subdirs)
  foreach(d IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# twr_add_library(<name> SOURCES ... [DEPS ...]): one static library for one folder.
function(twr_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# The test folders whose programs read only the hand-written files of the data folder: the
# folders of scripts/test-optimized, whose optimised tree then builds neither the data generator
# nor the amplifier model and the math library it needs.
set(TWR_TESTS_WITHOUT_GENERATED_DATA "inverter|plc_middleware|platform/named|platform/process")

# The address sanitizer's instrumentation of the test programs' own sources (twr_add_test): without
# the frames kept apart for the check of a stack frame used after its return.
set(TWR_TEST_ASAN_FLAGS --param=asan-use-after-return=0)

# The number of test sources compiled together in one compiler run (see twr_add_test); 0 or 1:
# each on its own.
set(TWR_TEST_UNITY_BATCH_SIZE 8 CACHE STRING "test sources per unity batch (0 or 1: none)")

# A test program's own sources in an optimised tree (scripts/test-optimized): the code under test
# is optimised as it is installed, and the tests' own code, mostly expanded assertion macros,
# compiles at -O1 with line tables in half the time of -O2 -g.
set(TWR_TEST_OPTIMISED_FLAGS "")
if(NOT TWR_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(TWR_TEST_OPTIMISED_FLAGS -O1 -g1)
endif()

# twr_test_pch(<target> [libraries...]): the precompiled GoogleTest headers (with the libraries'
# headers, e.g. Qt's) that every test program of its kind reuses: one header image for all of
# them (each is some 150 MB), built with the flags of a test program's own sources.
function(twr_test_pch target)
  if(TARGET ${target})
    return()
  endif()
  add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock ${ARGN})
  # Compiled as a program's sources are (a header image made with other code-model flags is not
  # taken): -fPIC, which Qt's headers ask for, in every test program (twr_add_test).
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(TWR_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined -g1 ${TWR_TEST_ASAN_FLAGS})
  endif()
  target_compile_options(${target} PRIVATE ${TWR_TEST_OPTIMISED_FLAGS})
  set(headers <gtest/gtest.h> <gmock/gmock.h>)
  if(ARGN)
    list(APPEND headers <QWidget> <QString> <QObject>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# twr_add_test(<name> SOURCES ... [DEPS ...] [SHARD_CASES n]): one GoogleTest executable.
# CTest runs it in shards of about SHARD_CASES cases each (default: 30 for a program of windows,
# 100 for the others), each shard a process that runs its cases shuffled with the leak check on,
# and lists every case once more as a test of its own (label "case") for a run one case per
# process (scripts/test --per-case, or a case named with -R). The tests are registered when CTest
# starts, from the program's own list of cases (cmake/gtest_shards.cmake).
function(twr_add_test name)
  cmake_parse_arguments(A "" "SHARD_CASES" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} twr_testsupport GTest::gtest GTest::gmock)
  if(TWR_SANITIZE)
    # A test program's own sources get the address sanitizer and line tables only: the code under
    # test keeps both sanitizers, and the test sources, mostly expanded assertion macros, compile
    # in half the time. Nor do they keep their frames apart for the check of a stack frame used
    # after its return (the code under test keeps it): each assertion's temporaries made every
    # call of a test body take a frame of its own, a fifth to a third of a window test's time.
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined -g1 ${TWR_TEST_ASAN_FLAGS})
    # Linked at a fixed address: a position-independent program of this size has some two
    # million addresses to relocate at every start.
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  target_compile_options(${name} PRIVATE ${TWR_TEST_OPTIMISED_FLAGS})
  # The generated files of the data folder (the amplifier tables), which every folder's programs
  # read but those of TWR_TESTS_WITHOUT_GENERATED_DATA.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(TARGET datagen_data AND NOT folder MATCHES "^(${TWR_TESTS_WITHOUT_GENERATED_DATA})$")
    add_dependencies(${name} datagen_data)
  endif()
  set(gui OFF)
  if(name MATCHES "_gui_tests$" OR "${A_DEPS}" MATCHES "twr_testsupport_(window|qt)|Qt6::")
    set(gui ON)
  endif()
  # The program's own sources compile with GoogleTest's headers, and for a program of windows
  # Qt's, precompiled once for every test program (twr_test_pch). With TWR_TEST_UNITY_BATCH_SIZE
  # above 1 they compile in batches of that many files, each batch one compiler run that includes
  # its sources in turn (eight files in about half their time alone): a name at file level, an
  # anonymous namespace's too, must differ from every other test file's of the same program
  # (the batches shift as files come and go), and a file names what it includes itself.
  if(TWR_TEST_UNITY_BATCH_SIZE GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TWR_TEST_UNITY_BATCH_SIZE})
  endif()
  target_compile_options(${name} PRIVATE -fPIC)
  if(gui)
    twr_test_pch(twr_test_pch_qt Qt6::Widgets Qt6::PrintSupport)
    target_precompile_headers(${name} REUSE_FROM twr_test_pch_qt)
  else()
    twr_test_pch(twr_test_pch)
    target_precompile_headers(${name} REUSE_FROM twr_test_pch)
  endif()
  set(shard_cases ${A_SHARD_CASES})
  if(NOT shard_cases)
    if(gui)
      set(shard_cases 30)
    else()
      set(shard_cases 100)
    endif()
  endif()
  # A case run alone checks no leaks: the check at each of some 1,400 exits starts a symbolizer
  # for the system libraries' known leaks and costs about half a second each; the shards check
  # leaks, every case included.
  set(case_env "")
  if(TWR_SANITIZE)
    set(case_env ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1)
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  string(CONCAT include_content
    "set(twr_prog [==[${name}]==])\n"
    "set(twr_exe [==[$<TARGET_FILE:${name}>]==])\n"
    "set(twr_cases_file [==[${base}_cases.txt]==])\n"
    "set(twr_shard_cases ${shard_cases})\n"
    "set(twr_env [==[QT_QPA_PLATFORM=offscreen;TWR_BUILD_DIR=${CMAKE_BINARY_DIR}]==])\n"
    "set(twr_case_env [==[${case_env}]==])\n"
    "set(twr_cmake [==[${CMAKE_COMMAND}]==])\n"
    "include([==[${PROJECT_SOURCE_DIR}/cmake/gtest_shards.cmake]==])\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${include_content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
  # Every test program, for the check that the shards run all of its cases (tests/CMakeLists.txt).
  set_property(GLOBAL APPEND PROPERTY TWR_TEST_PROGRAMS "${name}")
endfunction()

# twr_use_qt_pch(<target>): precompiles the Qt Widgets headers every window source includes.
function(twr_use_qt_pch target)
  if(TWR_WITH_GUI)
    target_precompile_headers(${target} PRIVATE <QWidget> <QString> <QObject> <QImage> <QPainter>)
  endif()
endfunction()

# twr_add_bench(<name> SOURCES ... [DEPS ...]): one Google Benchmark executable in bench/.
# Each benchmark measures its subject and a reference in the same run and reports the ratio;
# the build (and so CI) compiles them, scripts/bench runs them.
function(twr_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(TWR_SANITIZE)
    # Like a test program's own sources: the address sanitizer only (CI runs each benchmark once
    # to see that it runs; what it measures, and the code under it, keep their flags).
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined -g1 ${TWR_TEST_ASAN_FLAGS})
  endif()
  # The suite runs each benchmark once, for the shortest time (what scripts/bench --smoke runs),
  # so one that no longer runs fails it; its figures mean nothing there.
  if(TWR_WITH_TESTS)
    add_test(NAME ${name}.smoke COMMAND $<TARGET_FILE:${name}> --benchmark_min_time=0.001)
    set_tests_properties(${name}.smoke PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TWR_BENCH_SMOKE=1" LABELS bench TIMEOUT 600)
  endif()
endfunction()

# twr_link_state_reset(<library> <anchor>): every program that links <library> also links the
# file of the library that adds its state reset to the process's list (TWR_STATE_RESET in
# platform/state/state_resets.h, naming the same anchor), and the library links the list.
function(twr_link_state_reset library anchor)
  if(NOT TARGET ${library})
    return()
  endif()
  target_link_libraries(${library} PUBLIC twr_platform_state)
  target_link_options(${library} INTERFACE "LINKER:--undefined=${anchor}")
endfunction()

# twr_unity_skip(<folder>...): the sources listed in TWR_UNITY_SKIP (cmake/unity_skip.cmake) compile
# on their own in every target of the folders and their subfolders that uses them.
function(twr_unity_skip)
  set(files "")
  foreach(f IN LISTS TWR_UNITY_SKIP)
    list(APPEND files ${PROJECT_SOURCE_DIR}/${f})
  endforeach()
  if(NOT files)
    return()
  endif()
  set(dirs "")
  set(pending "")
  foreach(d IN LISTS ARGN)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${d}/CMakeLists.txt)
      list(APPEND pending ${PROJECT_SOURCE_DIR}/${d})
    endif()
  endforeach()
  while(pending)
    list(POP_FRONT pending d)
    list(APPEND dirs ${d})
    get_property(subdirs DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
  endwhile()
  set_source_files_properties(${files} DIRECTORY ${dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
