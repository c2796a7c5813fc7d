// The sanitizers' run-time options, read by their run-time libraries at the start of every program of a sanitized
// build. Options given in the environment (ASAN_OPTIONS and so on) still win over these.

extern "C" {

// Stop at the first finding with a stack, also for findings that the sanitizer could step over, and look for leaks
// at the end; strict_string_checks and detect_stack_use_after_return find more than the defaults do.
const char* __asan_default_options() {
    return "halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:"
           "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1";
}

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

const char* __lsan_default_options() { return "suppressions=" QPW_LSAN_SUPPRESSIONS; }

} // extern "C"
