#include "SDK/sprite/SmoothLine.h"

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Matrix.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kShadowFactorScale = 2.5f;
constexpr float kFullCircle = 359.99f; // degrees: the last point stops short of the first
constexpr float kPixelsPerSegment = 4.0f;

struct SmoothLineState
{
    Array<SmoothLine2D::LineGroup_t> lineGroups;
    Array<VertexPos2DColorTex> vertices;
    Array<uint16_t> indices;
    float width = 1.0f;
    uint8_t color[4] = {0, 0, 0, 0};
    bool shadow = false;
    float shadowFactor = 0.05f;
    BlendState* blend = nullptr;
    int clip[4] = {0, 0, 0, 0};
    SmoothLineMesh* capture = nullptr;
    Texture2D* falloff = nullptr;
    int triangles = 0;
    int handOvers = 0;
};

SmoothLineState& State()
{
    static SmoothLineState state;
    return state;
}

void Normalize(float& x, float& y)
{
    const float q = x * x + y * y;
    if (q == 0.0f)
        return;
    const float s = FastInvSqrt(q);
    x *= s, y *= s;
}

void ComputeNormals(SmoothLine2D::LineGroup_t& g)
{
    Array<SmoothLine2D::MyPoint_t>& p = g.points;
    const int n = p.Length();
    for (int a = 0; a < n; ++a)
    {
        float tx, ty;
        if (n < 3 || (!g.closed && a == 0))
        {
            const int b = n > 1 ? 1 : 0;
            tx = p[b].x - p[0].x, ty = p[b].y - p[0].y;
            if (n < 3 && a > 0)
            {
                p[a].tx = p[0].tx, p[a].ty = p[0].ty, p[a].nx = p[0].nx, p[a].ny = p[0].ny;
                continue;
            }
        }
        else if (!g.closed && a == n - 1)
            tx = p[n - 1].x - p[n - 2].x, ty = p[n - 1].y - p[n - 2].y;
        else
        {
            const SmoothLine2D::MyPoint_t& prev = p[(a + n - 1) % n];
            const SmoothLine2D::MyPoint_t& next = p[(a + 1) % n];
            float ax = p[a].x - prev.x, ay = p[a].y - prev.y;
            float bx = next.x - p[a].x, by = next.y - p[a].y;
            Normalize(ax, ay);
            Normalize(bx, by);
            tx = ax + bx, ty = ay + by;
        }
        Normalize(tx, ty);
        p[a].tx = tx, p[a].ty = ty;
        p[a].nx = ty, p[a].ny = -tx;
    }
}

// Appends what the build arrays hold to the mesh; refused (reported) when the mesh would reach 65,536
// vertices, which its 16-bit indices cannot address.
void AppendToMesh(SmoothLineMesh* mesh)
{
    SmoothLineState& s = State();
    if (!mesh || s.vertices.IsEmpty() || s.indices.IsEmpty())
        return;
    const int base = mesh->vertices.Length();
    KV_ASSERT_MSG(base + s.vertices.Length() < (1L << 16), "Expression: points.Length() + pLength < (1L<<16)");
    if (base + s.vertices.Length() >= (1L << 16))
        return;
    for (const VertexPos2DColorTex& v : s.vertices)
        mesh->vertices.Add(v);
    for (uint16_t i : s.indices)
        mesh->indices.Add(static_cast<uint16_t>(i + base));
}

void HandOver()
{
    SmoothLineState& s = State();
    AppendToMesh(s.capture);
    s.vertices.Clear();
    s.indices.Clear();
}

