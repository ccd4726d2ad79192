/*
 * Keeps named variables whose objects share one stored value per name, and moves those values to
 * and from a text file. A registering constructor builds its own storage, then Bind swaps it for
 * that of the copy held in the trie. From then on a write through one object is seen by the others
 * bound to that name. Loading uses the same path: each accepted line constructs a temporary
 * variable and assigns its text, so the value stays in the trie after the temporary is gone.
 * Saving walks the trie's leaves.
 */
#include "SDK/utils/CVar.h"

#include "SDK/utils/CVarTrie.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/PrivateFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Here value is a reference to self's own m_value, so reassigning it redirects the object. The
// default is stored first because the registered copy is cloned from self and takes it over.
template <typename T, typename V> void CVar::Bind(T* self, V*& value, V defaultValue)
{
    *value = defaultValue;
    const std::string& name = self->m_name;
    if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos)
        return;
    if (CVar* registered = CVarTrie::FindVar(name))
    {
        // An object of the same type drops its own storage, and its default with it, and adopts
        // the registered one. With another type the cast yields null and the object stays
        // independent.
        if (T* same = dynamic_cast<T*>(registered))
        {
            delete value;
            value = same->m_value;
            self->m_sharesValue = true;
        }
        return;
    }
    // The copy constructor allocates fresh storage and leaves m_sharesValue false, so the trie's
    // copy owns the value and self only borrows it. Cloning must come before the delete, as it
    // reads the old storage.
    T* copy = new T(*self);
    CVarTrie::Insert(name, copy);
    delete value;
    value = copy->m_value;
    self->m_sharesValue = true;
}

namespace
{
std::string CVarFormat(const char* format, double value)
{
    // The longest float in "%.03f" has a sign, 39 digits and 4 more characters, 44 in all, so 64
    // bytes hold it with the terminator.
    char buf[64];
    snprintf(buf, sizeof(buf), format, value);
    return buf;
}
}

// CVarInt ------------------------------------------------------------------------------------------------

CVarInt::CVarInt() : m_value(new int(0)) {}

// The new object owns a separate value even when the source shares its own; later writes to one do
// not reach the other.
CVarInt::CVarInt(const CVarInt& other) : CVar(other.m_name, other.m_kind), m_value(new int(*other.m_value)) {}

CVarInt::CVarInt(const char* name, int defaultValue, int kind) : CVar(name ? name : "", kind), m_value(new int(0))
{
    Bind(this, m_value, defaultValue);
}

CVarInt::~CVarInt()
{
    // Shared storage belongs to the registered copy, so freeing it here would leave the other
    // objects of that name with a dangling pointer.
    if (!m_sharesValue)
        delete m_value;
}

bool CVarInt::SetFromString(const char* text)
{
    *m_value = text ? atoi(text) : 0;
    return true;
}

std::string CVarInt::ToString() const { return std::to_string(*m_value); }

// CVarFloat ----------------------------------------------------------------------------------------------

CVarFloat::CVarFloat() : m_value(new float(0.0f)) {}

CVarFloat::CVarFloat(const CVarFloat& other) : CVar(other.m_name, other.m_kind), m_value(new float(*other.m_value)) {}

CVarFloat::CVarFloat(const char* name, float defaultValue, int kind)
    : CVar(name ? name : "", kind), m_value(new float(0.0f))
{
    Bind(this, m_value, defaultValue);
}

CVarFloat::~CVarFloat()
{
    if (!m_sharesValue)
        delete m_value;
}

bool CVarFloat::SetFromString(const char* text)
{
    *m_value = text ? static_cast<float>(atof(text)) : 0.0f;
    return true;
}

std::string CVarFloat::ToString() const { return CVarFormat("%.03f", *m_value); }

// CVarFunc -----------------------------------------------------------------------------------------------

CVarFunc::CVarFunc() : m_value(new CVarFuncCallback(nullptr)) {}

CVarFunc::CVarFunc(const CVarFunc& other)
    : CVar(other.m_name, other.m_kind), m_value(new CVarFuncCallback(*other.m_value))
{
}

CVarFunc::CVarFunc(const char* name, CVarFuncCallback callback, int kind)
    : CVar(name ? name : "", kind), m_value(new CVarFuncCallback(nullptr))
{
    Bind(this, m_value, callback);
}

CVarFunc::~CVarFunc()
{
    if (!m_sharesValue)
        delete m_value;
}

bool CVarFunc::SetFromString(const char*) { return false; }

std::string CVarFunc::ToString() const { return std::string(); }

// The result is not null: a missing callback and a callback that returns null both give "".
const char* CVarFunc::Call(std::vector<std::string>* args) const
{
    CVarFuncCallback fn = *m_value;
    if (!fn)
        return "";
    const char* result = fn(args);
    return result ? result : "";
}

// Helpers and the file -----------------------------------------------------------------------------------

std::string CVarValueText(const CVar* var)
{
    if (!var || !var->IsValueKind())
        return std::string();
    return var->ToString();
}

