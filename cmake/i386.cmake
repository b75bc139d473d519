# The 32-bit x86 flavour of the build, the game's own platform: the host's g++
# with -m32 against Debian's i386 multiarch packages (libraries under
# /usr/lib/i386-linux-gnu). Use it as a toolchain file:
#   cmake -S . -B build-i386 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/i386.cmake
#
# Floating point goes through SSE2 (-msse2 -mfpmath=sse), not the x87 unit that
# 32-bit code uses by default. The x87 unit keeps intermediate results in 80-bit
# registers and rounds them to double only when it spills them to memory, so the
# same physics step gives different low bits depending on where the compiler
# spills: the ball would drift from its path and the recorded plays would no
# longer reach their doors at the frames they reach on x86-64. With SSE2 every
# double operation is rounded to double exactly as on x86-64, and both builds
# play alike.
set(VOKRI_I386_FLAGS "-m32 -msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "${VOKRI_I386_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VOKRI_I386_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# Libraries, CMake package files and pkg-config files of the i386 packages,
# never the host's 64-bit ones.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
