/*
 * Times named stretches of code and prints them as text, busiest first. Begin and End bracket a
 * stretch and add to its point's totals. Update, meant to run once per frame, turns the totals
 * into calls per frame and a share of elapsed time when the window has run out, then restarts
 * them; Draw prints the latest figures.
 */
#include "SDK/Graphics/DebugPanels.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/Clock.h"

#include <algorithm>
#include <cstring>

void Debug_VanillaProfiler::Begin(const char* name)
{
    int at = FindPoint(name);
    if (at < 0)
    {
        ProfilingPoint_t p = {};
        DebugCopyName(p.name, name);
        p.nameSum = DebugNameSum(p.name);
        points.Add(p);
        at = points.Length() - 1;
    }
    points[at].startTime = GetTimeSeconds();
}

void Debug_VanillaProfiler::End(const char* name)
{
    // Looked up by name again, because the sort in Update may have moved the point since Begin. A
    // name that was never begun is ignored.
    const int at = FindPoint(name);
    if (at < 0)
        return;
    points[at].callCount += 1;
    points[at].totalTime += GetTimeSeconds() - points[at].startTime;
}

int Debug_VanillaProfiler::FindPoint(const char* name) const
{
    // The key goes through the same copy as the stored name, so both sides of the comparison are
    // treated alike.
    char key[kDebugNameLength];
    DebugCopyName(key, name);
    const int32_t sum = DebugNameSum(key);
    for (int i = points.Length() - 1; i >= 0; --i)
        if (points[i].nameSum == sum && strcmp(points[i].name, key) == 0)
            return i;
    return -1;
}

void Debug_VanillaProfiler::SetColor(float key, const Color& color)
{
    for (int i = 0; i < keys.Length(); ++i)
        if (keys[i] == key)
        {
            colors[i] = color;
            return;
        }
    keys.Add(key);
    colors.Add(color);
}

void Debug_VanillaProfiler::Update()
{
    const float now = GetTimeSeconds();
    frames += 1;
    accumulated += now - last;
    last = now;
    if (accumulated <= kWindow)
        return;
    // The counter includes this frame, so it is at least 1. With 120 calls in 60 frames a point
    // shows 2.00 calls; 0.25 s spent out of 1.0 s accumulated shows 25% load.
    for (ProfilingPoint_t& p : points)
    {
        p.callsPerFrame = static_cast<float>(p.callCount) / static_cast<float>(frames);
        p.loadPercent = p.totalTime * 100.0f / accumulated;
    }
    if (points.Length() >= 2)
        std::sort(points.begin(), points.end(),
                  [](const ProfilingPoint_t& a, const ProfilingPoint_t& b) { return a.loadPercent > b.loadPercent; });
    for (ProfilingPoint_t& p : points)
        p.totalTime = 0.0f, p.callCount = 0;
    frames = 0;
    // Subtracting, rather than zeroing, carries the overrun into the next window.
    accumulated -= kWindow;
}

void Debug_VanillaProfiler::Draw()
{
    const uint8_t green[4] = {144, 238, 144, 255};
    CFont* font = BeginDebugPanelText(kLineHeight, green);
    if (!font)
        return;
    const float lh = font->GetLineHeight();
    for (int line = 0; line < points.Length() && points[line].loadPercent >= 0.0f; ++line)
    {
        const ProfilingPoint_t& p = points[line];
        font->DrawFormatted(5, line * lh + lh / 3, 0, "%s: %.2fcalls, %.2f%%load", p.name, p.callsPerFrame,
                            p.loadPercent);
    }
    font->PopAttributes();
    if (CLib2D* lib = CLib2D::GetInstance())
        lib->SetColorMulAll(1.0f);
}
