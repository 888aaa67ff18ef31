# tabulon_add_test(NAME name LABELS area... SOURCES files... LIBS targets...)
# One GoogleTest executable registered as one CTest test, labelled with its areas
# so that `ctest -L area` runs one area alone. Its main is tests/main's.
#
# The Windows build (cross-built here and run under Wine) leaves out what cannot run
# there, by name and with the reason, never silently: tabulon_windows_skip() replaces a
# whole test by one that reports itself skipped, tabulon_windows_skip_cases() filters
# single GoogleTest cases out of a test that runs. tests/WindowsSkips.cmake holds both.
function(tabulon_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  if(WIN32)
    get_property(skipped GLOBAL PROPERTY TABULON_WINDOWS_SKIP_${T_NAME} SET)
    if(skipped)
      return()
    endif()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest tabulon_test_main GTest::gmock)
  set(arguments)
  if(WIN32)
    # The tests' folders are left out of "all" there, so that helpers only skipped tests
    # use are never built; each test that runs is put back.
    set_target_properties(${T_NAME} PROPERTIES EXCLUDE_FROM_ALL FALSE)
    get_property(cases GLOBAL PROPERTY TABULON_WINDOWS_SKIP_CASES_${T_NAME})
    if(cases)
      list(JOIN cases ":" filter)
      set(arguments "--gtest_filter=-${filter}")
    endif()
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} ${arguments})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
endfunction()

# tabulon_windows_skip(name "reason" LABELS area...): on Windows, `name` is a test that
# prints its reason and counts as skipped.
function(tabulon_windows_skip name reason)
  cmake_parse_arguments(S "" "" "LABELS" ${ARGN})
  set_property(GLOBAL PROPERTY TABULON_WINDOWS_SKIP_${name} "${reason}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "Skipped on Windows: ${reason}")
  set_tests_properties(${name} PROPERTIES LABELS "${S_LABELS}" SKIP_REGULAR_EXPRESSION "Skipped on Windows")
  file(APPEND ${CMAKE_BINARY_DIR}/windows-skips.txt "${name}: ${reason}\n")
endfunction()

# tabulon_windows_skip_cases(name "Suite.Case" "reason"): on Windows, the GoogleTest
# cases matching the pattern are left out of test `name`.
function(tabulon_windows_skip_cases name pattern reason)
  set_property(GLOBAL APPEND PROPERTY TABULON_WINDOWS_SKIP_CASES_${name} "${pattern}")
  file(APPEND ${CMAKE_BINARY_DIR}/windows-skips.txt "${name} ${pattern}: ${reason}\n")
endfunction()

# tabulon_add_locale_run(test...): each test runs once more, as <test>_locale with the
# label "locale", under the comma-decimal locale de_DE.UTF-8 (scripts/install-deps.sh
# generates it), which the program adopts at start as the desktop program does; a number
# read or written through the locale then fails the run. It copies the test's
# environment, fixtures and time-out, so call it after those are set. Unix only: the C
# runtime on Windows takes the user's regional settings, not the environment.
function(tabulon_add_locale_run)
  if(WIN32)
    return()
  endif()
  foreach(test ${ARGN})
    add_test(NAME ${test}_locale COMMAND ${test} --adopt-user-locale)
    get_test_property(${test} ENVIRONMENT environment)
    get_test_property(${test} FIXTURES_REQUIRED fixtures)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT environment)
      set(environment)
    endif()
    # Every category but the messages, whose texts some tests look for; an empty LC_ALL
    # counts as unset, so one set where ctest runs does not override the others.
    list(APPEND environment LC_ALL= LANG=de_DE.UTF-8 LC_MESSAGES=C)
    set_tests_properties(${test}_locale PROPERTIES LABELS locale TIMEOUT ${timeout} ENVIRONMENT "${environment}")
    if(fixtures)
      set_tests_properties(${test}_locale PROPERTIES FIXTURES_REQUIRED "${fixtures}")
    endif()
  endforeach()
endfunction()
