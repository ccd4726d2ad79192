#pragma once
// GameCardParams: a named block of the 77 combined card attributes, the common base of the parameter sets
// a stack derives from its cards (VehicleParams, WeaponParams, ProjectileParams). A new set has every
// attribute 0 and no name.
#include "Game/Configs/CardDataParams.h"

class GameCardParams : public CardDataParams
{
public:
    GameCardParams();
    ~GameCardParams() override;
    GameCardParams(const GameCardParams&) = delete;
    GameCardParams& operator=(const GameCardParams&) = delete;

    // "Name:%s\n" then the block's dump, into buffer (size bytes, cut to fit); returns the total length.
    int Dump(char* buffer, int size) const override;
    // Appends the dump to "<data root>/<name>.log". 0 when the file cannot be opened or the name is not a
    // plain file name (none, "/" or ".."); else the characters written.
    virtual int DumpToLogFile() const;
    // The dump as one diagnostic line (at most 30,719 characters).
    virtual void DebugPrint() const;
    // Replaces the name with a copy of text (null clears it).
    virtual void SetName(const char* text);
    virtual const char* GetName() const { return m_name; }

protected:
    char* m_name = nullptr; // owned (new[])
};

// Characters a set's dump can need: the name line and the whole block.
constexpr int GAME_CARD_PARAMS_DUMP_SIZE = CARD_PARAMS_DUMP_SIZE + 300;
