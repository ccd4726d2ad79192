#pragma once
// GameUpdate: the data-file live update service. So far it only keeps the news queue that the menus'
// news crawler reads: records pushed by the service (or a test), taken from the end by PopNews. Made on
// first use through GetGameUpdate. Main thread only.
#include "SDK/DataStructures/Array.h"

// One news message. The record and its text are made with new / new[] and freed by DeleteNewsEntry, so
// whoever took a record off the queue frees it the same way it was made.
struct NewsEntry
{
    char* text = nullptr; // 8-bit text, owned
};

NewsEntry* NewNewsEntry(const char* text);
void DeleteNewsEntry(NewsEntry* entry);

class GameUpdate
{
public:
    ~GameUpdate();
    // Appends a copy of the text to the queue.
    void PushNews(const char* text);
    // Removes and returns the last record (the caller owns it from then on); null when the queue is empty.
    NewsEntry* PopNews();
    int GetNewsCount() const { return m_news.Length(); }

    Array<NewsEntry*> m_news;
};

GameUpdate* GetGameUpdate();
GameUpdate* GetGameUpdateIfAny();
// Deletes the service with the records still queued (tests, shutdown).
void DestroyGameUpdate();
