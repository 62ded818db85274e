# What every cross build for a Debian architecture shares; the toolchain
# file of each architecture sets VALUTRIX_CROSS_TRIPLE (the GNU triple of
# Debian's cross compiler, whose target libraries are in /usr/<triple>) and
# CMAKE_SYSTEM_PROCESSOR, then includes this. Programs and tests of the build
# run on this machine under qemu-user (VALUTRIX_CROSS_QEMU, the emulator's
# name), which takes the target's C library from /usr/<triple>, or, without
# an emulator, directly through the target's own dynamic loader.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${VALUTRIX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VALUTRIX_CROSS_TRIPLE}-g++)

# Libraries, headers and packages of the target only; programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VALUTRIX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(VALUTRIX_CROSS_QEMU)
  find_program(VALUTRIX_CROSS_EMULATOR ${VALUTRIX_CROSS_QEMU})
  if(VALUTRIX_CROSS_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VALUTRIX_CROSS_EMULATOR} -L /usr/${VALUTRIX_CROSS_TRIPLE})
  endif()
elseif(VALUTRIX_CROSS_LOADER AND EXISTS /usr/${VALUTRIX_CROSS_TRIPLE}/lib/${VALUTRIX_CROSS_LOADER})
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/${VALUTRIX_CROSS_TRIPLE}/lib/${VALUTRIX_CROSS_LOADER}
      --library-path /usr/${VALUTRIX_CROSS_TRIPLE}/lib)
endif()
