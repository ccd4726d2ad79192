#pragma once
// Keeps the registrations of listeners and delivers messages synchronously on the caller's thread.
// Order of one delivery: the all-messages listeners, then the listeners of the message's category, then
// those of its category and id; each list in registration order. A registration made during a delivery
// into a list not yet finished also receives the message. A removal during a delivery takes effect at once
// (the entry is skipped) but the entry is freed only when the outermost delivery returns.
// Single-threaded: one game mode owns one manager and uses it on the main thread.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/PoolAllocator.h"

class Message;
class MessageSystemListener;
class MessageSystemManager;

struct MessageSystemManagerListenerEntry
{
    MessageSystemManager* manager = nullptr;
    MessageSystemListener* listener = nullptr;
    bool byCategory = false; // false: registered for all messages
    int category = -1;
    bool byId = false;
    int id = -1;
    bool removed = false; // marked: skipped by delivery, freed at the next flush
};

using MessageListenerList = Array<MessageSystemManagerListenerEntry*>;

class MessageSystemManager
{
public:
    MessageSystemManager();
    ~MessageSystemManager();
    MessageSystemManager(const MessageSystemManager&) = delete;
    MessageSystemManager& operator=(const MessageSystemManager&) = delete;

    // Each returns false and registers nothing when the listener already holds an active registration in
    // that list, or when the category or id is negative.
    bool AddListener(MessageSystemListener* listener);
    bool AddListenerForCategory(MessageSystemListener* listener, int category);
    bool AddListenerFor(MessageSystemListener* listener, int category, int id);

    // Undo the matching registration; nothing happens when there is none.
    void RemoveListener(MessageSystemListener* listener);
    void RemoveListenerForCategory(MessageSystemListener* listener, int category);
    void RemoveListenerFor(MessageSystemListener* listener, int category, int id);

    void SendMessage(Message* message);
    // Frees the entries marked for removal. Called by the operations above once no delivery runs.
    void FlushRemovals();

    bool IsEmpty() const;
    int GetSendDepth() const { return m_sendDepth; }
    // Entries taken from the pool and not yet given back (active and marked).
    int GetLiveEntryCount() const { return m_liveEntries; }

private:
    friend class MessageSystemListener;

    MessageListenerList* FindList(bool byCategory, int category, bool byId, int id, bool create);
    bool Register(MessageSystemListener* listener, bool byCategory, int category, bool byId, int id);
    void Unregister(MessageSystemListener* listener, bool byCategory, int category, bool byId, int id);
    void MarkRemoved(MessageSystemManagerListenerEntry* entry);
    void Deliver(MessageListenerList* list, Message* message);
    void DetachList(MessageListenerList* list);

    PoolAllocator<MessageSystemManagerListenerEntry> m_entryPool;
    MessageListenerList m_all;
    Array<MessageListenerList*> m_categories;
    Array<Array<MessageListenerList*>*> m_categoryIds;
    MessageListenerList m_pending;
    int m_sendDepth = 0;
    int m_liveEntries = 0;
};
