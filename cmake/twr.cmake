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

# twr_add_test(<name> SOURCES ... [DEPS ...] [LABELS ...]): one GoogleTest executable whose
# cases CTest runs one by one (so a crash or hang names its case, and cases run in parallel), and
# once more as a whole shuffled run labelled "whole".
function(twr_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} twr_testsupport GTest::gtest GTest::gmock)
  if(TWR_SANITIZE)
    # A test program's own sources get the address sanitizer and line tables only: the code under
    # test keeps both sanitizers and full debug information, and the test sources, mostly
    # expanded assertion macros, compile in half the time.
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined -g1)
    # Linked at a fixed address: a position-independent program of this size has some two
    # million addresses to relocate at every start, and CTest starts it once per case.
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  # The cases' environment goes through `cmake -E env` in front of the program: the properties of
  # discovered cases cannot carry a list (only the first variable would arrive). In the sanitizer
  # build the per-case runs check no leaks: the check at each of some 1,400 exits starts a
  # symbolizer for the system libraries' known leaks and costs about half a second each; the
  # whole runs below check leaks, every case included, once per program.
  set(case_env QT_QPA_PLATFORM=offscreen "TWR_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(TWR_SANITIZE)
    list(APPEND case_env ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1)
  endif()
  set(labels "")
  if(A_LABELS)
    set(labels LABELS "${A_LABELS}")  # one label: a list would not pass either
  endif()
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${case_env})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ${labels})
  # The same program run whole, its cases in a random order (scripts/test --whole): shared state
  # that one case leaves for the next shows here, not in the one-process-per-case run. Started by
  # its path, so without the per-case environment above: the sanitizers' built-in settings hold.
  add_test(NAME ${name}.whole COMMAND $<TARGET_FILE:${name}> --gtest_shuffle)
  set_tests_properties(${name}.whole PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TWR_BUILD_DIR=${CMAKE_BINARY_DIR}"
    LABELS "whole;${A_LABELS}"
    TIMEOUT 900)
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
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined -g1)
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