void BuildGroup(SmoothLine2D::LineGroup_t& g, bool shadowPass)
{
    SmoothLineState& s = State();
    const int n = g.points.Length();
    if (n == 0)
        return; // a group without points has nothing to join
    const bool closed = g.closed != 0;
    const int V = closed ? 2 * n : 2 * n + 4;
    if (s.vertices.Length() + V >= SmoothLine2D::kHandOverVertices)
    {
        ++s.handOvers;
        HandOver();
    }
    ComputeNormals(g);
    const float h = g.width * 0.5f;
    const float o = shadowPass ? h * s.shadowFactor : 0.0f;
    uint8_t pointColor[4], capColor[4];
    memcpy(pointColor, g.color, 4);
    memcpy(capColor, g.color, 4);
    if (shadowPass)
    {
        uint8_t scaled[4];
        for (int c = 0; c < 4; ++c)
        {
            const float v = g.color[c] * 0.2f;
            scaled[c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
        for (int c = 0; c < 3; ++c)
            pointColor[c] = capColor[c] = static_cast<uint8_t>(scaled[c] * scaled[3] / 255);
        pointColor[3] = static_cast<uint8_t>(g.color[3] / 2);
        capColor[3] = g.color[3];
    }
    const int base = s.vertices.Length();
    auto put = [&](float x, float y, float u, float v, const uint8_t* c) {
        VertexPos2DColorTex vx;
        vx.x = x + o, vx.y = y + o;
        vx.r = c[0], vx.g = c[1], vx.b = c[2], vx.a = c[3];
        vx.u = u, vx.v = v;
        s.vertices.Add(vx);
    };
    const SmoothLine2D::MyPoint_t& first = g.points[0];
    const SmoothLine2D::MyPoint_t& last = g.points[n - 1];
    if (!closed)
    {
        put(first.x + first.nx * h - first.tx * h, first.y + first.ny * h - first.ty * h, 0.0f, 0.0f, capColor);
        put(first.x - first.nx * h - first.tx * h, first.y - first.ny * h - first.ty * h, 0.0f, 1.0f, capColor);
    }
    for (const SmoothLine2D::MyPoint_t& p : g.points)
    {
        put(p.x + p.nx * h, p.y + p.ny * h, 0.5f, 0.0f, pointColor);
        put(p.x - p.nx * h, p.y - p.ny * h, 0.5f, 1.0f, pointColor);
    }
    if (!closed)
    {
        put(last.x + last.nx * h + last.tx * h, last.y + last.ny * h + last.ty * h, 1.0f, 0.0f, capColor);
        put(last.x - last.nx * h + last.tx * h, last.y - last.ny * h + last.ty * h, 1.0f, 1.0f, capColor);
    }
    const int quads = closed ? n : n + 1;
    for (int k = 0; k < quads; ++k)
    {
        const int q[6] = {2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 1, 2 * k + 3, 2 * k + 2};
        for (int i : q)
            s.indices.Add(static_cast<uint16_t>(base + i % V));
    }
}

void CreateFalloffTexture()
{
    SmoothLineState& s = State();
    constexpr int N = SmoothLine2D::kFalloffSize;
    uint8_t texels[N * N * 4];
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i)
            memset(&texels[(j * N + i) * 4], SmoothLine2D::FalloffValue(i, j), 4);
    delete s.falloff;
    s.falloff = CreateTexture(TextureFormat::RGBA8, N, N, FilterState::Linear);
    if (!s.falloff)
        return;
    s.falloff->SetWrapState(WrapState::Clamp);
    s.falloff->UploadLevel(0, 0, N, N, sizeof(texels), texels);
}

// Empty build arrays with their room for one hand-over's worth of vertices and indices.
void ReserveBuildArrays()
{
    SmoothLineState& s = State();
    if (s.vertices.capacity < SmoothLine2D::kBuildVertices)
        s.vertices.SetCapacity(SmoothLine2D::kBuildVertices);
    if (s.indices.capacity < SmoothLine2D::kBuildIndices)
        s.indices.SetCapacity(SmoothLine2D::kBuildIndices);
    s.vertices.Clear();
    s.indices.Clear();
}

void BuildPending()
{
    if (!State().lineGroups.IsEmpty())
        SmoothLine2D::Build();
}
} // namespace

// ---- mesh ----------------------------------------------------------------------------------------------

SmoothLineMesh::SmoothLineMesh() = default;

SmoothLineMesh::~SmoothLineMesh()
{
    Clear();
}

void SmoothLineMesh::Clear()
{
    vertices.Clear();
    indices.Clear();
    delete vertexBuffer;
    delete indexBuffer;
    vertexBuffer = indexBuffer = nullptr;
    indexCount = 0;
}

void SmoothLineMesh::Upload()
{
    if (IsUploaded() || vertices.IsEmpty() || indices.IsEmpty() || !Graphics::GetInstance())
        return;
    BufferObject* vb = CreateSmoothLineVertexBuffer(vertices.begin(),
                                                    static_cast<uint32_t>(vertices.Length() * sizeof(VertexPos2DColorTex)));
    BufferObject* ib =
        vb ? CreateSmoothLineIndexBuffer(indices.begin(), static_cast<uint32_t>(indices.Length() * sizeof(uint16_t)))
           : nullptr;
    if (!vb || !ib)
    {
        delete vb;
        return;
    }
    vertexBuffer = vb, indexBuffer = ib;
    indexCount = indices.Length();
    vertices.Free();
    indices.Free();
}

