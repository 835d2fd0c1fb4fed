// SPDX-License-Identifier: MIT
// Linked into every program of the sanitizer build (X3COS_SANITIZE=ON): the
// LeakSanitizer suppressions for the toolkit's own leaks (tests/lsan.supp),
// applied quietly since the program must print nothing, whole allocation
// stacks for them to match, and a stack trace with every UndefinedBehavior-
// Sanitizer report. Settings given in ASAN_OPTIONS, LSAN_OPTIONS or
// UBSAN_OPTIONS come on top of these.

extern "C" const char* __asan_default_options();
extern "C" const char* __lsan_default_options();
extern "C" const char* __ubsan_default_options();

// Whole stacks for every allocation: the toolkit's libraries keep no frame
// pointers, and a leak suppression can only name a function it sees.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_options()
{
    // cppcheck-suppress unknownMacro ; the build defines the file's path
    return "suppressions=" X3COS_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
