#pragma once
// Base of every object that receives messages. Its registrations are listed here so that its destructor
// can take all of them back. Destroying the manager first is tolerated: the manager detaches its entries
// from their listeners, so a later listener destructor has nothing left to undo.
#include "SDK/DataStructures/Array.h"

class Message;
struct MessageSystemManagerListenerEntry;

class MessageSystemListener
{
public:
    MessageSystemListener() = default;
    MessageSystemListener(const MessageSystemListener&) = delete;
    MessageSystemListener& operator=(const MessageSystemListener&) = delete;
    // Removes every registration of this listener (after the outermost delivery when one is running).
    virtual ~MessageSystemListener();
    virtual void OnMessage(Message* message) = 0;

    int GetRegistrationCount() const { return m_entries.Length(); }

private:
    friend class MessageSystemManager;
    Array<MessageSystemManagerListenerEntry*> m_entries; // active registrations, in registration order
};
