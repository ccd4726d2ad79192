/*
 * Routes each message to up to three listener lists, which FindList picks from a category and an
 * id. One entry stands for one registration and is held both by its list and by the listener's own
 * m_entries, so either side can end it. Removal has two stages: MarkRemoved takes the entry from
 * the listener and queues it in m_pending, and FlushRemovals takes it out of its list and frees
 * it. m_sendDepth links the two: at 0 the flush runs at once, otherwise the outermost SendMessage
 * runs it.
 */
#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"

#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/utils/Debug.h"

namespace
{
// Makes index a valid slot: the array grows to the smallest power of two above index, new slots null.
template <typename P> void MsgGrowSlots(Array<P*>& slots, int index)
{
    if (index < slots.Length())
        return;
    // Index 5 steps through 1, 2, 4 and 8, so slots 0 to 7 exist afterwards. Index 0 gives a
    // single slot.
    int size = 1;
    while (size <= index)
        size *= 2;
    const int old = slots.Length();
    slots.SetSize(size);
    // FindList takes null to mean that no list exists yet, so new slots must not hold leftover
    // values.
    for (int i = old; i < size; ++i)
        slots[i] = nullptr;
}

template <typename P> P* MsgSlot(const Array<P*>& slots, int index)
{
    if (index < 0 || index >= slots.Length())
        return nullptr;
    return slots[index];
}
}

MessageSystemManager::MessageSystemManager()
    : m_entryPool(64 * static_cast<int>(sizeof(MessageSystemManagerListenerEntry)))
{
}

MessageSystemManager::~MessageSystemManager()
{
    if (m_sendDepth > 0)
    {
        static bool ignoreDestroyWhileSending = false;
        if (ReportAssert("ERROR", "Cannot destroy the manager when sending a message.", __FILE__, __LINE__,
                         &ignoreDestroyWhileSending))
            DebugBreakHere();
    }
    // Listeners still registered would later reach into freed entries from their destructors.
    DetachList(&m_all);
    for (int c = 0; c < m_categories.Length(); ++c)
    {
        if (m_categories[c])
        {
            DetachList(m_categories[c]);
            delete m_categories[c];
        }
    }
    for (int c = 0; c < m_categoryIds.Length(); ++c)
    {
        Array<MessageListenerList*>* ids = m_categoryIds[c];
        if (!ids)
            continue;
        for (int i = 0; i < ids->Length(); ++i)
        {
            if ((*ids)[i])
            {
                DetachList((*ids)[i]);
                delete (*ids)[i];
            }
        }
        delete ids;
    }
    m_categories.Free();
    m_categoryIds.Free();
    m_all.Free();
    m_pending.Free();
}

// Works from the manager's side only: the entries stay in the list, and just the listeners'
// pointers to them are dropped.
void MessageSystemManager::DetachList(MessageListenerList* list)
{
    for (int i = 0; i < list->Length(); ++i)
    {
        MessageSystemManagerListenerEntry* entry = (*list)[i];
        // A marked entry has already left its listener's m_entries, and that listener may be gone,
        // so it must not be touched here.
        if (!entry->removed && entry->listener)
        {
            DebugLog("\nMessageSystemManager destroyed while a listener is still registered");
            entry->listener->m_entries.Remove(entry);
        }
    }
}

MessageListenerList* MessageSystemManager::FindList(bool byCategory, int category, bool byId, int id, bool create)
{
    if (!byCategory)
        return &m_all;
    // Negative numbers can't index the slot arrays. This also covers messages that keep the
    // default category of -1, which therefore reach only the all-messages listeners.
    if (category < 0 || (byId && id < 0))
        return nullptr;
    if (!byId)
    {
        if (create)
        {
            MsgGrowSlots(m_categories, category);
            // Lists are separate heap objects, so growing the slot array while a delivery runs
            // doesn't move the list being walked.
            if (!m_categories[category])
                m_categories[category] = new MessageListenerList();
        }
        return MsgSlot(m_categories, category);
    }
    if (create)
    {
        MsgGrowSlots(m_categoryIds, category);
        if (!m_categoryIds[category])
            m_categoryIds[category] = new Array<MessageListenerList*>();
        Array<MessageListenerList*>* ids = m_categoryIds[category];
        // Each category has its own id array. For category 3 and id 5 in an empty manager, the
        // outer array grows to 4 slots and the inner one to 8.
        MsgGrowSlots(*ids, id);
        if (!(*ids)[id])
            (*ids)[id] = new MessageListenerList();
    }
    Array<MessageListenerList*>* ids = MsgSlot(m_categoryIds, category);
    return ids ? MsgSlot(*ids, id) : nullptr;
}

bool MessageSystemManager::Register(MessageSystemListener* listener, bool byCategory, int category, bool byId, int id)
{
    if (!listener)
        return false;
    MessageListenerList* list = FindList(byCategory, category, byId, id, true);
    if (!list)
        return false;
    // Marked entries do not count: a listener removed and added again within one delivery must stay
    // registered once the marked entry is flushed.
    for (int i = 0; i < list->Length(); ++i)
    {
        MessageSystemManagerListenerEntry* entry = (*list)[i];
        if (entry->listener == listener && !entry->removed)
            return false;
    }
    // Every field is written below, so nothing depends on what the pool slot held before.
    MessageSystemManagerListenerEntry* entry = m_entryPool.Allocate();
    entry->manager = this;
    entry->listener = listener;
    entry->byCategory = byCategory;
    // The key is kept in the entry because FlushRemovals needs it to find the list again.
    entry->category = byCategory ? category : -1;
    entry->byId = byId;
    entry->id = byId ? id : -1;
    entry->removed = false;
    ++m_liveEntries;
    list->Add(entry);
    listener->m_entries.Add(entry);
    return true;
}

