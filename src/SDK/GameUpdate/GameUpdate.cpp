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
    StopDownload();
    ClearAll();
}

void GameUpdate::ClearAll()
{
    for (NewsEntry* entry : m_news)
        DeleteNewsEntry(entry);
    m_news.Clear();
}

bool GameUpdate::IsUpdateAvailable()
{
    std::lock_guard<std::mutex> hold(m_checkLock);
    return m_updateNeeded;
}

bool GameUpdate::IsCheckDone()
{
    std::lock_guard<std::mutex> hold(m_checkLock);
    return !m_checkInProgress;
}

void GameUpdate::SetCheckState(bool inProgress, bool updateNeeded)
{
    std::lock_guard<std::mutex> hold(m_checkLock);
    m_checkInProgress = inProgress;
    m_updateNeeded = updateNeeded;
}

void GameUpdate::SetListener(IGameUpdateListener* listener)
{
    std::lock_guard<std::mutex> hold(m_listenerLock);
    m_listener = listener;
}

void GameUpdate::ReportProgress(float fileFraction, float totalFraction, float bytesDone, float bytesTotal)
{
    std::lock_guard<std::mutex> hold(m_listenerLock);
    if (m_listener)
        m_listener->OnUpdateProgress(fileFraction, totalFraction, bytesDone, bytesTotal);
}

void GameUpdate::StartDownload()
{
    // The worker before is done or nearly so (it has nothing to fetch): it is joined first.
    StopDownload();
    // Nothing is found to fetch yet: the worker only gives the final report.
    m_download = std::thread([this] { ReportProgress(1.0f, 1.0f, 0.0f, 0.0f); });
}

void GameUpdate::StopDownload()
{
    if (m_download.joinable())
        m_download.join();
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
