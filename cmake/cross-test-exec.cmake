# Cross builds only, included where the test programs are defined. Every test
# program runs under the emulator with two variables in its environment:
# - LD_PRELOAD of a small library that runs the target programs a test starts
#   (death tests re-running their binary, demos) under the same emulator,
#   since the host cannot start them by itself without binfmt_misc;
# - MATRIX_TEST_EMULATOR, for the few tests that measure speed in real time
#   and cannot expect it of an emulated CPU several times slower than a board.
if(CMAKE_CROSSCOMPILING)
  set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(POP_FRONT emulator emulator_name)
  find_program(MATRIX_EMULATOR_PATH ${emulator_name})
  if(NOT MATRIX_EMULATOR_PATH)
    message(FATAL_ERROR "${emulator_name} not found: the cross test suite runs under it")
  endif()
  list(PREPEND emulator ${MATRIX_EMULATOR_PATH})
  list(JOIN emulator "\",\"" emulator_words)

  add_library(exec-through-emulator SHARED ${PROJECT_SOURCE_DIR}/tests/cross/exec-through-emulator.cc)
  target_compile_definitions(exec-through-emulator PRIVATE "MATRIX_EMULATOR_ARGV=\"${emulator_words}\"")
  set_target_properties(exec-through-emulator PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # qemu-user's -E sets a variable for the emulated program only. Targets
  # created after this point take the emulator command from this variable.
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR
    -E LD_PRELOAD=${CMAKE_CURRENT_BINARY_DIR}/libexec-through-emulator.so
    -E MATRIX_TEST_EMULATOR=${emulator_name})
endif()
