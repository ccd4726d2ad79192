#include "SDK/GameUpdate/GameUpdate.h"

#include <cstring>

namespace
{
GameUpdate* g_gameUpdate = nullptr;
}

NewsEntry* NewNewsEntry(const char* text)
{
    NewsEntry* entry = new NewsEntry;
    const size_t n = text ? strlen(text) : 0;
    entry->text = new char[n + 1];
    if (n)
        memcpy(entry->text, text, n);
    entry->text[n] = 0;
    return entry;
}

void DeleteNewsEntry(NewsEntry* entry)
{
    if (!entry)
        return;
    delete[] entry->text;
    delete entry;
}

GameUpdate::~GameUpdate()
{
    for (NewsEntry* entry : m_news)
        DeleteNewsEntry(entry);
    m_news.Clear();
}

void GameUpdate::PushNews(const char* text) { m_news.Add(NewNewsEntry(text)); }

NewsEntry* GameUpdate::PopNews() { return m_news.IsEmpty() ? nullptr : m_news.Pop(); }

GameUpdate* GetGameUpdate()
{
    if (!g_gameUpdate)
        g_gameUpdate = new GameUpdate();
    return g_gameUpdate;
}

GameUpdate* GetGameUpdateIfAny() { return g_gameUpdate; }

void DestroyGameUpdate()
{
    delete g_gameUpdate;
    g_gameUpdate = nullptr;
}