// ---- recording ------------------------------------------------------------------------------------------

void SmoothLine2D::Begin()
{
    SmoothLineState& s = State();
    s.lineGroups.Clear();
    ReserveBuildArrays();
    s.triangles = 0;
}

void SmoothLine2D::SetWidth(float width) { State().width = width; }
void SmoothLine2D::SetColor(const uint8_t rgba[4]) { memcpy(State().color, rgba, 4); }

void SmoothLine2D::SetShadow(bool on, float amount)
{
    SmoothLineState& s = State();
    const float factor = kShadowFactorScale * amount;
    if (on != s.shadow || factor != s.shadowFactor)
        BuildPending();
    s.shadow = on;
    s.shadowFactor = factor;
}

void SmoothLine2D::SetBlend(BlendState* blend)
{
    if (blend != State().blend)
        BuildPending();
    State().blend = blend;
}

void SmoothLine2D::SetClip(int x, int y, int w, int h)
{
    BuildPending();
    int* c = State().clip;
    c[0] = x, c[1] = y, c[2] = w, c[3] = h;
}

void SmoothLine2D::BeginGroup(bool closed)
{
    SmoothLineState& s = State();
    LineGroup_t g;
    g.width = s.width;
    g.closed = closed ? 1 : 0;
    memcpy(g.color, s.color, 4);
    s.lineGroups.Add(g);
}

void SmoothLine2D::AddPoint(float x, float y)
{
    SmoothLineState& s = State();
    KV_ASSERT(s.lineGroups.Length() != 0);
    if (s.lineGroups.IsEmpty())
        return;
    s.lineGroups.Last().points.Add(MyPoint_t{x, y, 0, 0, 0, 0});
}

// ---- shapes ---------------------------------------------------------------------------------------------

void SmoothLine2D::Line(float ax, float ay, float bx, float by)
{
    BeginGroup(false);
    AddPoint(ax, ay);
    AddPoint(bx, by);
}

void SmoothLine2D::Rect(float x, float y, float w, float h)
{
    BeginGroup(true);
    AddPoint(x, y);
    AddPoint(x + w, y);
    AddPoint(x + w, y + h);
    AddPoint(x, y + h);
}

void SmoothLine2D::Arc(float cx, float cy, float radius, float from, float to, int segments)
{
    KV_ASSERT(State().lineGroups.Length() != 0);
    if (State().lineGroups.IsEmpty())
        return;
    if (segments <= 0)
        segments = static_cast<int>(std::ceil(std::fabs(to - from) * 2.0f * kPi * radius / 360.0f / kPixelsPerSegment));
    for (int k = 0; k < segments; ++k)
    {
        const float theta = (from + k * (to - from) / segments) * kPi / 180.0f;
        AddPoint(cx + radius * std::cos(theta), cy - radius * std::sin(theta));
    }
}

void SmoothLine2D::Circle(float cx, float cy, float radius, float start, int segments)
{
    BeginGroup(true);
    Arc(cx, cy, radius, start, start + kFullCircle, segments);
}

void SmoothLine2D::DashedCircle(float cx, float cy, float radius, int dashes, float gapFraction, float start)
{
    if (dashes <= 0)
        return; // no dashes: nothing to draw (and no period to divide by)
    const float n = static_cast<float>(dashes);
    const float period = 360.0f / n;
    const float c = gapFraction * period;
    const float d = (360.0f - n * c) / n;
    for (int i = 0; i < dashes; ++i)
    {
        const float a = start - d / 2 + i * (c + d);
        BeginGroup(false);
        Arc(cx, cy, radius, a, a + d, 0);
    }
}

void SmoothLine2D::DashedLine(float ax, float ay, float bx, float by, int dashes, float gapFraction)
{
    if (dashes <= 0)
        return;
    float ux = bx - ax, uy = by - ay;
    const float L = std::sqrt(ux * ux + uy * uy);
    KV_ASSERT_MSG(L != 0.0f, "Expression: val != 0.f");
    if (L == 0.0f)
        return;
    ux /= L, uy /= L;
    const float n = static_cast<float>(dashes);
    const float g = L / n * gapFraction;
    const float e = (L - (n - 1) * g) / n;
    float px = ax, py = ay;
    for (int i = 0; i < dashes; ++i)
    {
        BeginGroup(false);
        AddPoint(px, py);
        AddPoint(px + ux * e, py + uy * e);
        px += ux * (e + g), py += uy * (e + g);
    }
}

