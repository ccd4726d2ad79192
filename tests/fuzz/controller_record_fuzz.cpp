// Reads a computer controller's record from the input (bounded) into a unit with a navigator on a flat
// navigation mesh, steps the controller and its queue a few times from what was read (any action kind, path,
// queue and countdown), then writes it and reads the written record again: the second read must take it
// whole and stop where the writing stopped.
#include "FuzzSupport.h"

#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavMeshBuilder.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/RequestQueue.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct Match
{
    Match()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        NavGeometrySoup soup;
        soup.AddBox(Vector3(-40.0f, -1.0f, -40.0f), Vector3(40.0f, 0.0f, 40.0f));
        NavBuildSettings settings;
        settings.tileSize = 32.0f;
        Array<uint8_t> file;
        auto* navigation = new GameNavigation();
        if (BuildNavigationFile(soup, settings, file))
            navigation->Load(file.Length(), &file[0]);
        mode->SetNavigation(navigation);
        unit.SetEnabled(true);
        actor.SetObject(&unit);
        unit.SetActor(&actor);
    }
    GameMode* mode = nullptr;
    GameObject unit;
    GameActor actor;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static Match* match = new Match();
    FrameTime = 1.0f / 24.0f;
    auto* controller = new NavigatorAIController();
    match->actor.SetAIAndController(new NavigatorAI(2), controller); // the actor deletes the ones before
    DataBuffer in(data, static_cast<int>(size));
    const bool read = controller->ReadState(in);
    ObjectLinker::Reset(); // the links read point nowhere real
    for (int i = 0; i < 4; ++i)
    {
        controller->Update();
        match->actor.GetAI()->Update();
        RequestQueue::UpdateAll();
    }
    controller->ThinkNow();
    controller->OnPathFinished();
    if (!read)
        return 0;
    DataBufferExpandable out(512);
    if (!controller->WriteState(out))
        std::abort();
    NavigatorAIController again;
    DataBuffer back(out.GetData(), out.GetPos());
    if (!again.ReadState(back) || back.GetPos() != out.GetPos())
        std::abort();
    ObjectLinker::Reset();
    return 0;
}
