/*
 * Passes a message to its manager and runs Release when the last reference goes.
 */
#include "SDK/Reflection/MessageSystem/Message.h"

#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"
#include "SDK/utils/Debug.h"

void Message::Send()
{
    // Set before the manager check, so WasSent is true even if nothing was delivered.
    m_sent = true;
    KV_ASSERT_MSG(m_manager != nullptr, "Expression: m_manager != nullptr");
    if (!m_manager)
        return;
    m_manager->SendMessage(this);
}

void Message::ReleaseRef()
{
    KV_ASSERT_MSG(m_refCount > 0, "Expression: m_refCount > 0");
    if (m_refCount <= 0)
        return;
    if (--m_refCount == 0)
        Release();
}
