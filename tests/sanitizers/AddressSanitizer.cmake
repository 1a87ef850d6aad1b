# The unit test program and everything it links, the plug-in's shared code and the
# framework sources compiled into it, under AddressSanitizer and
# UndefinedBehaviorSanitizer. Nothing recovers: the first report ends the run, so
# a use after free or an undefined operation anywhere in the tests fails them.
# Without optimisation the framework sources compile in half the time, and the
# unit tests still run in seconds; line tables alone are enough for reports that
# name functions and lines, at a fraction of the cost of full debug information.
# These come after the build type's flags, so they override them.
set (ORV_ASAN_FLAGS
    -fsanitize=address,undefined
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer
    -O0
    -gline-tables-only)

target_compile_options (Orvastine PRIVATE ${ORV_ASAN_FLAGS})

# The sanitizer's allocator takes the place of glibc's, so the allocation counter
# watches it through the sanitizer's allocation hook instead of replacing malloc.
target_compile_definitions (orvastine_unit_tests PRIVATE ORV_ADDRESS_SANITIZER=1)
target_compile_options (orvastine_unit_tests PRIVATE ${ORV_CLANG_JUCE_FLAGS} ${ORV_ASAN_FLAGS})
target_link_options (orvastine_unit_tests PRIVATE -fsanitize=address,undefined)
