#pragma once
// The assert answer of tests that count the library's reports: each is counted in g_reports and answered Continue.
#include "SDK/utils/Debug.h"

inline int g_reports = 0;
inline int CountReport(const char*, const char*)
{
    ++g_reports;
    return ASSERT_ANSWER_CONTINUE;
}
