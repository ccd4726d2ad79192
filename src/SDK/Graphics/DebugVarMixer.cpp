/*
 * Draws a panel of vertical sliders that edit floats registered by pointer, and keeps their values
 * in a text file. A press picks a column, moves write through the pointer under the cursor and
 * mark it changed, and the release saves. Update clears the marks, so it belongs after the code
 * that reads them. File lines are matched to variables by name, so variables must be added and
 * named before SetFileName, which loads at once.
 */
#include "SDK/Graphics/DebugPanels.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileDisk.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Draw moves alpha by this rate times kStep of the remaining distance. Fading in from 0.2 to 1,
// the first step adds 0.8 * 3.15 / 24 = 0.105; fading out from 1 to 0.2, it takes away only 0.005.
constexpr float kFadeOut = 0.15f, kFadeIn = 3.15f; // per second of the fixed step
constexpr float kStep = 1.0f / 24.0f;              // seconds: the game's fixed step
constexpr float kDim = 40.0f / 255.0f;
constexpr int kKnob = 32;      // pixels
constexpr int kTrackPad = 24;  // pixels from the panel's top to the value range
constexpr int kMaxFileBytes = 1 << 20;

// A file name from the caller stays inside the data root.
bool SafeMixerName(const char* name)
{
    // The null test must come first, as the later ones read the text. The two dots are looked for
    // anywhere, so "a..b" is refused as well as "../a".
    return name && name[0] && name[0] != '/' && !strstr(name, "..");
}
} // namespace

int Debug_VarMixer::AddVariable(float* target, float min, float max, float step)
{
    // The target address is the identity of a variable: adding it twice returns the first index
    // and leaves the first range and step in place. The pointer is kept and written through later,
    // so the float must outlive its entry.
    const int at = FindVariable(target);
    if (at >= 0)
        return at;
    Variable_t v;
    v.target = target, v.min = min, v.max = max, v.step = step;
    variables.Add(v);
    return variables.Length() - 1;
}

void Debug_VarMixer::SetVariableColor(float* target, const Color& color)
{
    const int at = FindVariable(target);
    if (at >= 0)
        variables[at].color = color;
}

void Debug_VarMixer::SetVariableName(float* target, const char* name)
{
    const int at = FindVariable(target);
    if (at >= 0)
        variables[at].name = name;
}

int Debug_VarMixer::FindVariable(float* target) const
{
    for (int i = 0; i < variables.Length(); ++i)
        if (variables[i].target == target)
            return i;
    return -1;
}

bool Debug_VarMixer::IsVariableChanged(float* target) const
{
    const int at = FindVariable(target);
    return at >= 0 && variables[at].changed;
}

void Debug_VarMixer::ClampVariable(int index)
{
    if (index < 0 || index >= variables.Length() || !variables[index].target)
        return;
    // With a range of 0 to 10, -1 becomes 0 and 12 becomes 10. A NaN fails both comparisons and
    // ends up as the maximum.
    Variable_t& v = variables[index];
    *v.target = *v.target <= v.min ? v.min : (*v.target < v.max ? *v.target : v.max);
}

void Debug_VarMixer::SetFileName(const char* name)
{
    fileName = name;
    Load();
}

bool Debug_VarMixer::Save()
{
    if (fileName.Length() == 0 || !SafeMixerName(fileName.c_str()))
        return false;
    // The second buffer is larger so that the suffix fits even the longest path: 511 characters
    // plus ".tmp" and the terminator make 516.
    char path[512], temporary[520];
    snprintf(path, sizeof(path), "%s%s.raw", GetDataRoot(), fileName.c_str());
    snprintf(temporary, sizeof(temporary), "%s.tmp", path);
    FileDisk* file = FileDisk::OpenWrite(temporary);
    if (!file)
        return false;
    bool ok = true;
    for (const Variable_t& v : variables)
    {
        char line[256];
        // A variable "gain" at 0.5 gives "gain=0.500000;". The return value is the length wanted,
        // not the length stored, so it is capped at the 255 characters the buffer can hold.
        const int n = snprintf(line, sizeof(line), "%s=%f;\n", v.name.c_str(), v.target ? *v.target : 0.0f);
        const int bytes = n < static_cast<int>(sizeof(line)) ? n : static_cast<int>(sizeof(line)) - 1;
        ok = ok && file->Write(line, bytes) == bytes;
    }
    // Closed on success and failure alike, and before the rename. After a failed write the rename
    // is skipped, so the earlier .raw file keeps its content.
    file->Close();
    delete file;
    // Written beside the old file and renamed over it: a failed write never leaves half a file.
    return ok && RenameFile(temporary, path);
}

bool Debug_VarMixer::Load()
{
    if (fileName.Length() == 0 || !SafeMixerName(fileName.c_str()))
        return false;
    char name[512];
    snprintf(name, sizeof(name), "%s.raw", fileName.c_str());
    File* file = FileSystem::Open(name);
    if (!file)
        return false;
    const int size = file->GetSize();
    // An empty file or one above 1 MiB gets no buffer, which makes Load return false. The text has
    // no terminator, so ApplyText works from the byte count.
    char* text = size > 0 && size <= kMaxFileBytes ? static_cast<char*>(malloc(static_cast<size_t>(size))) : nullptr;
    const int got = text ? file->Read(text, size) : 0;
    file->Close();
    delete file;
    if (text && got > 0)
        ApplyText(text, got);
    free(text);
    return text != nullptr;
}

