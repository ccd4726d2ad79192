/*
 * Holds the declared command-line parameters and fills them in from one string. Add builds the
 * table, then Parse cuts a private copy of the string into words, looks each one up with Find and
 * marks the entry, duplicating its value where it takes one. The queries and PrintHelp read that
 * same table. Parameters have to be added before Parse, since an unknown word ends it.
 */
#include "SDK/utils/CmdLine.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <cstring>

CmdLine::CmdLine()
{
    Add("help", "Show this help screen", 0);
}

CmdLine::~CmdLine()
{
    // TParam copies share the value pointer, so the table frees it here instead of the entry doing
    // so itself.
    for (TParam& p : m_params)
    {
        delete[] p.value;
        p.value = nullptr;
    }
}

void CmdLine::Add(const TParam& param)
{
    TParam entry = param;
    entry.value = nullptr; // the table owns only the values it copies while parsing
    m_params.Add(entry);
}

void CmdLine::Add(const char* name, const char* help, int32_t flags, const char* exampleArgument)
{
    TParam entry;
    entry.name = name;
    entry.help = help;
    entry.exampleArgument = exampleArgument;
    entry.flags = flags;
    m_params.Add(entry);
}

bool CmdLine::Parse(const char* commandLine)
{
    if (!commandLine)
        return true;
    // A private copy cut into words in place; argument 0 stands for the program name.
    Array<char> copy;
    int length = static_cast<int>(strlen(commandLine));
    copy.SetCapacity(length + 1);
    memcpy(copy.items, commandLine, static_cast<size_t>(length) + 1);
    Array<const char*> args;
    args.Add("");
    char* p = copy.items;
    // The limit counts the empty argument 0, so at most 8191 words are taken and the rest is
    // ignored. The check after skipping spaces keeps trailing blanks from adding an empty word.
    while (*p && args.Length() < kMaxArguments)
    {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        args.Add(p);
        while (*p && *p != ' ')
            ++p;
        // Ends the word in place. The arguments point into the copy, which dies when Parse
        // returns, and that is why values are duplicated below.
        if (*p)
            *p++ = 0;
    }

    for (int i = 1; i < args.Length(); ++i)
    {
        TParam* param = Find(args[i]);
        if (!param)
        {
            DebugLog("\nERROR: unknown param %s\n", args[i]);
            return false;
        }
        if (param->given)
            DebugLog("\nWARNING: param %s already set\n", param->name);
        // Set before the value is checked, so a parameter whose value is missing still counts as
        // given when Parse returns false.
        param->given = true;
        if (param->flags & TAKES_VALUE)
        {
            if (i + 1 >= args.Length())
            {
                DebugLog("\nERROR: expecting param for %s\n", param->name);
                return false;
            }
            // On a repeated parameter the last value wins. StrDup has to allocate with new[] to
            // match this delete.
            delete[] param->value;
            // Advancing i consumes the value, so it is not looked up as a parameter even if it
            // equals a declared name.
            param->value = StrDup(args[++i]);
        }
    }
    return true;
}

CmdLine::TParam* CmdLine::Find(const char* name)
{
    if (!name)
        return nullptr;
    for (TParam& p : m_params)
        if (p.name && strcmp(p.name, name) == 0)
            return &p;
    return nullptr;
}

const CmdLine::TParam* CmdLine::Find(const char* name) const
{
    return const_cast<CmdLine*>(this)->Find(name);
}

bool CmdLine::IsSet(const char* name) const
{
    const TParam* p = Find(name);
    return p && p->given;
}

const char* CmdLine::GetConnectAddress() const
{
    const TParam* p = Find("+connect");
    return p ? p->value : nullptr;
}

void CmdLine::PrintHelp(const char* executableName) const
{
    int width = 0;
    for (const TParam& p : m_params)
    {
        int n = p.name ? static_cast<int>(strlen(p.name)) : 0;
        if (n > width)
            width = n;
    }
    for (const TParam& p : m_params)
    {
        const char* name = p.name ? p.name : "";
        // Aligns the help texts one space past the longest name: with a longest name of 8, "help"
        // gets 8 - 4 + 1 = 5 spaces. The cap of 20 gives up the alignment for names much shorter
        // than the longest.
        int filler = width - static_cast<int>(strlen(name)) + 1;
        if (filler > 20)
            filler = 20;
        DebugLog("\n%s%*s%s", name, filler, "", p.help ? p.help : "");
    }

    // Only the last example line that has members is shown.
    char example[2048] = "";
    for (int group = 0; group < 4; ++group)
    {
        // Shifting walks the consecutive group flags: group 2 tests 1 << 12.
        int32_t bit = EXAMPLE_GROUP_0 << group;
        bool any = false;
        for (const TParam& p : m_params)
            any = any || (p.flags & bit);
        if (!any)
            continue;
        int used = snprintf(example, sizeof(example), "Example: %s", executableName ? executableName : "");
        for (const TParam& p : m_params)
        {
            // snprintf returns the length it wanted to write, so used can exceed the buffer after
            // a truncation. Stopping here keeps the subtraction for room from wrapping round.
            if (!(p.flags & bit) || used >= static_cast<int>(sizeof(example)))
                continue;
            size_t room = sizeof(example) - static_cast<size_t>(used);
            if (p.exampleArgument)
                used += snprintf(example + used, room, " %s %s", p.name, p.exampleArgument);
            else
                used += snprintf(example + used, room, " %s", p.name);
        }
    }
    DebugLog("\n\n%s\n\n", example);
}
