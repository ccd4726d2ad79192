// Guests, substitutes and joins over the network: until that side lands, a match has no guests, so
// these answer "nothing done".
#include "Game/GameModes/GameModeCustom.h"

GameActor* GameModeCustom::ReplacePlayerWithAI(GameActor* /*actor*/) { return nullptr; }

int GameModeCustom::RestorePlayerFromAI(GameActor* /*actor*/) { return 0; }

GameActor* GameModeCustom::CreateClientTank(DataBuffer& /*message*/) { return nullptr; }

void GameModeCustom::ApplyRemoteObject(DataBuffer& /*message*/, bool /*isLocalPlayer*/, int /*networkId*/,
                                       int /*classId*/)
{
}

void GameModeCustom::RemovePlayerActor(GameActor* /*actor*/) {}
