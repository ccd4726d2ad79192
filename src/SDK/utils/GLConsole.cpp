/*
 * Runs text commands against the console variables and keeps the scrolling line list, the editor
 * and the timers behind them. OnChar edits the command line and only marks it on Enter; a later
 * ProcessInput calls Execute, which shows, assigns or calls the named variable and reports through
 * AddLine. Output and history share one list with the newest line first, so recalling a command
 * means counting the lines flagged as commands. Command handlers return an empty string on success
 * and otherwise a message, which CallFunction adds as an error line.
 */
#include "SDK/utils/GLConsole.h"
#include "SDK/GameMap/Script/ConsoleTriggers.h"
#include "SDK/effect/particles/Gibs.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/utils/CVarTrie.h"
#include "SDK/utils/Clock.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const char* kConsoleBadCommand = "Syntax Error: invalid command/function ('help' for help)";
const char* kConsoleBadFunction = "Syntax Error: invalid function name ('help' for help)";
const char* kConsoleBadAssignment = "Syntax Error: invalid assignment ('help' for help)";

// "exit" and "quit": end the game through the quit overlay's flag, so the main loop ends normally and the
// console (and with it "cvar.ini") and the settings are saved by the regular teardown.
const char* ConsoleCmdExit(std::vector<std::string>* args)
{
    if (args && !args->empty())
        return "this takes no parameters!";
    QuitGameOverlay::OnConfirm(QuitGameOverlay::GetInstance());
    return "";
}

const char* ConsoleCmdTList(std::vector<std::string>* args)
{
    if (!args || args->size() != 1)
        return "tlist <a,e,d>";
    // CallFunction splits at every single space, so doubled spaces yield empty words. Only the
    // first character of the word is used, and it must exist.
    if ((*args)[0].empty())
        return "Invalid parameter";
    return ConsoleListTriggers((*args)[0][0]);
}

// "gibs <kind> <model>": a wreck of that kind (0 plain, 1 plane in the air, 2 plane on the ground, 3 vehicle,
// 4 ship) launched before the camera.
const char* ConsoleCmdGibs(std::vector<std::string>* args)
{
    // The empty check matters because strtol would read an empty word as kind 0.
    if (!args || args->size() != 2 || (*args)[0].empty())
        return "gibs <kind> <model>";
    char* end = nullptr;
    const long kind = std::strtol((*args)[0].c_str(), &end, 10);
    // A leftover character after the number, as in "2x", rejects the word as a whole.
    if (!end || *end || kind < 0 || kind > 4)
        return "Invalid parameter";
    return ConsoleLaunchGibs(static_cast<int>(kind), (*args)[1].c_str());
}

const char* ConsoleCmdTStat(std::vector<std::string>* args)
{
    if (!args || args->empty() || args->size() > 2)
        return "tstat <name> [e,d,r]";
    // 0 stands for no operation given; otherwise only the first letter of the second word is
    // passed on.
    char operation = 0;
    if (args->size() == 2)
    {
        if ((*args)[1].empty())
            return "Invalid parameter";
        operation = (*args)[1][0];
    }
    return ConsoleTriggerStatus((*args)[0].c_str(), operation);
}

}

// "weather clear|rain|snow #": the density (0..1) may be left out (clear 0, otherwise 0.5).
const char* WeatherConsoleCommand(std::vector<std::string>* args)
{
    const char* usage = "weather clear|rain|snow #";
    if (!args || args->empty() || args->size() > 2)
        return usage;
    // A null density tells RunWeatherCommand that the number was left out.
    const char* density = args->size() == 2 ? (*args)[1].c_str() : nullptr;
    return RunWeatherCommand((*args)[0].c_str(), density) ? "" : usage;
}

// ---- ConsoleTimer ----

double ConsoleTimer::Now() { return static_cast<double>(GetTimeSeconds()); }

// A timer read before its first reset starts at that reading, so later totals have a base.
void ConsoleTimer::StartFromFirstReading()
{
    m_state = 0;
    m_start = m_firstStart = Now();
}

