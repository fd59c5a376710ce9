# What the Windows build adds to the top-level CMakeLists.txt: no manual pages,
# GoogleTest built from its sources with the cross compiler, and the Wine
# session the tests run in.

# Windows has no manual pages; the README.txt in the zip takes their place
# (tools/package-windows).
function(satwatcher_install_man_page page)
endfunction()

# Debian ships GoogleTest's sources, not a MinGW build of it: build them here,
# only as far as a suite links them.
set(SATWATCHER_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built with the cross compiler for the suites")
macro(satwatcher_add_googletest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Windows threads; there are no pthreads to look for.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${SATWATCHER_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(target gtest gtest_main gmock gmock_main)
    if(TARGET ${target})
      # Not our code: its warnings are not ours to stop the build on.
      set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    endif()
  endforeach()
endmacro()

# Every .exe test runs under Wine through CMAKE_CROSSCOMPILING_EMULATOR
# (tools/wine/run), in a Wine prefix of the build's own unless told another.
if(CMAKE_CROSSCOMPILING_EMULATOR STREQUAL "${PROJECT_SOURCE_DIR}/tools/wine/run")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR}
      --prefix ${CMAKE_BINARY_DIR}/wine-prefix)
endif()

# The fixture starts one session for the whole run: the prefix (made once, at
# the first run), a wineserver kept up between the tests so each does not pay
# Wine's start-up, and a virtual X server for the windows; it ends them after
# the last test.
function(satwatcher_add_wine_session)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "The Windows tests run under Wine: configure with the windows preset, "
                        "or set CMAKE_CROSSCOMPILING_EMULATOR to tools/wine/run --prefix DIR")
  endif()
  add_test(NAME wine.start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
  add_test(NAME wine.stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
endfunction()
