# Shared by the per-architecture toolchain files, which set
# MATRIX_CROSS_TRIPLET, MATRIX_CROSS_PROCESSOR, MATRIX_DEBIAN_ARCH and
# MATRIX_QEMU_ARCH first. Uses Debian's cross compilers and their target
# libraries under /usr/<triplet>; no package of another architecture is
# installed on the host.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${MATRIX_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${MATRIX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MATRIX_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${MATRIX_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# FreeType and the libraries it links: the target's Debian packages, unpacked
# by scripts/target-libs.sh. The find commands search them beside the cross
# toolchain's libraries; the linker and the emulated loader get their
# directories.
set(MATRIX_TARGET_LIBS ${CMAKE_CURRENT_LIST_DIR}/../build/target-libs/${MATRIX_DEBIAN_ARCH}
    CACHE PATH "Target libraries unpacked by scripts/target-libs.sh")
list(APPEND CMAKE_FIND_ROOT_PATH ${MATRIX_TARGET_LIBS})
set(CMAKE_LIBRARY_ARCHITECTURE ${MATRIX_CROSS_TRIPLET})
set(target_lib_path ${MATRIX_TARGET_LIBS}/usr/lib/${MATRIX_CROSS_TRIPLET}:${MATRIX_TARGET_LIBS}/lib/${MATRIX_CROSS_TRIPLET})
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${target_lib_path}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,-rpath-link,${target_lib_path}")

# Test programs run under qemu-user; -L points the emulated dynamic loader at
# the target's libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${MATRIX_QEMU_ARCH}-static -L /usr/${MATRIX_CROSS_TRIPLET}
    -E LD_LIBRARY_PATH=${target_lib_path})
