#pragma once
// Diagnostics shared by the whole program: the log and the assertion reporter.
// The sinks live in the platform layer (platforms/linux/Log.cpp, AssertReport.cpp); this header is all
// that engine and game code include. Nothing here throws or ends the process.

// Writes text to the log (stderr, and korvane.log in the user folder once that is known). A text that
// begins with a line break has it moved to its end, so log lines end with their newline.
void OutputDebugText(const char* text);

// Formats into a 2048-byte buffer, cut at its last byte, and writes it to the log.
// By convention each diagnostic line begins with a newline: DebugLog("\nREMOVING OBJECT %p", obj).
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// DebugLog for start-up notes of code that runs before main (static registration): the line waits for the
// log file and goes to it (and stderr) when it opens; a run that never opens it (help) leaves it out.
// Failures are not notes: they go through DebugLog.
void DebugLogDeferred(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Kinds of DebugPrint messages.
enum DebugPrintKind
{
    DEBUG_PRINT_INFO = 0,
    DEBUG_PRINT_WARNING = 1,
    DEBUG_PRINT_ERROR = 2,
};

// The engine's logger: formats the message (at most 4,099 characters), wraps it as "\n%s\n",
// "\nWARNING: %s\n" or "\nERROR: %s\n" by kind, cuts the result to 2,047 characters and writes it to the log.
// Any other kind writes nothing. Returns kind - 2.
int DebugPrint(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Shows "<text>\n\nFile: <file>\nLine: <line>" under the caption ("ASSERT FAILED" or "ERROR") with the
// buttons Break, Continue and Ignore. Returns true when the caller should break into the debugger.
// Ignore sets *onceFlag so the calling site never reports again in this run. When the run is headless
// (KORVANE_HEADLESS=1 or no display) no box is shown: the text is logged and the answer is Continue.
bool ReportAssert(const char* caption, const char* text, const char* file, int line, bool* onceFlag);

// Answers of the assertion box.
enum AssertAnswer
{
    ASSERT_ANSWER_NONE = 0,
    ASSERT_ANSWER_BREAK = 1,
    ASSERT_ANSWER_CONTINUE = 2,
    ASSERT_ANSWER_IGNORE = 3,
};

// Tests replace the box with a function of their own (nullptr restores the box).
using AssertAnswerFn = int (*)(const char* text, const char* caption);
void SetAssertAnswerOverride(AssertAnswerFn fn);
// Forgets every Ignore answer, so each site reports again (the test main calls it before each test).
void ResetAssertSites();

// True when no window or message box may be shown: KORVANE_HEADLESS=1, or no X display.
bool IsHeadlessRun();

// Traps into an attached debugger; does nothing when none is attached.
void DebugBreakHere();

// Reports a broken precondition once per site (unless ignored) and goes on: callers guard afterwards.
#define KV_ASSERT_MSG(expr, text)                                                                         \
    do                                                                                                    \
    {                                                                                                     \
        static bool kvAssertIgnore_ = false;                                                              \
        if (!(expr) && !kvAssertIgnore_)                                                                  \
        {                                                                                                 \
            if (ReportAssert("ASSERT FAILED", text, __FILE__, __LINE__, &kvAssertIgnore_))                \
                DebugBreakHere();                                                                         \
        }                                                                                                 \
    } while (0)

#define KV_ASSERT(expr) KV_ASSERT_MSG(expr, "Expression: " #expr)

// Same as KV_ASSERT_MSG under the caption "ERROR": used for misuse that the code survives (popping an empty
// queue, freeing a pool slot twice). Once per site unless ignored; callers guard afterwards.
#define KV_ERROR_MSG(expr, text)                                                                          \
    do                                                                                                    \
    {                                                                                                     \
        static bool kvErrorIgnore_ = false;                                                               \
        if (!(expr) && !kvErrorIgnore_)                                                                   \
        {                                                                                                 \
            if (ReportAssert("ERROR", text, __FILE__, __LINE__, &kvErrorIgnore_))                         \
                DebugBreakHere();                                                                         \
        }                                                                                                 \
    } while (0)
