# Cross build for 64-bit ARM Linux (Debian's arm64) with g++-aarch64-linux-gnu,
# run under qemu-aarch64. Software model of the extended format.
#   cmake -S . -B build/arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(VALUTRIX_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VALUTRIX_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
