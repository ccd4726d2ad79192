#include "SDK/GameUpdate/CardsUpdater.h"

namespace
{
CardsUpdater* g_cardsUpdater = nullptr;
}

void CardsUpdater::Start()
{
    if (m_running)
        return;
    ++m_startCount;
    m_ok = false;
    m_updated = false;
    m_finished = false;
    SetProgress(0.0f);
    m_running = true;
    // Nothing to fetch yet: the check ends at once, with no new card data.
    Finish(true, false);
}

void CardsUpdater::Stop()
{
    m_running = false;
    m_ok = false;
    m_updated = false;
    m_finished = false;
    SetProgress(0.0f);
}

void CardsUpdater::Finish(bool ok, bool updated)
{
    SetProgress(1.0f);
    m_ok = ok;
    m_updated = updated;
    m_finished = true;
    m_running = false;
}

void CardsUpdater::SetProgress(float fraction)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress = fraction;
}

float CardsUpdater::GetProgress()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_progress;
}

CardsUpdater* GetCardsUpdater()
{
    if (!g_cardsUpdater)
        g_cardsUpdater = new CardsUpdater();
    return g_cardsUpdater;
}

void DestroyCardsUpdater()
{
    delete g_cardsUpdater;
    g_cardsUpdater = nullptr;
}
