# What every cross build for a Debian architecture shares; the toolchain
# file of each architecture sets VALUTRIX_CROSS_TRIPLE (the GNU triple of
# Debian's cross compiler, whose target libraries are in /usr/<triple>) and
# CMAKE_SYSTEM_PROCESSOR, then includes this. Programs and tests of the build
# run on this machine under qemu-user (VALUTRIX_CROSS_QEMU, the emulator's
# name), which takes the target's C library from /usr/<triple>, or directly
# through the target's own dynamic loader (VALUTRIX_CROSS_LOADER) where the
# kernel runs the target's programs itself.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${VALUTRIX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VALUTRIX_CROSS_TRIPLE}-g++)

# Libraries, headers and packages of the target only; programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VALUTRIX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A target that the kernel may run itself (i386 on x86-64) names its dynamic
# loader; where the kernel lacks that support (no 32-bit emulation compiled
# in), the loader does not start and its programs go to qemu-user too.
set(valutrix_cross_loader /usr/${VALUTRIX_CROSS_TRIPLE}/lib/${VALUTRIX_CROSS_LOADER})
if(VALUTRIX_CROSS_LOADER AND EXISTS ${valutrix_cross_loader})
  execute_process(COMMAND ${valutrix_cross_loader} --help
                  RESULT_VARIABLE valutrix_cross_loader_result OUTPUT_QUIET ERROR_QUIET)
  if(valutrix_cross_loader_result EQUAL 0)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${valutrix_cross_loader}
        --library-path /usr/${VALUTRIX_CROSS_TRIPLE}/lib)
  endif()
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND VALUTRIX_CROSS_QEMU)
  find_program(VALUTRIX_CROSS_EMULATOR ${VALUTRIX_CROSS_QEMU})
  if(VALUTRIX_CROSS_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VALUTRIX_CROSS_EMULATOR} -L /usr/${VALUTRIX_CROSS_TRIPLE})
  endif()
endif()
