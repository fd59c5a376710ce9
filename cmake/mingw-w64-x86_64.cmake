# Cross-building the Windows program with Debian's MinGW-w64 (the POSIX thread
# model, so std::thread and std::mutex are there). Used by the windows preset.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SATWATCHER_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SATWATCHER_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SATWATCHER_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SATWATCHER_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SATWATCHER_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program links the C++ runtime, libgcc and winpthread in, so an .exe
# runs on its own on any Windows: nothing beside it but what Windows ships.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
