# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu, target libraries in /usr/aarch64-linux-gnu).
# Programs and tests of the build run on this machine under qemu-user,
# which takes the target's C library from the same folder.
#   cmake -S . -B build/arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries, headers and packages of the target only; programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VALUTRIX_QEMU_AARCH64 qemu-aarch64)
if(VALUTRIX_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VALUTRIX_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()
