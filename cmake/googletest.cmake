# GoogleTest for the test suites. Cross builds compile Debian's GoogleTest
# sources for the target, since only the host's libgtest is installed.
if(CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    add_library(GTest::${lib} ALIAS ${lib})
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
