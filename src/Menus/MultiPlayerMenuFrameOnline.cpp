#include "Menus/MultiPlayerMenuFrameOnline.h"

#include "SDK/Menus/MenuManager.h"

#include <cstring>

namespace multiplayer_online
{
MultiPlayerMenuFrameOnline* s_instance = nullptr;
}

MultiPlayerMenuFrameOnline::MultiPlayerMenuFrameOnline() : MenuFrame("MultiPlayerMenuFrameOnline")
{
    frameType = kFrameType;
}

void MultiPlayerMenuFrameOnline::ReleaseInstance()
{
    MultiPlayerMenuFrameOnline* frame = multiplayer_online::s_instance;
    multiplayer_online::s_instance = nullptr;
    delete frame;
}

void MultiPlayerMenuFrameOnline::SetRoomCreateParams(const uint8_t* params, uint32_t extra)
{
    if (params)
    {
        memcpy(roomCreateParams, params, sizeof(roomCreateParams));
        roomCreateExtra = extra;
        hasRoomCreateParams = 1;
    }
    else
    {
        memset(roomCreateParams, 0, sizeof(roomCreateParams));
        roomCreateExtra = 0;
        hasRoomCreateParams = 0;
    }
}

MultiPlayerMenuFrameOnline* GetMultiPlayerMenuFrameOnline()
{
    if (!multiplayer_online::s_instance)
        multiplayer_online::s_instance = new MultiPlayerMenuFrameOnline();
    return multiplayer_online::s_instance;
}

void OpenMultiPlayerMenuFrameOnline(const uint8_t* roomParams, uint32_t extra)
{
    MultiPlayerMenuFrameOnline* frame = GetMultiPlayerMenuFrameOnline();
    frame->SetRoomCreateParams(roomParams, extra);
    MenuManager::GetInstance()->ShowFrame(frame, true);
}
