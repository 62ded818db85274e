# Cross build for 64-bit RISC-V Linux (Debian's riscv64) with
# g++-riscv64-linux-gnu, run under qemu-riscv64. Software model of the
# extended format; long double is IEEE quadruple precision there.
#   cmake -S . -B build/riscv64 --toolchain cmake/riscv64-linux-gnu.cmake
set(VALUTRIX_CROSS_TRIPLE riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(VALUTRIX_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
