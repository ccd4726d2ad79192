#pragma once
// Shared helpers of the math tests: an assertion recorder and tolerance checks for vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SDK/math/Vector3.h"
#include "SDK/utils/Debug.h"

// Records every assertion text while alive and answers Continue (never Ignore, so sites keep reporting).
class AssertRecorder
{
  public:
    AssertRecorder()
    {
        Texts().clear();
        SetAssertAnswerOverride(&Answer);
    }
    ~AssertRecorder() { SetAssertAnswerOverride(nullptr); }
    AssertRecorder(const AssertRecorder&) = delete;
    AssertRecorder& operator=(const AssertRecorder&) = delete;

    size_t Count() const { return Texts().size(); }
    // True when some recorded report starts with the expression text.
    bool Saw(const std::string& expression) const
    {
        for (const std::string& t : Texts())
            if (t.rfind(expression, 0) == 0)
                return true;
        return false;
    }

  private:
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static int Answer(const char* text, const char*)
    {
        Texts().emplace_back(text);
        return ASSERT_ANSWER_CONTINUE;
    }
};

inline ::testing::AssertionResult Vec3Near(const Vector3& a, const Vector3& b, float tol)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ") tol " << tol;
}

#define EXPECT_VEC3_NEAR(a, b, tol) EXPECT_TRUE(Vec3Near((a), (b), (tol)))
