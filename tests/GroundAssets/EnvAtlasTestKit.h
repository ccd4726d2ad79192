#pragma once
// Shared pieces of the environment database tests: a counter of assertion reports (answered Continue) and
// textured quads for environment sub-meshes, and where the atlas's run-time files go.
#include "SDK/GroundAssets/EnvObjects/EnvSubMesh.h"
#include "SDK/utils/Debug.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace envatlas_test
{
// The run-time atlas's folder under a data root.
inline constexpr const char* kFolder = "data/models/envatlas/";

// Counts the reports made while it lives; each is answered Continue.
struct ReportCounter
{
    inline static int count = 0;
    ReportCounter()
    {
        count = 0;
        SetAssertAnswerOverride([](const char*, const char*) { return ++count, int(ASSERT_ANSWER_CONTINUE); });
    }
    ~ReportCounter() { SetAssertAnswerOverride(nullptr); }
    ReportCounter(const ReportCounter&) = delete;
    ReportCounter& operator=(const ReportCounter&) = delete;
};

struct UV
{
    float u0, u1, v0, v1;
};

// A 1 x 1 quad (two triangles) at x0 whose corners 0 to 3 take (u0, v0), (u1, v0), (u1, v1), (u0, v1).
template <typename V> void FillQuad(EnvSubMesh<V>& sub, UV uv, float x0 = 0.0f)
{
    V* v = new V[4];
    const float xs[4] = {x0, x0 + 1.0f, x0 + 1.0f, x0};
    const float ys[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float ws[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
    for (int i = 0; i < 4; ++i)
    {
        if constexpr (std::is_same_v<V, VertexPosTex>)
            v[i].position = Vector3(xs[i], ys[i], 0.0f);
        else
        {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].nz = 127;
        }
        v[i].u = us[i];
        v[i].v = ws[i];
    }
    auto* idx = static_cast<uint16_t*>(malloc(12));
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    memcpy(idx, quad, 12);
    sub.Adopt(v, 4, idx, 6);
}
} // namespace envatlas_test
