# Cross-compiling for 64-bit Windows with Debian's mingw-w64, for the Qt build and for the program alike.
# The *-posix drivers are named outright: Qt needs std::thread, which only the posix thread model has, and naming
# them spares the machine an update-alternatives switch that would change what plain x86_64-w64-mingw32-g++ means.
# With Qt's own bin/qt-cmake this file is chain-loaded and Qt adds its prefix to the search roots; with plain cmake,
# append the Qt prefix to CMAKE_FIND_ROOT_PATH (not CMAKE_PREFIX_PATH alone, which is re-rooted below it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Headers, libraries and packages come from the Windows side only, so nothing from the Linux host (its zlib, its
# own Qt) slips into a Windows binary; programs (moc, rcc, windres) are the host's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