bool CVarAssignText(CVar* var, const char* text)
{
    if (!var || !var->IsValueKind())
        return false;
    return var->SetFromString(text);
}

namespace
{
constexpr size_t kCVarFileMaxBytes = 1 << 20; // far above any real file; a bigger one is damaged
constexpr size_t kCVarWordMax = 255;          // longest name or value a line may carry
constexpr int kCVarLoggedLines = 8;           // damaged lines logged one by one, the rest counted

// Splits one line into blank-separated words. False when a word is longer than kCVarWordMax: such a
// line is damaged as a whole, never cut into a shorter name.
bool CVarSplitLine(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    size_t at = 0;
    while (at < line.size())
    {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string::npos)
            break;
        size_t end = line.find_first_of(" \t\r", at);
        if (end == std::string::npos)
            end = line.size();
        // A word of 255 characters passes and one of 256 rejects the line. The caller must then
        // ignore words, which may already hold earlier ones.
        if (end - at > kCVarWordMax)
            return false;
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return true;
}

// "<kind> <name> <value>": null when the line is well formed, else why it is not.
const char* CVarApplyLine(const std::string& line)
{
    std::vector<std::string> words;
    if (!CVarSplitLine(line, words))
        return "a word is too long";
    // A blank line counts as well formed, so it does not mark the file as damaged.
    if (words.empty())
        return nullptr;
    if (words.size() != 3)
        return "not three words";
    char* end = nullptr;
    const long kind = strtol(words[0].c_str(), &end, 10);
    // The whole word must be consumed: "1x" stops at the x and is refused.
    if (*end != 0)
        return "the kind is no number";
    const char* name = words[1].c_str();
    // A hand-edited line may name a variable of another kind (a function): it must not write into that
    // variable's storage. Lines of other kinds are skipped as the writer never makes them.
    CVar* registered = CVarTrie::FindVar(name);
    if (kind == CVAR_KIND_VALUE)
    {
        if (registered && registered->GetKind() != CVAR_KIND_VALUE)
            return nullptr;
        // For "1 foo 7" with foo unknown, the constructor registers it with 0 and the assignment
        // stores 7 in the shared copy. A later CVarInt("foo", 3) then reads 7, not its default.
        CVarInt var(name, 0, CVAR_KIND_VALUE);
        var.SetFromString(words[2].c_str());
    }
    else if (kind == CVAR_KIND_FLOAT)
    {
        if (registered && registered->GetKind() != CVAR_KIND_FLOAT)
            return nullptr;
        CVarFloat var(name, 0.0f, CVAR_KIND_FLOAT);
        var.SetFromString(words[2].c_str());
    }
    return nullptr;
}
}

bool LoadCVarFileFrom(const char* folder)
{
    const std::string path = std::string(folder ? folder : "") + "cvar.ini";
    std::string text;
    const UserFileRead read = ReadUserFileOrSetAside(path.c_str(), kCVarFileMaxBytes, &text);
    // A missing file is a normal first run and reports success; other failed reads return false.
    if (read != UserFileRead::Read)
        return read == UserFileRead::Missing;
    int damaged = 0;
    size_t at = 0;
    for (int lineNumber = 1; at < text.size(); ++lineNumber)
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        // Steps past the newline. After a last line without one, at ends up beyond the size and
        // the loop stops.
        at = end + 1;
        // The zero byte is checked first because the line's words are parsed as C strings, which
        // would end there and could name a different, shorter variable.
        const char* fault = line.find('\0') != std::string::npos ? "it holds a zero byte" : CVarApplyLine(line);
        if (!fault)
            continue;
        // The count rises for each damaged line, even after logging stops at 8, so the reason text
        // below gives the full number.
        if (damaged++ < kCVarLoggedLines)
            DebugLog("\ncvar.ini line %d cannot be read (%s): skipped", lineNumber, fault);
    }
    if (damaged == 0)
        return true;
    // The exit save would replace the file: keep the damaged one for whoever wants to see what it held.
    const std::string reasonText = "has " + std::to_string(damaged) + " damaged line(s)";
    SetDamagedFileAside(path.c_str(), reasonText.c_str());
    return false;
}

void SaveCVarFileTo(const char* folder)
{
    const std::string path = std::string(folder ? folder : "") + "cvar.ini";
    std::string text;
    for (CVarTrieNode* leaf : CVarTrie::CollectLeaves(CVarTrie::GetRoot()))
    {
        const CVar* var = leaf->var;
        if (!var || var->GetKind() == CVAR_KIND_FUNCTION)
            continue;
        // Produces lines such as "1 foo 7". Bind refuses names with blanks, so a line splits back
        // into three words. Floats keep three decimals: 0.12345 is saved as 0.123.
        text += std::to_string(var->GetKind()) + " " + leaf->name + " " + CVarValueText(var) + "\n";
    }
    WritePrivateFile(path.c_str(), text.data(), text.size());
}

bool LoadCVarFile() { return LoadCVarFileFrom(FileSystem::GetUserFolder()); }

void SaveCVarFile() { SaveCVarFileTo(FileSystem::GetUserFolder()); }
