# 64-bit Raspberry Pi OS (Pi 3, 4), Debian's arm64 cross compiler:
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
set(MATRIX_CROSS_TRIPLET aarch64-linux-gnu)
set(MATRIX_CROSS_PROCESSOR aarch64)
set(MATRIX_DEBIAN_ARCH arm64)
set(MATRIX_QEMU_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cross-linux.cmake)
