#pragma once
// The catalogue of illustrated tutorial tips: each entry names a title and a body text of the localization
// table "strings_tutorial_desktop" and one half of a picture in "data/sprites/tutorials/". The in-match
// tutorial builds it when it starts and opens tips by id; the HUD's tip panel keeps pointers to entries in
// its queue, so deleting the entries empties that queue first. Main thread only.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class File;

struct TutorialTipEntry
{
    TutorialTipEntry(int32_t tipId, int32_t bodyTextId, const char* imageName, int32_t picturePart)
        : id(tipId), textId(bodyTextId), image(imageName), part(picturePart)
    {
    }
    int32_t id;         // key of the tip and index of its title text
    int32_t textId;     // index of its body text
    const char* image;  // picture file under "data/sprites/tutorials/" (a literal, never freed)
    bool shown = false; // set when the panel shows it
    int32_t part;       // 0 the whole picture, 1 its first half, 2 its second half
    int32_t trigger = 0; // event kind that queues it by itself
    int32_t key = 0;     // event key that must match, -1 any
};

class TutorialTipCatalog
{
public:
    static constexpr int EVENT_KINDS = 8;
    static constexpr int ENTRY_COUNT = 18;

    TutorialTipCatalog();
    ~TutorialTipCatalog();
    TutorialTipCatalog(const TutorialTipCatalog&) = delete;
    TutorialTipCatalog& operator=(const TutorialTipCatalog&) = delete;

    // Makes the eighteen entries when both lists are empty; later calls change nothing.
    void Build();
    // The first pending (not yet shown) entry with the id, or null.
    TutorialTipEntry* FindPending(int id) const;
    // The entry with the id among all entries, or null.
    TutorialTipEntry* Find(int id) const;
    // Drops shown entries from the pending list and queues on the tip panel every other pending entry of
    // that event kind whose key matches (or is -1). Nothing while the kind is not enabled.
    void Trigger(int kind, int key);
    void SetKindEnabled(int kind, bool on);
    // The count of shown entries, then each one's place in the entry list (4 bytes each, low byte first).
    void SaveShown(File& file) const;
    // Marks the entries at the places read as shown and drops them from the pending list. Places outside the
    // list are skipped; a count or place that cannot be read whole ends the reading, so that a cut file marks
    // nothing it does not name. False (a partial read, for the caller to keep the file aside) when the
    // record was cut, named a place outside the list, or bytes follow it.
    bool LoadShown(File& file);
    // Empties the pending list and deletes every entry, last first (the tip panel's queue is emptied first).
    void Clear();
    const Array<TutorialTipEntry*>& GetEntries() const { return m_entries; }
    const Array<TutorialTipEntry*>& GetPending() const { return m_pending; }

private:
    bool m_enabled[EVENT_KINDS] = {};
    Array<TutorialTipEntry*> m_pending; // not owned
    Array<TutorialTipEntry*> m_entries; // owned, in build order
};

// The one catalogue, created empty on first use.
TutorialTipCatalog* GetTutorialTipCatalog();
// Deletes it (tests and shutdown).
void DestroyTutorialTipCatalog();
