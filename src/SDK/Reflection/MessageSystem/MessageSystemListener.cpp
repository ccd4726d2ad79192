#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"

#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"

MessageSystemListener::~MessageSystemListener()
{
    while (m_entries.Length() > 0)
    {
        MessageSystemManagerListenerEntry* entry = m_entries.Last();
        const int before = m_entries.Length();
        entry->manager->MarkRemoved(entry);
        // MarkRemoved takes the entry out of this list; never spin on an entry it could not take.
        if (m_entries.Length() == before)
            m_entries.Pop();
    }
    m_entries.Free();
}
