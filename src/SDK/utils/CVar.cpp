#include "SDK/utils/CVar.h"

#include "SDK/utils/CVarTrie.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <string>

template <typename T, typename V> void CVar::Bind(T* self, V*& value, V defaultValue)
{
    *value = defaultValue;
    const std::string& name = self->m_name;
    if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos)
        return;
    if (CVar* registered = CVarTrie::FindVar(name))
    {
        if (T* same = dynamic_cast<T*>(registered))
        {
            delete value;
            value = same->m_value;
            self->m_sharesValue = true;
        }
        return;
    }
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
    char buf[64];
    snprintf(buf, sizeof(buf), format, value);
    return buf;
}
}

// CVarInt ------------------------------------------------------------------------------------------------

CVarInt::CVarInt() : m_value(new int(0)) {}

CVarInt::CVarInt(const CVarInt& other) : CVar(other.m_name, other.m_kind), m_value(new int(*other.m_value)) {}

CVarInt::CVarInt(const char* name, int defaultValue, int kind) : CVar(name ? name : "", kind), m_value(new int(0))
{
    Bind(this, m_value, defaultValue);
}

CVarInt::~CVarInt()
{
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

void LoadCVarFileFrom(const char* folder)
{
    const std::string path = std::string(folder ? folder : "") + "cvar.ini";
    FILE* file = fopen(path.c_str(), "r");
    if (!file)
        return;
    int kind = 0;
    char name[256];
    char value[256];
    while (fscanf(file, "%d %255s %255s", &kind, name, value) == 3)
    {
        // A hand-edited line may name a variable of another kind (a function): it must not write into
        // that variable's storage.
        CVar* registered = CVarTrie::FindVar(name);
        if (kind == CVAR_KIND_VALUE)
        {
            if (registered && registered->GetKind() != CVAR_KIND_VALUE)
                continue;
            CVarInt var(name, 0, CVAR_KIND_VALUE);
            var.SetFromString(value);
        }
        else if (kind == CVAR_KIND_FLOAT)
        {
            if (registered && registered->GetKind() != CVAR_KIND_FLOAT)
                continue;
            CVarFloat var(name, 0.0f, CVAR_KIND_FLOAT);
            var.SetFromString(value);
        }
    }
    fclose(file);
}

void SaveCVarFileTo(const char* folder)
{
    const std::string path = std::string(folder ? folder : "") + "cvar.ini";
    const std::string temp = path + ".tmp";
    FILE* file = fopen(temp.c_str(), "w");
    if (!file)
        return;
    bool ok = true;
    for (CVarTrieNode* leaf : CVarTrie::CollectLeaves(CVarTrie::GetRoot()))
    {
        const CVar* var = leaf->var;
        if (!var || var->GetKind() == CVAR_KIND_FUNCTION)
            continue;
        if (fprintf(file, "%d %s %s\n", var->GetKind(), leaf->name.c_str(), CVarValueText(var).c_str()) < 0)
            ok = false;
    }
    if (fclose(file) != 0)
        ok = false;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0)
        remove(temp.c_str());
}

void LoadCVarFile() { LoadCVarFileFrom(FileSystem::GetUserFolder()); }

void SaveCVarFile() { SaveCVarFileTo(FileSystem::GetUserFolder()); }
