# Warning and sanitizer flags for every target of the project, in one place.

function(vokri_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# File offsets, sizes and inode numbers are 64-bit in a 32-bit build too. With
# the 32-bit defaults, readdir and stat fail with EOVERFLOW wherever the file
# system hands out numbers wider than 32 bits (inode numbers of large XFS or
# btrfs volumes, the directory positions a 64-bit kernel gives a program
# running under an emulator): the rumble library would find no devices and
# the clean-up of stale save files would see no files.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()

if(VOKRI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VOKRI_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (configure with CXX=clang++-14 CC=clang-14)")
  endif()
  # Everything is instrumented for coverage; only the fuzz programs link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