// Restarts the elapsed time and ends a pause. The base of GetTotal is set only by the first start,
// so later resets leave the total running.
void ConsoleTimer::Reset()
{
    double now = Now();
    if (m_paused)
    {
        m_start += now - m_pauseStart;
        m_paused = false;
    }
    m_start = now;
    if (m_state == 1)
    {
        m_state = 0;
        m_firstStart = now;
    }
}

double ConsoleTimer::GetElapsed()
{
    if (m_state == 1)
    {
        StartFromFirstReading();
        return 0.0;
    }
    // While paused the reading stays frozen at the moment of the pause.
    if (m_paused)
        return m_pauseStart - m_start;
    return Now() - m_start;
}

// Counts from the first start and, unlike GetElapsed, includes the time spent paused.
double ConsoleTimer::GetTotal()
{
    if (m_state == 1)
    {
        StartFromFirstReading();
        return 0.0;
    }
    return Now() - m_firstStart;
}

void ConsoleTimer::Pause()
{
    if (m_paused)
        return;
    m_paused = true;
    m_pauseStart = Now();
}

void ConsoleTimer::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    // Moving the start forward by the length of the pause hides it from GetElapsed: started at 10,
    // paused at 12 and resumed at 15, the start becomes 13 and the elapsed time continues from 2.
    m_start += Now() - m_pauseStart;
}

void ConsoleTimer::AdvancePhase(double periodMs, double scale)
{
    double period = periodMs / 1000.0;
    if (period == 0.0)
        return;
    // With phase 0.25, 1.5 s elapsed, a period of 1000 ms and scale 1, the value is 1.75 and the
    // new phase 0.75. A period of 0 has already returned, leaving the phase as it was.
    double value = (m_phase + GetElapsed() / period) * scale;
    double whole = 0.0;
    m_phase = std::modf(value, &whole);
}

// ---- GLConsole ----

GLConsole::GLConsole(void*, void*, void*, float overlayFraction)
    : m_overlay("console.overlay", static_cast<int>(overlayFraction * 100.0f), CVAR_KIND_VALUE)
{
    m_slideTimer.Reset();
    m_blinkTimer.Reset();
    // The line height stays 22 pixels until the drawing code measures font 0.
    LoadCVarFile();
    RegisterEngineCommands();
}

GLConsole::~GLConsole()
{
    // Members are destroyed only after this body, so the overlay variable still exists while the
    // file is written.
    SaveCVarFile();
    m_lines.clear();
}

void GLConsole::RegisterEngineCommands()
{
    // Temporaries: the registered copies stay in the name trie.
    CVarFunc("exit", &ConsoleCmdExit, CVAR_KIND_FUNCTION);
    CVarFunc("quit", &ConsoleCmdExit, CVAR_KIND_FUNCTION);
    CVarFunc("tlist", &ConsoleCmdTList, CVAR_KIND_FUNCTION);
    CVarFunc("tstat", &ConsoleCmdTStat, CVAR_KIND_FUNCTION);
    CVarFunc("gibs", &ConsoleCmdGibs, CVAR_KIND_FUNCTION);
    CVarFunc("weather", &WeatherConsoleCommand, CVAR_KIND_FUNCTION);
}

