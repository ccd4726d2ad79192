/*
 * Draws a whole tank by passing the render pass to its root part's subtree.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/TankDisplayObject.h"

#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"

int32_t TankPreviewMarker = 0;

void TankDisplayObject::Render(int pass) const
{
    if (TankAsmPart* root = GetRoot())
        root->RenderRecursive(pass);
}
