# Every test is of one kind, and `ctest -L KIND` runs that kind alone:
#   unit    the test programs of the subsystems and the driver's command line: seconds
#   random  whole programs played with random keys
#   window  the real window under a virtual X server
#   web     the browser build in a headless browser
#   fuzz    the fuzzers' corpora and the inputs that once failed, replayed
#   engine  games against GNU Go (skipped where it is not installed): a minute
#   corpus  the recorded games played again, compared byte for byte with what they did
#   net     two test hosts on this machine joined by a slow, lossy or cut link (root only)
# scripts/test.sh --quick runs unit, random and corpus; the full run runs them all.
set(KALMIRO_TEST_KINDS unit random window web fuzz engine corpus net)

function(kalmiro_check_kind kind)
  if(NOT kind IN_LIST KALMIRO_TEST_KINDS)
    message(FATAL_ERROR "test kind '${kind}' is not one of: ${KALMIRO_TEST_KINDS}")
  endif()
endfunction()

# The tests of a GoogleTest program, found when it is built:
#   kalmiro_gtests(TARGET KIND [gtest_discover_tests options...])
# PROPERTIES, if given, must come last.
function(kalmiro_gtests target kind)
  kalmiro_check_kind(${kind})
  set(args ${ARGN})
  list(FIND args PROPERTIES at)
  if(at EQUAL -1)
    list(APPEND args PROPERTIES LABELS ${kind})
  else()
    math(EXPR at "${at} + 1")
    list(INSERT args ${at} LABELS ${kind})
  endif()
  gtest_discover_tests(${target} ${args})
endfunction()

# One test run by a command:
#   kalmiro_test(NAME KIND COMMAND...)
function(kalmiro_test name kind)
  kalmiro_check_kind(${kind})
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS ${kind})
endfunction()