void Debug_VarMixer::ApplyText(const char* text, int length)
{
    if (!text || length <= 0)
        return;
    int start = 0;
    // Running one step past the last byte closes a final piece that has no separator. "a=1;\nb=2"
    // yields "a=1", an empty piece that is skipped for lack of '=', and "b=2".
    for (int i = 0; i <= length; ++i)
    {
        if (i < length && text[i] != ';' && text[i] != '\n' && text[i] != '\r')
            continue;
        const char* piece = text + start;
        const int n = i - start;
        start = i + 1;
        const char* eq = static_cast<const char*>(memchr(piece, '=', static_cast<size_t>(n)));
        if (!eq || memchr(eq + 1, '=', static_cast<size_t>(piece + n - eq - 1)))
            continue; // not exactly two parts
        const int keyLength = static_cast<int>(eq - piece);
        char value[64];
        const int valueLength = static_cast<int>(piece + n - eq - 1);
        // atof needs a terminated string, so the value is copied out, cut to 63 characters to
        // leave room for the zero.
        const int kept = valueLength < 63 ? valueLength : 63;
        memcpy(value, eq + 1, static_cast<size_t>(kept));
        value[kept] = 0;
        for (Variable_t& v : variables)
            if (v.target && v.name.Length() == keyLength && strncmp(v.name.c_str(), piece, static_cast<size_t>(keyLength)) == 0)
            {
                *v.target = static_cast<float>(atof(value));
                // When several variables share a name, the first one with a target takes the
                // value.
                break;
            }
    }
}

void Debug_VarMixer::Update()
{
    for (Variable_t& v : variables)
        v.changed = 0;
    anyChanged = 0;
}

int Debug_VarMixer::ColumnWidth() const
{
    // Whole pixels, rounded down: 100 pixels for 3 variables give 33 each and leave one spare at
    // the right. Callers test for 0, which also results when there are more variables than pixels.
    return variables.IsEmpty() ? 0 : width / variables.Length();
}

bool Debug_VarMixer::OnPointerDown(int px, int py)
{
    if (px < x || px > x + width || py < y || py > y + height)
        return false;
    const int W = ColumnWidth();
    int column = -1;
    // A press in the top or bottom margin picks no column, so it ends any drag and returns false.
    if (W > 0 && py - y >= kEdge && py - y <= height - kEdge)
        column = (px - x) / W;
    if (column >= variables.Length())
        column = -1; // the right edge belongs to no column
    activeIndex = column;
    dragging = column >= 0;
    if (dragging)
        alphaTarget = 1.0f;
    return dragging;
}

bool Debug_VarMixer::OnPointerMove(int px, int py)
{
    const int W = ColumnWidth();
    if (!dragging || W <= 0)
        return false;
    // The column is worked out afresh on each move, so one drag can sweep across several sliders.
    // The px < x test is needed because integer division rounds towards zero: -5 / 33 would count
    // as column 0.
    const int c = (px - x) / W;
    if (px < x || c < 0)
        return false;
    // Only a real column is marked: a drag past the last one changes nothing.
    if (c < variables.Length() && variables[c].target)
    {
        Variable_t& v = variables[c];
        v.changed = 1;
        anyChanged = 1;
        // For a height of 248 the range is 200 pixels, so a pointer 124 below the top gives t =
        // (124 - 24) / 200 = 0.5, the middle of min to max. Beyond either end t is held at 0 or 1.
        const int range = height - 2 * kTrackPad;
        float t = range > 0 ? static_cast<float>(py - y - kTrackPad) / static_cast<float>(range) : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        *v.target = v.min + (v.max - v.min) * t;
    }
    return true;
}

bool Debug_VarMixer::OnPointerUp(int, int)
{
    // Remembered before the reset, so that the file is written just for a press that had picked a
    // column.
    const bool wasActive = activeIndex >= 0;
    activeIndex = -1;
    dragging = 0;
    alphaTarget = 0.2f;
    if (wasActive)
        Save();
    return wasActive;
}

void Debug_VarMixer::Draw()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (variables.IsEmpty() || !lib)
        return;
    const uint8_t yellowGreen[4] = {173, 255, 47, 255};
    CFont* font = BeginDebugPanelText(kEdge, yellowGreen);
    if (!font)
        return;
    // The fade advances once per Draw by a fixed step, so its speed follows the drawing rate.
    const float r = kStep * (alpha > alphaTarget ? kFadeOut : kFadeIn);
    alpha += (alphaTarget - alpha) * r;
    lib->SetColorMulAll(alpha);
    const int W = ColumnWidth();
    for (int i = 0; i < variables.Length(); ++i)
    {
        const Variable_t& v = variables[i];
        const int left = x + i * W, cx = left + W / 2;
        if (i == activeIndex)
            lib->FillRect(left, y, W, height, uint8_t(255 * kDim), uint8_t(222 * kDim), uint8_t(173 * kDim), 40, false);
        lib->FillRect(cx - kKnob / 2, y + kEdge, kKnob, height - 2 * kEdge, uint8_t(v.color.r * kDim),
                      uint8_t(v.color.g * kDim), uint8_t(v.color.b * kDim), 40, false);
        const float value = v.target ? *v.target : 0.0f;
        const float span = v.max - v.min;
        // An empty range would divide by zero, so its knob rests at the top. Otherwise the minimum
        // is at the top and values grow downwards, matching OnPointerMove.
        const float knobY = span != 0.0f ? (value - v.min) * (height - 2 * kKnob) / span : 0.0f;
        lib->FillRect(cx - kKnob / 2, y + kEdge + knobY, kKnob, kKnob, v.color.r, v.color.g, v.color.b, v.color.a,
                      false);
        font->DrawFormatted(cx, y, TEXT_CENTER_X, "%s", v.name.c_str());
        font->DrawFormatted(cx, y + height - kEdge, TEXT_CENTER_X, "%.3f", value);
    }
    // Undoes the text attributes and the panel's fade, so that later 2D drawing is not tinted by
    // them.
    font->PopAttributes();
    lib->SetColorMulAll(1.0f);
}
