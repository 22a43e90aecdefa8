# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix thread variant,
# which std::thread and Qt need). Qt for the target comes from CMAKE_PREFIX_PATH; the
# host's moc, rcc and uic from QT_HOST_PATH (scripts/windows sets both).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TL_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Programs built here run under wine for the tests (not while building Qt itself).
if(NOT TL_NO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
