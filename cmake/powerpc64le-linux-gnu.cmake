# Cross build for 64-bit little-endian POWER Linux (Debian's ppc64el) with
# g++-powerpc64le-linux-gnu, run under qemu-ppc64le. Software model of the
# extended format; long double is IBM double-double there.
#   cmake -S . -B build/ppc64el --toolchain cmake/powerpc64le-linux-gnu.cmake
set(VALUTRIX_CROSS_TRIPLE powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(VALUTRIX_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
