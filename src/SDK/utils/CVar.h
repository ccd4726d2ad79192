#pragma once
// Console variables: named int, float or function values that the developer console shows, sets and calls
// by name. Value variables persist between runs in "cvar.ini" in the user folder.
//
// Any number of CVar objects may carry one name (members, locals, temporaries): the first registering
// construction of a name puts a heap copy into the process-wide name trie, and every object of that name
// then reads and writes the copy's storage, so the first registration decides the default and a value
// loaded from "cvar.ini" wins over defaults of objects constructed later. Registered copies live until the
// process ends, when the trie's exit handler deletes them (CVarTrie::Reset does so for tests). Main thread only.
#include <string>
#include <vector>

enum CVarKind
{
    CVAR_KIND_VALUE = 1,    // int value: shown, assignable, saved
    CVAR_KIND_FLOAT = 2,    // float value: shown, assignable, saved
    CVAR_KIND_FUNCTION = 4, // console command: called with arguments, never saved
};

// Receives the argument words; returns "" on success, else the error or usage text the console prints.
using CVarFuncCallback = const char* (*)(std::vector<std::string>* args);

class CVar
{
public:
    virtual ~CVar() = default;
    // Parses text into the value; false when the variable does not take text (functions).
    virtual bool SetFromString(const char* text) = 0;
    virtual std::string ToString() const = 0;

    const std::string& GetName() const { return m_name; }
    int GetKind() const { return m_kind; }
    bool SharesValue() const { return m_sharesValue; }
    bool IsValueKind() const { return m_kind == CVAR_KIND_VALUE || m_kind == CVAR_KIND_FLOAT; }

protected:
    CVar() = default;
    CVar(const std::string& name, int kind) : m_name(name), m_kind(kind) {}

    // Registration, run by the registering constructors once the object is built with its own storage:
    // afterwards value points at the registered copy's storage. A name that is empty or holds blanks
    // (it could not be typed or saved) is not registered, and neither is a name already registered with
    // another value type: such an object keeps its own storage.
    template <typename T, typename V> static void Bind(T* self, V*& value, V defaultValue);

    std::string m_name;
    int m_kind = CVAR_KIND_VALUE;
    bool m_sharesValue = false; // false: the object owns its storage
};

class CVarInt : public CVar
{
    friend class CVar;

public:
    CVarInt();
    CVarInt(const CVarInt& other);
    CVarInt(const char* name, int defaultValue, int kind = CVAR_KIND_VALUE);
    ~CVarInt() override;
    CVarInt& operator=(const CVarInt&) = delete;

    bool SetFromString(const char* text) override; // atoi: text that is no number stores 0
    std::string ToString() const override;         // "%d"
    int Get() const { return *m_value; }
    void Set(int value) { *m_value = value; }
    operator int() const { return *m_value; }

private:
    int* m_value;
};

class CVarFloat : public CVar
{
    friend class CVar;

public:
    CVarFloat();
    CVarFloat(const CVarFloat& other);
    CVarFloat(const char* name, float defaultValue, int kind = CVAR_KIND_FLOAT);
    ~CVarFloat() override;
    CVarFloat& operator=(const CVarFloat&) = delete;

    bool SetFromString(const char* text) override; // atof
    std::string ToString() const override;         // "%.03f"
    float Get() const { return *m_value; }
    void Set(float value) { *m_value = value; }
    operator float() const { return *m_value; }

private:
    float* m_value;
};

class CVarFunc : public CVar
{
    friend class CVar;

public:
    CVarFunc();
    CVarFunc(const CVarFunc& other);
    CVarFunc(const char* name, CVarFuncCallback callback, int kind = CVAR_KIND_FUNCTION);
    ~CVarFunc() override;
    CVarFunc& operator=(const CVarFunc&) = delete;

    bool SetFromString(const char* text) override; // refused
    std::string ToString() const override;         // ""
    CVarFuncCallback GetCallback() const { return *m_value; }
    // The callback's text; "" when there is none.
    const char* Call(std::vector<std::string>* args) const;

private:
    CVarFuncCallback* m_value;
};

// The value as text for value kinds, "" otherwise.
std::string CVarValueText(const CVar* var);
// SetFromString for value kinds; false (without calling it) otherwise.
bool CVarAssignText(CVar* var, const char* text);

// Reads and writes "cvar.ini" in the given folder (ending with '/'), one "<kind> <name> <value>" line per
// variable. A missing file reads nothing. Damaged lines (not three words, a kind that is no number, a word
// longer than 255 characters) are logged and skipped, the good ones still read, and the damaged file is kept
// aside as "cvar.ini.bad" (older copies numbered) before a save replaces it; so is a file that cannot be
// read at all (a link, a folder, no permission, over 1 MiB). Saving goes through the private-file writer; a file
// that cannot be written is skipped. Loading returns false when the file did not read whole.
bool LoadCVarFileFrom(const char* folder);
void SaveCVarFileTo(const char* folder);
// The same in the user folder (FileSystem::GetUserFolder).
bool LoadCVarFile();
void SaveCVarFile();
