# A GoogleTest suite as CTest sees it. On Linux each case is a test of its own
# (discovered when the tests run). Under Wine each start of a program costs a
# good part of a second, so there the whole suite is one test, in the Wine
# session the windows build sets up (cmake/Windows.cmake).
function(satwatcher_add_gtest_suite target)
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine)
  else()
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
