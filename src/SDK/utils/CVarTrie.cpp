/*
 * Stores console variables in a character trie under one shared root pointer. Insert walks a name
 * down from the root, adds the character nodes it lacks and hangs a leaf on the last one. FindNode
 * takes the same path to look a name up, and the collectors walk a subtree depth first. The root
 * is made by whichever comes first, the start-up object here or a GetRoot call from another unit,
 * and the teardown registered with atexit deletes variables and nodes.
 */
#include "SDK/utils/CVarTrie.h"

#include "SDK/utils/CVar.h"

#include <cstdlib>

namespace
{
// Constant-initialised, so it is already null, not indeterminate, when a static initialiser of
// another unit calls GetRoot first.
CVarTrieNode* g_cvarRoot = nullptr;

// Deletes the registered copies too: objects that share their storage never touch it when they die.
void CVarTrieTeardown()
{
    if (g_cvarRoot)
    {
        // Variables go before nodes: Destroy clears each var pointer without deleting it, so
        // afterwards they could not be reached. One delete runs per leaf, so a pointer must sit in
        // one leaf only.
        for (CVarTrieNode* leaf : CVarTrie::CollectLeaves(g_cvarRoot))
            delete leaf->var;
        g_cvarRoot->Destroy();
        delete g_cvarRoot;
        g_cvarRoot = nullptr;
    }
}

CVarTrieNode* CVarTrieCharChild(CVarTrieNode* node, char c)
{
    for (CVarTrieNode* child : node->children)
        if (child->kind == CVAR_NODE_CHAR && child->character == c)
            return child;
    return nullptr;
}

void CVarTrieCollect(CVarTrieNode* node, std::vector<CVarTrieNode*>& out)
{
    // A name that is a prefix of another has its leaf beside the longer name's next character
    // node: with "ab" and "abc", node 'b' holds both the leaf of "ab" and the node 'c'.
    if (node->kind == CVAR_NODE_LEAF)
    {
        out.push_back(node);
        return;
    }
    for (CVarTrieNode* child : node->children)
        CVarTrieCollect(child, out);
}

// The root exists before any static CVar of another unit registers, and the nodes go at exit.
struct CVarTrieStartup
{
    CVarTrieStartup()
    {
        CVarTrie::CreateRoot();
        atexit(&CVarTrieTeardown);
    }
} g_cvarTrieStartup;
}

void CVarTrieNode::Destroy()
{
    for (CVarTrieNode* child : children)
    {
        child->Destroy();
        delete child;
    }
    children.clear();
    name.clear();
    var = nullptr;
}

void CVarTrie::CreateRoot()
{
    if (!g_cvarRoot)
        g_cvarRoot = new CVarTrieNode();
}

CVarTrieNode* CVarTrie::GetRoot()
{
    CreateRoot(); // static variables of units initialised before this one may register first
    return g_cvarRoot;
}

void CVarTrie::Insert(const std::string& name, CVar* var)
{
    CVarTrieNode* node = GetRoot();
    for (char c : name)
    {
        CVarTrieNode* next = CVarTrieCharChild(node, c);
        if (!next)
        {
            next = new CVarTrieNode();
            next->kind = CVAR_NODE_CHAR;
            next->character = c;
            node->children.push_back(next);
        }
        node = next;
    }
    CVarTrieNode* leaf = new CVarTrieNode();
    leaf->kind = CVAR_NODE_LEAF;
    leaf->name = name;
    leaf->var = var;
    // A second leaf for the same name would be stored but not found, because FindNode stops at the
    // first leaf.
    node->children.push_back(leaf);
}

CVarTrieNode* CVarTrie::FindNode(const std::string& name)
{
    CVarTrieNode* node = GetRoot();
    if (name.empty())
        return node;
    for (char c : name)
    {
        node = CVarTrieCharChild(node, c);
        if (!node)
            return nullptr;
    }
    // The leaf wins over the character node, so with "ab" and "abc" registered, FindNode("ab")
    // gives a leaf and collecting from it yields "ab" alone.
    for (CVarTrieNode* child : node->children)
        if (child->kind == CVAR_NODE_LEAF)
            return child;
    return node;
}

CVar* CVarTrie::FindVar(const std::string& name)
{
    CVarTrieNode* node = FindNode(name);
    // The root and character nodes of unfinished names are filtered out here, so a mere prefix
    // gives null.
    return node && node->kind == CVAR_NODE_LEAF ? node->var : nullptr;
}

std::vector<CVarTrieNode*> CVarTrie::CollectLeaves(CVarTrieNode* node)
{
    std::vector<CVarTrieNode*> out;
    if (node)
        CVarTrieCollect(node, out);
    return out;
}

std::vector<std::string> CVarTrie::CollectNames(CVarTrieNode* node)
{
    std::vector<std::string> names;
    for (CVarTrieNode* leaf : CollectLeaves(node))
        names.push_back(leaf->name);
    return names;
}

void CVarTrie::Reset()
{
    CVarTrieTeardown();
    CreateRoot();
}
