# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model: the win32 one lacks std::thread and std::mutex). Programs are linked
# statically, so a .exe needs no DLL beside it; ctest and the build run them
# in Wine when it is installed.
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KALMIRA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KALMIRA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KALMIRA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KALMIRA_MINGW}-windres)

# Headers and libraries of the target only; tools of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KALMIRA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and winpthreads inside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(KALMIRA_WINE NAMES wine wine64)
if(KALMIRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KALMIRA_WINE})
endif()
