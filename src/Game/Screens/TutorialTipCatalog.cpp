/*
 * Holds a fixed table of tips and tracks which of them have been shown. Build makes one entry per
 * table row and puts the same pointers in two lists: the entry list, which owns them and keeps its
 * order, and the pending list, which shrinks as tips are shown. Trigger passes pending tips to the
 * HUD panel, while SaveShown and LoadShown record the shown ones by their place in the entry list.
 * Build must therefore run before LoadShown.
 */
#include "Game/Screens/TutorialTipCatalog.h"

#include "Game/GameHUD/HudTutorialTips.h"
#include "SDK/utils/File.h"

#include <vector>

namespace
{
TutorialTipCatalog* g_tutorialTipCatalog = nullptr;

struct TutorialTipRow
{
    int id, textId;
    const char* image;
    int part;
};
// The tips in the order the help pages list them: a picture file holds the pictures of two tips side by side.
constexpr TutorialTipRow kTutorialTipRows[] = {
    {1, 2, "card_legend_qualities.tga", 1},
    {3, 4, "card_legend_qualities.tga", 2},
    {7, 8, "espionage_sets.tga", 2},
    {33, 34, "stats_detection.tga", 1},
    {17, 18, "market_rewards.tga", 1},
    {19, 20, "market_rewards.tga", 2},
    {5, 6, "espionage_sets.tga", 1},
    {29, 30, "penetration_projectiles.tga", 1},
    {31, 32, "penetration_projectiles.tga", 2},
    {25, 26, "penetration_angle_weaponspread.tga", 1},
    {27, 28, "penetration_angle_weaponspread.tga", 2},
    {35, 36, "stats_detection.tga", 2},
    {21, 22, "mortar_mines.tga", 1},
    {23, 24, "mortar_mines.tga", 2},
    {9, 10, "gmo_koh_dtb.tga", 1},
    {11, 12, "gmo_koh_dtb.tga", 2},
    {13, 14, "gmo_td_fre.tga", 1},
    {15, 16, "gmo_td_fre.tga", 2},
};
// A row added to or taken from the table stops compilation here until ENTRY_COUNT follows.
static_assert(sizeof(kTutorialTipRows) / sizeof(kTutorialTipRows[0]) == TutorialTipCatalog::ENTRY_COUNT);
} // namespace

TutorialTipCatalog::TutorialTipCatalog() { m_enabled[0] = true; }

TutorialTipCatalog::~TutorialTipCatalog() { Clear(); }

void TutorialTipCatalog::Build()
{
    if (m_pending.Length() != 0 || m_entries.Length() != 0)
        return;
    for (const TutorialTipRow& row : kTutorialTipRows)
        m_pending.Add(new TutorialTipEntry(row.id, row.textId, row.image, row.part));
    for (int i = 0; i < m_pending.Length(); ++i)
        m_entries.Add(m_pending[i]);
}

TutorialTipEntry* TutorialTipCatalog::FindPending(int id) const
{
    for (int i = 0; i < m_pending.Length(); ++i)
        if (m_pending[i]->id == id)
            return m_pending[i];
    return nullptr;
}

TutorialTipEntry* TutorialTipCatalog::Find(int id) const
{
    for (int i = 0; i < m_entries.Length(); ++i)
        if (m_entries[i]->id == id)
            return m_entries[i];
    return nullptr;
}

void TutorialTipCatalog::SetKindEnabled(int kind, bool on)
{
    if (kind >= 0 && kind < EVENT_KINDS)
        m_enabled[kind] = on;
}

void TutorialTipCatalog::Trigger(int kind, int key)
{
    if (kind < 0 || kind >= EVENT_KINDS || !m_enabled[kind])
        return;
    // The index moves on only when nothing was removed, because RemoveAt brings the next entry to
    // the same place.
    for (int i = 0; i < m_pending.Length();)
    {
        TutorialTipEntry* entry = m_pending[i];
        if (entry->shown)
        {
            m_pending.RemoveAt(i);
            continue;
        }
        // Build leaves trigger and key at 0 and only kind 0 starts enabled, so Trigger(0, 0)
        // matches each entry still pending.
        if (entry->trigger == kind && (entry->key == key || entry->key == -1))
            GetHudTutorialTips()->QueueTip(entry);
        ++i;
    }
}

void TutorialTipCatalog::SaveShown(File& file) const
{
    std::vector<uint8_t> places;
    // The number stored is the place, not the tip's id: id 7 is the third row, so it is saved as
    // the bytes 2, 0, 0, 0. Reordering the table would change what an older record means.
    for (int i = 0; i < m_entries.Length(); ++i)
        if (m_entries[i]->shown)
            for (int b = 0; b < 4; ++b)
                places.push_back(uint8_t(uint32_t(i) >> (8 * b)));
    file.WriteInt32(int32_t(places.size() / 4));
    if (!places.empty())
        file.Write(places.data(), int(places.size()));
}

namespace
{
bool ReadPlace(File& file, int32_t& out)
{
    uint8_t bytes[4];
    if (file.Read(bytes, 4) != 4)
        return false;
    out = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return true;
}
} // namespace

bool TutorialTipCatalog::LoadShown(File& file)
{
    int32_t count = 0;
    if (!ReadPlace(file, count) || count < 0)
        return false;
    bool whole = true;
    for (int32_t n = 0; n < count; ++n)
    {
        int32_t place = 0;
        if (!ReadPlace(file, place))
            return false;
        // With an entry list that was not built no place is valid, so each one read is skipped and
        // the result is false.
        if (place < 0 || place >= m_entries.Length())
        {
            whole = false;
            continue;
        }
        m_entries[place]->shown = true;
        m_pending.Remove(m_entries[place]);
    }
    uint8_t extra = 0;
    return whole && file.Read(&extra, 1) != 1;
}

void TutorialTipCatalog::Clear()
{
    m_pending.Clear();
    if (m_entries.Length() != 0)
        if (HudTutorialTips* panel = FindHudTutorialTips())
            panel->ClearQueue();
    for (int i = m_entries.Length() - 1; i >= 0; --i)
        delete m_entries[i];
    m_entries.Clear();
}

TutorialTipCatalog* GetTutorialTipCatalog()
{
    if (!g_tutorialTipCatalog)
        g_tutorialTipCatalog = new TutorialTipCatalog();
    return g_tutorialTipCatalog;
}

void DestroyTutorialTipCatalog()
{
    // The destructor empties the lists through Clear; the null afterwards lets
    // GetTutorialTipCatalog make a new, empty catalogue.
    delete g_tutorialTipCatalog;
    g_tutorialTipCatalog = nullptr;
}
