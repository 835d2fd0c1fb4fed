# SPDX-License-Identifier: MIT
# The hardening Debian gives its own packages, for every target of an
# optimised build (Release, RelWithDebInfo, MinSizeRel); a Debug build is
# left as the compiler makes it.
#   - position-independent executables (PIE), so the program loads at a
#     random address;
#   - the GOT read-only once the program has started (-z relro -z now: every
#     symbol is bound at start), where the linker writes ELF (a Windows PE
#     program has no GOT: its import table is written once, at load);
#   - stack canaries in every function with arrays or addresses of locals
#     (-fstack-protector-strong; MinGW-w64 links the check from libssp, which
#     the same option brings in at link time);
#   - the checking variants of memcpy, sprintf and their kin where the size of
#     the target is known (_FORTIFY_SOURCE=2, which needs optimisation). Left
#     out of sanitizer and fuzzer builds, whose own checks take their place.
# The .comment section (the compiler's version strings) is stripped from the
# program by x3cos_strip_comment().
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(X3COS_OPTIMISED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # Every object of ours ends up in a program, so -fPIE (not CMake's
  # POSITION_INDEPENDENT_CODE, which builds static libraries with -fPIC: code
  # that may not inline its own global functions).
  add_compile_options("$<${X3COS_OPTIMISED}:-fPIE>")
  add_link_options("$<$<AND:${X3COS_OPTIMISED},$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-pie>")
  add_compile_options("$<${X3COS_OPTIMISED}:-fstack-protector-strong>")
  if(WIN32)
    add_link_options("$<${X3COS_OPTIMISED}:-fstack-protector-strong>")
  else()
    add_link_options("$<${X3COS_OPTIMISED}:LINKER:-z,relro,-z,now>")
  endif()
  if(NOT X3COS_SANITIZE AND NOT X3COS_FUZZ)
    # -U first: a compiler that defines it itself is not told twice.
    add_compile_options("$<${X3COS_OPTIMISED}:-U_FORTIFY_SOURCE>" "$<${X3COS_OPTIMISED}:-D_FORTIFY_SOURCE=2>")
  endif()
endif()

# Removes the .comment section from TARGET after every link: what the
# compiler and linker note there about themselves is of no use in a shipped
# program.
function(x3cos_strip_comment target)
  if(CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
