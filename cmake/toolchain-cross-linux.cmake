# Shared by the per-architecture toolchain files, which set
# MATRIX_CROSS_TRIPLET, MATRIX_CROSS_PROCESSOR and MATRIX_QEMU_ARCH first.
# Uses Debian's cross compilers and their target libraries under
# /usr/<triplet>; nothing of the host's dpkg architectures changes.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${MATRIX_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${MATRIX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MATRIX_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${MATRIX_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under qemu-user; -L points the emulated dynamic loader at
# the target's libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${MATRIX_QEMU_ARCH}-static -L /usr/${MATRIX_CROSS_TRIPLET})
