#pragma once
// The one character trie of console-variable names: root -> one node per character (case-sensitive) ->
// a leaf holding the registered CVar. Children keep the order they were added in, which is the order of
// Tab suggestions and of the lines of "cvar.ini". Main thread only.
#include <string>
#include <vector>

class CVar;

enum CVarTrieNodeKind
{
    CVAR_NODE_LEAF = 0,
    CVAR_NODE_CHAR = 1,
    CVAR_NODE_ROOT = 2,
};

struct CVarTrieNode
{
    int kind = CVAR_NODE_ROOT;
    std::vector<CVarTrieNode*> children;
    std::string name; // leaves: the full variable name
    char character = 0;
    CVar* var = nullptr; // leaves: the registered copy (not owned by the node)

    // Deletes the children recursively and empties the node; the registered CVars stay.
    void Destroy();
};

class CVarTrie
{
public:
    static void CreateRoot();
    static CVarTrieNode* GetRoot();
    // Adds a leaf for name; does not look for an existing one (CVar registration checks first).
    static void Insert(const std::string& name, CVar* var);
    // The leaf of a registered name, the character node of a proper prefix, the root for "", else null.
    static CVarTrieNode* FindNode(const std::string& name);
    static CVar* FindVar(const std::string& name);
    static bool Exists(const std::string& name) { return FindVar(name) != nullptr; }
    static CVar* GetCVar(const std::string& name) { return FindVar(name); }
    static std::vector<CVarTrieNode*> CollectLeaves(CVarTrieNode* node);
    static std::vector<std::string> CollectNames(CVarTrieNode* node);
    // Deletes every node and every registered copy, then makes an empty root (tests). Objects still
    // sharing a deleted copy's storage must not be used afterwards.
    static void Reset();
};