bool MessageSystemManager::AddListener(MessageSystemListener* listener)
{
    return Register(listener, false, -1, false, -1);
}

bool MessageSystemManager::AddListenerForCategory(MessageSystemListener* listener, int category)
{
    return Register(listener, true, category, false, -1);
}

bool MessageSystemManager::AddListenerFor(MessageSystemListener* listener, int category, int id)
{
    return Register(listener, true, category, true, id);
}

void MessageSystemManager::MarkRemoved(MessageSystemManagerListenerEntry* entry)
{
    // A second call must stop here, or the entry would be queued twice and freed twice by the
    // flush.
    if (entry->removed)
        return;
    entry->removed = true;
    m_pending.Add(entry);
    // The listener lets go of the entry at once, even in the middle of a delivery, so it can be
    // destroyed before the flush.
    if (entry->listener)
        entry->listener->m_entries.Remove(entry);
    // After this flush the entry is back in the pool, so callers must not use it once MarkRemoved
    // returns.
    if (m_sendDepth == 0)
        FlushRemovals();
}

void MessageSystemManager::Unregister(MessageSystemListener* listener, bool byCategory, int category, bool byId, int id)
{
    MessageListenerList* list = FindList(byCategory, category, byId, id, false);
    if (!list)
        return;
    for (int i = 0; i < list->Length(); ++i)
    {
        MessageSystemManagerListenerEntry* entry = (*list)[i];
        if (entry->listener == listener && !entry->removed)
        {
            MarkRemoved(entry);
            // Register allows one active entry per listener in a list, so there is no other to
            // look for. Going on would also walk a list that the flush may just have shortened.
            return;
        }
    }
}

void MessageSystemManager::RemoveListener(MessageSystemListener* listener)
{
    Unregister(listener, false, -1, false, -1);
}

void MessageSystemManager::RemoveListenerForCategory(MessageSystemListener* listener, int category)
{
    Unregister(listener, true, category, false, -1);
}

void MessageSystemManager::RemoveListenerFor(MessageSystemListener* listener, int category, int id)
{
    Unregister(listener, true, category, true, id);
}

// Must not run while Deliver is walking a list, since taking entries out would shift the ones
// behind its index.
void MessageSystemManager::FlushRemovals()
{
    for (int i = 0; i < m_pending.Length(); ++i)
    {
        MessageSystemManagerListenerEntry* entry = m_pending[i];
        if (MessageListenerList* list = FindList(entry->byCategory, entry->category, entry->byId, entry->id, false))
            list->Remove(entry);
        m_entryPool.Free(entry);
        --m_liveEntries;
    }
    m_pending.Clear();
}

// Entries keep their index while a delivery runs. With A, B and C registered, if A removes B, B
// stays marked at index 1 and is skipped, and C is still reached at index 2.
void MessageSystemManager::Deliver(MessageListenerList* list, Message* message)
{
    // The length is read again at every step: registrations added meanwhile are delivered to as well.
    for (int i = 0; i < list->Length(); ++i)
    {
        MessageSystemManagerListenerEntry* entry = (*list)[i];
        if (!entry->removed)
            entry->listener->OnMessage(message);
    }
}

void MessageSystemManager::SendMessage(Message* message)
{
    if (!message)
        return;
    ++m_sendDepth;
    // Holds the message for the whole delivery. From a count of 0 it goes to 1; a listener's
    // AddRef and ReleaseRef then move it to 2 and back to 1, so Release can't run before the
    // remaining lists are served.
    message->AddRef();

    Deliver(&m_all, message);
    // Looked up only after the first list is finished, so a category list created by one of those
    // listeners is found too.
    if (MessageListenerList* list = FindList(true, message->GetCategoryId(), false, -1, false))
        Deliver(list, message);
    const int id = message->GetMessageId();
    if (MessageListenerList* list = FindList(true, message->GetCategoryId(), true, id, false))
        Deliver(list, message);

    // This may run Release and give the message back to its pool, so the message isn't used after
    // this line. The depth is still above 0, so removals made by Release wait for the flush below.
    message->ReleaseRef();
    // A message sent from within OnMessage raises the depth to 2 and returns it to 1, leaving the
    // flush to the outer call.
    if (--m_sendDepth == 0)
        FlushRemovals();
}

// Counts list entries whether marked or not, so during a delivery it can answer false although the
// last listener has just been removed.
bool MessageSystemManager::IsEmpty() const
{
    if (m_all.Length() > 0)
        return false;
    for (int c = 0; c < m_categories.Length(); ++c)
        if (m_categories[c] && m_categories[c]->Length() > 0)
            return false;
    for (int c = 0; c < m_categoryIds.Length(); ++c)
    {
        const Array<MessageListenerList*>* ids = m_categoryIds[c];
        if (!ids)
            continue;
        for (int i = 0; i < ids->Length(); ++i)
            if ((*ids)[i] && (*ids)[i]->Length() > 0)
                return false;
    }
    return true;
}