void SmoothLine2D::RoundRect(float x, float y, float w, float h, float r)
{
    if (r < 0)
        r = 0.2f * (w < h ? w : h);
    BeginGroup(true);
    AddPoint(x + r, y);
    Arc(x + w - r, y + r, r, 90, 0, 0);
    Arc(x + w - r, y + h - r, r, 0, -90, 0);
    Arc(x + r, y + h - r, r, -90, -180, 0);
    Arc(x + r, y + r, r, 180, 110, 0);
}

// ---- building and drawing ------------------------------------------------------------------------------

void SmoothLine2D::BeginCapture(SmoothLineMesh* mesh)
{
    State().capture = mesh;
}

void SmoothLine2D::EndCapture()
{
    BuildPending();
    State().capture = nullptr;
}

void SmoothLine2D::Build()
{
    SmoothLineState& s = State();
    if (s.vertices.capacity < kBuildVertices)
        ReserveBuildArrays();
    // All shadows first, so that every line lies over every shadow.
    if (s.shadow)
        for (LineGroup_t& g : s.lineGroups)
            BuildGroup(g, true);
    for (LineGroup_t& g : s.lineGroups)
        BuildGroup(g, false);
    if (!s.falloff && Graphics::GetInstance())
        CreateFalloffTexture();
    HandOver();
    s.lineGroups.Clear();
}

void SmoothLine2D::DrawMesh(SmoothLineMesh* mesh, const Matrix* object)
{
    SmoothLineState& s = State();
    Graphics* device = Graphics::GetInstance();
    if (!device || !mesh || mesh->IsEmpty())
        return;
    if (!s.falloff)
        CreateFalloffTexture();
    // What the 2D batch holds was drawn before the lines.
    if (CLib2D* lib = CLib2D::GetInstance(); lib && lib->Is2DMode())
        lib->Submit();
    const DeviceStateSnapshot saved = device->CaptureStates();
    device->blendState = s.blend ? s.blend : BlendState::AlphaBlend;
    device->rasterizerState = RasterizerState::CullNone;
    device->depthState = DepthState::WriteOnly;
    device->SetPendingTexture(0, s.falloff);
    const RenderRect target = device->GetViewport();
    const int* c = s.clip;
    // A clip never set (zero size) means the whole target, not an empty scissor.
    const bool clipped = c[2] > 0 && c[3] > 0 && !(c[0] == 0 && c[1] == 0 && c[2] == target.width && c[3] == target.height);
    if (clipped)
    {
        device->rasterizerState = RasterizerState::CullNoneScissor;
        device->SetScissor(RenderRect{c[0], target.height - c[3] - c[1], c[2], c[3]});
    }
    mesh->Upload();
    GpuProgram* program = device->programs[Graphics::kProgramColorTex];
    if (program)
    {
        device->SetObjectMatrix(object ? *object : Matrix(), device->BindProgram(program));
        const bool gpu = mesh->IsUploaded();
        device->SetCurrentBuffer(gpu ? mesh->vertexBuffer : BufferObject::DefaultVertex);
        device->SetCurrentBuffer(gpu ? mesh->indexBuffer : BufferObject::DefaultIndex);
        device->SetVertices(VertexBufferType::Pos2DColorTex, gpu ? nullptr : mesh->vertices.begin());
        const int count = mesh->GetIndexCount();
        if (count > 0)
            device->DrawIndexed16(DRAW_TRIANGLES, gpu ? nullptr : mesh->indices.begin(), count);
        s.triangles += count / 3;
    }
    if (clipped)
        device->SetScissor(target);
    device->RestoreStates(saved);
}

void SmoothLine2D::Shutdown()
{
    SmoothLineState& s = State();
    delete s.falloff;
    s.falloff = nullptr;
    s.vertices.Free();
    s.indices.Free();
    s.lineGroups.Free();
    s.capture = nullptr;
}

const Array<SmoothLine2D::LineGroup_t>& SmoothLine2D::GetGroups() { return State().lineGroups; }
int SmoothLine2D::GetTriangleCount() { return State().triangles; }
int SmoothLine2D::GetHandOverCount() { return State().handOvers; }
Texture2D* SmoothLine2D::GetFalloffTexture() { return State().falloff; }

uint8_t SmoothLine2D::FalloffValue(int i, int j)
{
    const float half = kFalloffSize / 2.0f;
    float d = std::sqrt((i - half) * (i - half) + (j - half) * (j - half));
    d = d < 0 ? 0 : (d > half ? half : d);
    return static_cast<uint8_t>(255.0f * std::pow(1.0f - d / half, 3.8f));
}
