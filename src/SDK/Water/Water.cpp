#include "SDK/Water/Water.h"
#include "SDK/Graphics/RenderBufferOGL.h"

Water* Water::s_current = nullptr;

Water::Water() { s_current = this; }

Water::~Water()
{
    if (s_current == this)
        s_current = nullptr;
}

bool Water::IsOccluded() const { return occlusionQuery && occlusionQuery->GetResult() == 0; }
