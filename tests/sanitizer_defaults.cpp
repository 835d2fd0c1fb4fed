// SPDX-License-Identifier: MIT
// Linked into every program of the sanitizer build (X3COS_SANITIZE=ON): the
// LeakSanitizer suppressions for the toolkit's own leaks (tests/lsan.supp),
// applied quietly since the program must print nothing, and a stack trace
// with every UndefinedBehaviorSanitizer report. Settings given in
// LSAN_OPTIONS or UBSAN_OPTIONS come on top of these.

extern "C" const char* __lsan_default_options();
extern "C" const char* __ubsan_default_options();

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" X3COS_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
