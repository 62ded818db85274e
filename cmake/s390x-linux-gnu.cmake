# Cross build for IBM Z Linux (Debian's s390x, 64-bit big-endian) with
# g++-s390x-linux-gnu, run under qemu-s390x. Software model of the extended
# format; long double is IEEE quadruple precision there.
#   cmake -S . -B build/s390x --toolchain cmake/s390x-linux-gnu.cmake
set(VALUTRIX_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VALUTRIX_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
