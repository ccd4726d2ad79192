/*
 * Walks the registry of debug components to update, draw and find them and to offer them pointer
 * events, and holds the name and font helpers their panels share. Updates and drawing reach each
 * enabled component, while a pointer event stops at the first one that reports it handled.
 * Components register through their base class, so this code keeps no list of its own.
 */
#include "SDK/Graphics/DebugComponent.h"

#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

#include <cstring>

namespace
{
using Registry = ManagedArray<DebugComponent, 64>;

// Disabled components are skipped without being asked. The result tells the caller whether some
// component took the event.
template <typename F> bool DispatchUntilHandled(F call)
{
    for (int i = 0; i < Registry::ManagedCount(); ++i)
    {
        DebugComponent* c = Registry::ManagedAt(i);
        if (c->enabled && call(c))
            return true;
    }
    return false;
}
} // namespace

DebugComponent::DebugComponent(int32_t id_) : id(id_) {}

bool DebugComponent::OnPointerDown(int, int) { return false; }
bool DebugComponent::OnPointerMove(int, int) { return false; }
bool DebugComponent::OnPointerUp(int, int) { return false; }

void DebugComponent::GetRect(int* outX, int* outY, int* outW, int* outH) const
{
    *outX = x, *outY = y, *outW = width, *outH = height;
}

void DebugComponent::UpdateAll()
{
    for (int i = 0; i < Registry::ManagedCount(); ++i)
        if (Registry::ManagedAt(i)->enabled)
            Registry::ManagedAt(i)->Update();
}

void DebugComponent::DrawAll()
{
    for (int i = 0; i < Registry::ManagedCount(); ++i)
        if (Registry::ManagedAt(i)->enabled)
            Registry::ManagedAt(i)->Draw();
}

bool DebugComponent::DispatchPointerDown(int px, int py)
{
    return DispatchUntilHandled([&](DebugComponent* c) { return c->OnPointerDown(px, py); });
}

bool DebugComponent::DispatchPointerMove(int px, int py)
{
    return DispatchUntilHandled([&](DebugComponent* c) { return c->OnPointerMove(px, py); });
}

bool DebugComponent::DispatchPointerUp(int px, int py)
{
    return DispatchUntilHandled([&](DebugComponent* c) { return c->OnPointerUp(px, py); });
}

// Disabled components are found too, so a panel can be looked up while it is switched off.
DebugComponent* DebugComponent::Find(int32_t wanted)
{
    for (int i = 0; i < Registry::ManagedCount(); ++i)
        if (Registry::ManagedAt(i)->id == wanted)
            return Registry::ManagedAt(i);
    return nullptr;
}

int32_t DebugComponent::NextId()
{
    static int32_t counter = 0;
    return ++counter;
}

// The cast makes the sum the same on platforms where plain char is unsigned. "AB" and "BA" both
// give 131, so equal sums still need a full name comparison. A null name gives 0.
int32_t DebugNameSum(const char* name)
{
    int32_t sum = 0;
    for (const char* p = name; p && *p; ++p)
        sum += static_cast<signed char>(*p);
    return sum;
}

void DebugCopyName(char (&out)[kDebugNameLength], const char* name)
{
    // strnlen stops at the limit, so a long name is never read past the part that is kept; a null
    // name becomes an empty string.
    const size_t n = name ? strnlen(name, kDebugNameLength - 1) : 0;
    if (n)
        memcpy(out, name, n);
    out[n] = 0;
}

CFont* BeginDebugPanelText(float lineHeight, const uint8_t color[4])
{
    // The checks come before the push, so a null result leaves nothing for the caller to pop.
    CFont* font = GetFont(0);
    if (!font || font->GetModuleCount() == 0)
        return nullptr;
    font->PushAttributes();
    // If the first glyph is 12 pixels high at the current scale and 18 are wanted, both scales
    // become 1.5. A zero height leaves them as they are.
    const float natural = font->GetModuleHeight(0) * font->GetScale();
    if (natural > 0)
        font->scaleX = font->scaleY = lineHeight / natural;
    font->SetColor(color);
    return font;
}
