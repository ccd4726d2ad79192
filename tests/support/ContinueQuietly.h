#pragma once
// The assert answer of tests that reach the library's asserts on purpose: go on, with no dialog or report.
#include "SDK/utils/Debug.h"

inline int ContinueQuietly(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }
