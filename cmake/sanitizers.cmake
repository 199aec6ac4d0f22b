# AddressSanitizer and UndefinedBehaviorSanitizer on every target of the build (preset "asan").
# The test programs of such a build carry the label "asan" and run with the options below, so a
# leak, an invalid access or undefined behaviour fails the test that caused it.
option(KESTRAVA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(KESTRAVA_SANITIZER_ENVIRONMENT "")
if(KESTRAVA_SANITIZE)
    if(MSVC)
        message(FATAL_ERROR "KESTRAVA_SANITIZE needs GCC or Clang")
    endif()
    # GCC's "undefined" group leaves out float-cast-overflow: a double too large for the integer it
    # is converted to (a hostile projector's 1e300) would pass unseen without it.
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow
        -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
    set(KESTRAVA_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
endif()
