// The shared corpus of real drives' data (IDENTIFY and SMART recordings) beside the checkout.
// A test that needs it skips when it is absent, unless MORV_REQUIRE_CORPUS=1 (CI sets it): then
// the absence is a failure, so a suite that never saw a real drive cannot pass as green.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

inline bool corpusRequired() {
    const char* required = std::getenv("MORV_REQUIRE_CORPUS");
    return required != nullptr && std::strcmp(required, "1") == 0;
}

// Use in a test body: returns from the test (skipped or failed) when `folder` is empty.
#define MORV_NEED_CORPUS(folder, what)                                                         \
    do {                                                                                       \
        if (std::filesystem::path(folder).empty()) {                                           \
            if (corpusRequired()) FAIL() << "MORV_REQUIRE_CORPUS=1 but there are no " << what; \
            GTEST_SKIP() << "no " << what;                                                     \
        }                                                                                      \
    } while (0)
