# Cross build for 32-bit ARM Linux with hardware floating point (Debian's
# armhf) with g++-arm-linux-gnueabihf, run under qemu-arm. Software model of
# the extended format, with 128-bit integers in two 64-bit words; long
# double is plain double there.
#   cmake -S . -B build/armhf --toolchain cmake/arm-linux-gnueabihf.cmake
set(VALUTRIX_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(VALUTRIX_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