void GLConsole::Printf(const char* format, ...)
{
    if (!format)
        return;
    char buffer[kPrintfBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    AddLine(buffer, CONSOLE_LINE_NORMAL);
}

void GLConsole::AddLine(const std::string& text, int flags)
{
    // The limit counts every line, hidden history entries included, so long output also pushes old
    // commands out of the history.
    if (static_cast<int>(m_lines.size()) >= kMaxLines)
        m_lines.pop_back();
    m_lines.push_front(ConsoleLine{text, flags});
}

void GLConsole::Open()
{
    m_visible = true;
    m_sliding = true;
    // GetHeight derives the slide from this timer, so each opening has to restart it.
    m_slideTimer.Reset();
}

// Render draws nothing once m_visible is false, so the band disappears at once, whatever the slide
// state.
void GLConsole::Close()
{
    m_visible = false;
    m_sliding = true;
    m_slideTimer.Reset();
}

void GLConsole::Toggle()
{
    if (m_visible)
        Close();
    else
        Open();
}

void GLConsole::OnChar(int c)
{
    switch (c)
    {
    case 13:
        // Only marks the line; it stays in the editor until ProcessInput runs it.
        m_executePending = true;
        return;
    case 9:
        Complete();
        return;
    case 8:
        if (!m_commandLine.empty())
            m_commandLine.pop_back();
        return;
    default:
        break;
    }
    // Other control codes and values beyond a byte cannot be part of a command.
    if (c < 32 || c == 127 || c > 255)
        return;
    // Lowers ASCII letters only; bytes from 128 to 255 are kept as typed.
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    m_commandLine.push_back(static_cast<char>(c));
    // Typing leaves history browsing, so the next HistoryUp saves the edited line and starts again
    // at the newest entry.
    m_historyPosition = 0;
    m_scroll = 0;
}

void GLConsole::TypeHelp()
{
    for (int c : {int('h'), int('e'), int('l'), int('p'), 13})
        OnChar(c);
}

void GLConsole::ProcessInput()
{
    if (!m_executePending)
        return;
    // The line is cleared only after Execute, because CallFunction takes the arguments from
    // m_commandLine itself.
    Execute();
    m_commandLine.clear();
    m_historyPosition = 0;
    m_scroll = 0;
    m_executePending = false;
}

std::string GLConsole::GetHistoryEntry(int n) const
{
    if (n <= 0)
        return m_commandLine;
    int seen = 0;
    for (const ConsoleLine& line : m_lines)
    {
        // Only command lines are counted: with newest first "error", "a" (command), "text", "b"
        // (command), n = 2 gives "b".
        if ((line.flags & CONSOLE_LINE_COMMAND) && ++seen == n)
            return line.text;
    }
    return m_commandLine;
}

void GLConsole::HistoryUp()
{
    // The unfinished line is saved only when browsing begins, so that HistoryDown can bring it
    // back at position 0. Past the oldest entry GetHistoryEntry returns the current line, so the
    // text stays.
    if (m_historyPosition <= 0)
        m_savedLine = m_commandLine;
    if (m_historyPosition < 0x7FFFFFFF)
        ++m_historyPosition;
    m_commandLine = GetHistoryEntry(m_historyPosition);
}

void GLConsole::HistoryDown()
{
    if (m_historyPosition <= 0)
        return;
    --m_historyPosition;
    m_commandLine = m_historyPosition == 0 ? m_savedLine : GetHistoryEntry(m_historyPosition);
}

std::string GLConsole::TrimWord(const std::string& text)
{
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find(' ', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Tries three readings in order: the whole line as a name, then an assignment if it holds a '=',
// otherwise a function name followed by words. A '=' anywhere therefore turns the line into an
// assignment, even when it begins with a function's name.
void GLConsole::Execute()
{
    const std::string line = m_commandLine;
    // Added before the lookup, so that failed commands can be recalled too. The hidden flag keeps
    // the entry out of the drawn rows.
    AddLine(line, CONSOLE_LINE_COMMAND | CONSOLE_LINE_HIDDEN);

    if (CVar* var = CVarTrie::FindVar(line))
    {
        if (var->GetKind() == CVAR_KIND_FUNCTION)
            CallFunction(var);
        else
            AddLine(line + ": " + CVarValueText(var), CONSOLE_LINE_NORMAL);
        return;
    }

    size_t equals = line.find('=');
    if (equals == std::string::npos)
    {
        // Without a space the whole line was the name, and that lookup has already failed. "exit "
        // with a trailing space gets past this point and calls "exit" with no words.
        size_t space = line.find(' ');
        if (space == std::string::npos)
        {
            AddLine(kConsoleBadCommand, CONSOLE_LINE_ERROR);
            return;
        }
        CVar* var = CVarTrie::FindVar(line.substr(0, space));
        if (var && var->GetKind() == CVAR_KIND_FUNCTION)
            CallFunction(var);
        else
            AddLine(kConsoleBadFunction, CONSOLE_LINE_ERROR);
        return;
    }

    // For "console.blend = 50 x" the name is "console.blend" and the value "50"; the rest is
    // dropped.
    std::string name = TrimWord(line.substr(0, equals));
    std::string value = TrimWord(line.substr(equals + 1));
    CVar* var = CVarTrie::FindVar(name);
    // The text shown is read back from the variable after the assignment, not copied from the
    // input.
    if (var && CVarAssignText(var, value.c_str()))
        AddLine(name + ": " + CVarValueText(var), CONSOLE_LINE_NORMAL);
    else
        AddLine(kConsoleBadAssignment, CONSOLE_LINE_ERROR);
}

void GLConsole::CallFunction(CVar* var)
{
    auto* function = dynamic_cast<CVarFunc*>(var);
    if (!function)
    {
        AddLine(kConsoleBadFunction, CONSOLE_LINE_ERROR);
        return;
    }
    std::vector<std::string> words;
    size_t space = m_commandLine.find(' ');
    std::string rest = space == std::string::npos ? std::string() : m_commandLine.substr(space + 1);
    // Cuts at each single space: "2 tank" gives "2" and "tank", while two spaces in a row give an
    // empty word between them. A single trailing space adds nothing.
    for (size_t q = rest.find(' '); q != std::string::npos; q = rest.find(' '))
    {
        words.push_back(rest.substr(0, q));
        rest = rest.substr(q + 1);
    }
    if (!rest.empty())
        words.push_back(rest);
    // The words live only for this call, so a handler must copy what it wants to keep.
    const char* result = function->Call(&words);
    if (result && *result)
        AddLine("Function '" + function->GetName() + "' Error: " + result, CONSOLE_LINE_ERROR);
}

// Completes a single match to its full name. With several matches it lists them and extends the
// line as far as all of them agree.
void GLConsole::Complete()
{
    CVarTrieNode* node = CVarTrie::FindNode(m_commandLine);
    if (!node || node->kind == CVAR_NODE_LEAF || node->children.empty())
        return;
    std::vector<CVarTrieNode*> leaves = CVarTrie::CollectLeaves(node);
    if (leaves.empty())
        return;
    if (leaves.size() == 1)
    {
        m_commandLine = leaves[0]->name;
        return;
    }
    std::string vars, funcs;
    for (CVarTrieNode* leaf : leaves)
    {
        // Functions are gathered apart from variables because they are shown in the highlight
        // colour.
        bool isFunction = leaf->var && leaf->var->GetKind() == CVAR_KIND_FUNCTION;
        (isFunction ? funcs : vars) += leaf->name + " ";
    }
    if (!vars.empty())
    {
        AddLine("Suggestions: " + vars, CONSOLE_LINE_NORMAL);
        if (!funcs.empty())
            AddLine(funcs, CONSOLE_LINE_HIGHLIGHT);
    }
    else
    {
        AddLine("Suggestions: " + funcs, CONSOLE_LINE_HIGHLIGHT);
    }
    // Each node with a single child adds one shared character, and the walk stops where the names
    // part. If "con" led only to "console.blend" and "console.max_lines", five steps would give k
    // = 8 and the line "console.". Any leaf can supply this common part.
    size_t k = m_commandLine.size();
    for (CVarTrieNode* at = node; at->children.size() == 1; at = at->children[0])
        ++k;
    m_commandLine = leaves[0]->name.substr(0, k);
}

void GLConsole::ScrollUp(int pixels)
{
    if (!m_visible)
        return;
    // A larger offset moves the rows down and gives LayoutRows a larger budget, so older lines
    // come in at the top. The offset is kept at 0 or above, even for a negative step.
    m_scroll += pixels;
    if (m_scroll < 0)
        m_scroll = 0;
}

void GLConsole::ScrollDown(int pixels)
{
    if (!m_visible)
        return;
    m_scroll -= pixels;
    if (m_scroll < 0)
        m_scroll = 0;
}
