# Cross-compiling the Windows programs with Debian's mingw-w64 (the posix
# threads variant, which GoogleTest needs). The programs and the unit tests
# are linked statically, so that no DLL has to lie beside them; ctest runs
# the unit tests under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
if(DEFINED ENV{KX_WINE})
  separate_arguments(KX_WINE_COMMAND UNIX_COMMAND "$ENV{KX_WINE}")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KX_WINE_COMMAND})
endif()
