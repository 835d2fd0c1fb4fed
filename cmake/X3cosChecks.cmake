# SPDX-License-Identifier: MIT
# The build-wide checking options (X3cosOptions), applied to every target of
# the build: X3COS_SANITIZE (any report stops the program,
# -fno-sanitize-recover=all) and X3COS_FUZZ.

if(X3COS_SANITIZE OR X3COS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "X3COS_SANITIZE and X3COS_FUZZ need GCC or clang")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(X3COS_SANITIZE)
  # Every program of the build reads the LeakSanitizer suppressions.
  add_library(x3cos_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_defaults.cpp)
  target_compile_definitions(x3cos_sanitizer_defaults PRIVATE
    X3COS_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  link_libraries(x3cos_sanitizer_defaults)
endif()

if(X3COS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "X3COS_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
