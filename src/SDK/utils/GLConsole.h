#pragma once
// GLConsole: the developer console. Holds coloured text lines (output and the command history, newest
// first, at most 100), a one-line editor with history and Tab completion, and an interpreter that queries,
// assigns and calls console variables by name:
//   name            shows the variable ("name: value"), or calls it when it is a function
//   name = value    assigns (the first word on each side of '=')
//   name args...    calls the function with the words after the first space
// Errors are added as lines in the error colour; a function's non-empty result is shown as its error.
// One instance at a time (Singleton); the start-up road creates it each window pass and deletes it at the
// end of the pass. Construction reads "cvar.ini", destruction writes it. Main thread only.
#include "SDK/DataStructures/Singleton.h"
#include "SDK/utils/CVar.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The console's "weather" command (kept here with the engine's other commands; the game lists it in its
// command table too): "weather clear|rain|snow #".
const char* WeatherConsoleCommand(std::vector<std::string>* args);

enum ConsoleLineFlags
{
    CONSOLE_LINE_NORMAL = 1,    // output of Printf
    CONSOLE_LINE_COMMAND = 2,   // a history entry
    CONSOLE_LINE_HIDDEN = 4,    // never drawn
    CONSOLE_LINE_HIGHLIGHT = 8, // drawn in the highlight colour (function suggestions)
    CONSOLE_LINE_ERROR = 16,    // drawn in the error colour
};

// One drawn row: part [from, from + count) of line `line` (0 = newest), its bottom edge at y (before
// the scroll offset is added).
struct ConsoleRow
{
    int line;
    int from;
    int count;
    int y;
};

struct ConsoleLine
{
    std::string text;
    int flags = CONSOLE_LINE_NORMAL;
};

// A stopwatch on the game clock (GetTimeSeconds), in seconds.
class ConsoleTimer
{
public:
    void Reset();
    double GetElapsed();
    double GetTotal();
    void Pause();
    void Resume();
    // phase = fractional part of (phase + elapsed / period) * scale.
    void AdvancePhase(double periodMs, double scale);
    double GetPhase() const { return m_phase; }
    bool IsPaused() const { return m_paused; }

private:
    static double Now();
    void StartFromFirstReading();
    int m_state = 1; // 1 until the first reset
    double m_start = 0.0;
    double m_firstStart = 0.0;
    double m_pauseStart = 0.0;
    bool m_paused = false;
    double m_phase = 0.0;
};

struct ConsoleColor
{
    uint8_t r, g, b; // 0 or 1 per channel, multiplied by 255 when drawn
};

class GLConsole : public Singleton<GLConsole>
{
public:
    static constexpr int kMaxLines = 100;
    static constexpr int kPrintfBufferSize = 1024;

    // The first three arguments are not used; overlayFraction sets the default of "console.overlay".
    GLConsole(void* unused1 = nullptr, void* unused2 = nullptr, void* unused3 = nullptr, float overlayFraction = 0.8f);
    ~GLConsole() override;

    // Formats (at most 1023 characters) and adds a normal line; nothing for a null format.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AddLine(const std::string& text, int flags);

    void Open();
    void Close();
    void Toggle();
    void ClearLines() { m_lines.clear(); }

    // Edits the command line: Enter marks it for execution, Tab completes, Backspace deletes; other
    // printable characters are appended (upper case lowered).
    void OnChar(int c);
    // Types "help" and Enter.
    void TypeHelp();
    void RequestExecute() { m_executePending = true; }
    // Runs a marked line, then empties the editor.
    void ProcessInput();

    void HistoryUp();
    void HistoryDown();
    // The n-th newest history entry; the current line for n <= 0 or past the oldest.
    std::string GetHistoryEntry(int n) const;

    void Complete();
    void Execute();
    void CallFunction(CVar* var);
    // Drops leading spaces and cuts at the first remaining space.
    static std::string TrimWord(const std::string& text);

    void ScrollUp(int pixels);
    void ScrollDown(int pixels);

    // Drawing (GLConsoleDraw.cpp): a translucent band over the top of the screen that slides down in
    // 0.2 s when opened, the prompt at its bottom and the lines above it, newest lowest, wrapped to the
    // screen width, through the 2D layer and font 0. Nothing while hidden or without the 2D layer.
    void Render();
    // The prompt and the lines, inside 2D mode.
    void DrawText();
    // On for the first two thirds of every 4/3-second period.
    bool IsCursorOn();
    // overlay / 100 x half the screen height, growing over the slide.
    float GetHeight();
    void SetLineHeight(int pixels) { m_lineHeight = pixels; }
    // The rows DrawText draws for a band of height h (whole pixels), at most maxRows of them: long lines
    // wrap at 1.65 x width / line height characters, last part lowest, each extra row using a row of the
    // budget; hidden lines take none. No rows for a line height of 0 or above 1.65 x the width.
    void LayoutRows(int h, int maxRows, std::vector<ConsoleRow>* rows) const;

    // State for the host and the drawing code.
    const std::deque<ConsoleLine>& GetLines() const { return m_lines; }
    const std::string& GetCommandLine() const { return m_commandLine; }
    void SetCommandLine(const std::string& line) { m_commandLine = line; }
    bool IsExecutePending() const { return m_executePending; }
    bool IsVisible() const { return m_visible; }
    bool IsSliding() const { return m_sliding; }
    int GetScrollOffset() const { return m_scroll; }
    int GetHistoryPosition() const { return m_historyPosition; }
    int GetOverlay() const { return m_overlay.Get(); }
    int GetLineHeight() const { return m_lineHeight; }
    // The screen size in pixels kept by the screen metrics (null until they are known).
    void SetScreenSizeSource(const int* width, const int* height)
    {
        m_screenWidth = width;
        m_screenHeight = height;
    }

    ConsoleColor normalColor{1, 1, 0};
    ConsoleColor promptColor{1, 1, 1};
    ConsoleColor highlightColor{0, 1, 0};
    ConsoleColor errorColor{1, 0, 0};

private:
    void RegisterEngineCommands();

    bool m_executePending = false;
    CVarInt m_overlay;
    bool m_visible = false;
    bool m_sliding = true;
    ConsoleTimer m_slideTimer;
    ConsoleTimer m_blinkTimer;
    const int* m_screenWidth = nullptr;
    const int* m_screenHeight = nullptr;
    int m_lineHeight = 22;
    int m_scroll = 0;
    std::string m_savedLine;
    int m_historyPosition = 0;
    std::string m_commandLine;
    std::deque<ConsoleLine> m_lines;
};
