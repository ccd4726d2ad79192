#pragma once
// The build folder the tests run from (KORVANE_BUILD_DIR), where the built programs and the generated data lie;
// "." when it is not set.
#include <cstdlib>
#include <string>

inline std::string BuildDir()
{
    const char* dir = std::getenv("KORVANE_BUILD_DIR");
    return dir ? dir : ".";
}
