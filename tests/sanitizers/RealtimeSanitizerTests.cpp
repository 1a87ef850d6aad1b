#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    void* volatile sink = nullptr;
}

// Proves that the sanitizer is live in this build, so that a clean run of the
// real-time scopes around processBlock means something.
TEST (RealtimeSanitizer, StopsTheRunOnAnAllocationInARealtimeScope)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_DEATH (([]() [[clang::nonblocking]] {
                      sink = std::malloc (64);
                      std::free (sink);
                  }()),
                  "RealtimeSanitizer");
}
