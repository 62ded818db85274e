# Cross build for 32-bit x86 Linux (Debian's i386) with g++-i686-linux-gnu.
# The x87 back-end of the extended format, on a target where doubles are
# computed in x87 registers too (FLT_EVAL_METHOD 2). A kernel with 32-bit
# support runs its programs itself, started through the target's dynamic
# loader with the target's libraries from /usr/i686-linux-gnu; elsewhere
# qemu-i386 runs them (its x87 unit is a model of the 80-bit format).
#   cmake -S . -B build/i386 --toolchain cmake/i686-linux-gnu.cmake
set(VALUTRIX_CROSS_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VALUTRIX_CROSS_LOADER ld-linux.so.2)
set(VALUTRIX_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
