#pragma once
// The assert answer of tests that check the library's reports: each report's own text (without the file and line
// that follow it) is added to *s_reports while the test points it at a list; answered Continue.
#include "SDK/utils/Debug.h"

#include <string>
#include <vector>

inline std::vector<std::string>* s_reports = nullptr;
inline int RecordReport(const char* text, const char*)
{
    if (s_reports)
        s_reports->push_back(std::string(text).substr(0, std::string(text).find("\n\n")));
    return ASSERT_ANSWER_CONTINUE;
}
