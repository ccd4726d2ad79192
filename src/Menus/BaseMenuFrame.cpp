#include "Menus/BaseMenuFrame.h"

#include "Menus/MainMenuFrame.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "SDK/Menus/MenuManager.h"

BaseMenuFrame::BaseMenuFrame(const char* name, int type, bool isAnimated) : MenuFrame(name), animated(isAnimated)
{
    frameType = type;
}

void BaseMenuFrame::RegisterFrameGetters()
{
    RegisterMenuFrameGetter(FRAME_TYPE_MAIN_MENU, &MainMenuFrame::GetFrame);
    RegisterMenuFrameGetter(MultiPlayerMenuFrameOnline::kFrameType,
                            []() -> MenuFrame* { return GetMultiPlayerMenuFrameOnline(); });
}
