#pragma once
// CmdLine: the table of command-line parameters. Start-up declares the parameters (name, help text, optional
// example argument, flags), parses the command line once and then asks by name. Names compare exactly
// (case-sensitive); words are separated by spaces only. Messages go to the log. Main thread only.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class CmdLine
{
public:
    enum Flags : int32_t
    {
        TAKES_VALUE = 1 << 0,      // the next word is the parameter's value
        EXAMPLE_GROUP_0 = 1 << 10, // bits 10..13: member of example line 0..3 of the help
        EXAMPLE_GROUP_1 = 1 << 11,
        EXAMPLE_GROUP_2 = 1 << 12,
        EXAMPLE_GROUP_3 = 1 << 13,
    };
    static constexpr int kMaxArguments = 8192;

    // One parameter. The texts are not owned (string literals); the value is owned by the table.
    struct TParam
    {
        const char* name = nullptr;
        const char* help = nullptr;
        const char* exampleArgument = nullptr;
        int32_t flags = 0;
        bool given = false;
        char* value = nullptr;
    };

    // The table with its "help" entry.
    CmdLine();
    ~CmdLine();
    CmdLine(const CmdLine&) = delete;
    CmdLine& operator=(const CmdLine&) = delete;

    // Appends an entry (its value, if any, is not taken over).
    void Add(const TParam& param);
    void Add(const char* name, const char* help, int32_t flags, const char* exampleArgument = nullptr);

    // Parses the words of the command line (without the program name). Stops with false at the first word
    // that names no parameter or at a parameter missing its value; entries set before keep their state.
    bool Parse(const char* commandLine);

    // The entry with exactly this name, or null.
    TParam* Find(const char* name);
    const TParam* Find(const char* name) const;
    // Whether the parameter occurred; false when no entry has that name.
    bool IsSet(const char* name) const;
    // The value of "+connect", or null when there is no such entry (or no value).
    const char* GetConnectAddress() const;

    // Writes the parameter table and the example line to the log.
    void PrintHelp(const char* executableName) const;

    int Count() const { return m_params.Length(); }
    const TParam& Get(int i) const { return m_params[i]; }

private:
    Array<TParam> m_params;
};
