# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads flavour,
# which std::thread and std::mutex need). Programs run here under Wine.
#
# TABULON_WINDOWS_PREFIX names the folder holding the libraries built for Windows
# (scripts/windows-deps.sh). It is handed on through the environment because CMake
# reads this file again, without the cache, for every check it compiles.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(TABULON_WINDOWS_PREFIX)
  set(ENV{TABULON_WINDOWS_PREFIX} "${TABULON_WINDOWS_PREFIX}")
elseif(DEFINED ENV{TABULON_WINDOWS_PREFIX})
  set(TABULON_WINDOWS_PREFIX "$ENV{TABULON_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TABULON_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must describe the Windows libraries, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${TABULON_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# zlib is Debian's mingw build; its static archive, so no zlib1.dll has to travel along.
set(ZLIB_USE_STATIC_LIBS ON)

# The compiler's own run-time libraries are linked in, so a program needs no DLL but
# the client libraries it loads on purpose.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
