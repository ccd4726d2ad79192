#include "SDK/Menus/menu_controls/SpriteEditBox.h"

#include <cstdio>
#include <cstring>

SpriteEditBox* ActiveEditBox = nullptr;

SpriteEditBox::~SpriteEditBox()
{
    if (ActiveEditBox == this)
        ActiveEditBox = nullptr;
}

void SpriteEditBox::BeginEdit() { ActiveEditBox = this; }

void SpriteEditBox::EndEdit()
{
    if (ActiveEditBox == this)
        ActiveEditBox = nullptr;
    if (m_commit && m_user)
        m_commit(m_user, m_text);
}

void SpriteEditBox::OnChar(int c)
{
    if (c == 8)
    {
        if (m_length > 0)
            m_text[--m_length] = 0;
        return;
    }
    if (c == 10)
    {
        EndEdit();
        return;
    }
    if (c <= 0 || c > 255 || m_length >= MAX_TEXT - 1)
        return;
    m_text[m_length++] = static_cast<char>(c);
    m_text[m_length] = 0;
}

void SpriteEditBox::SetText(const char* text)
{
    snprintf(m_text, sizeof(m_text), "%s", text ? text : "");
    m_length = static_cast<int>(strlen(m_text));
}
