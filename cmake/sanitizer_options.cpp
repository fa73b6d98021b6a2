// The sanitizers' settings of every program of the sanitizer build, whoever starts it (CTest, a
// test that starts another program, a person): leaks fail, a stack frame used after its return is
// found, and an undefined behaviour stops the program with its stack.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:detect_stack_use_after_return=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// Leaks of memory a system library keeps for the life of the process by design. Only such
// libraries are named: a leak with this project's code in its stack and no such library fails.
extern "C" const char* __lsan_default_suppressions() {
    // fontconfig's configuration and font cache, which Qt's font database reads the first time a
    // widget draws text and fontconfig never frees.
    return "leak:libfontconfig.so\n";
}
