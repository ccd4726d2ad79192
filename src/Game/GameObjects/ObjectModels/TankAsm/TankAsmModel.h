#pragma once
// TankAsmModel: an assembled tank: body, turret, gun and (optionally) tracks parts, each from its own model
// in one folder ("hull.POD", "turret.POD", "gun.POD", "tracks.POD"). The hull's node "h_turret" places the
// turret, the turret's node "h_gun" places the gun; the tracks sit in hull space.
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Color.h"

class TankAsmModel
{
public:
    TankAsmModel() = default;
    ~TankAsmModel();
    TankAsmModel(const TankAsmModel&) = delete;
    TankAsmModel& operator=(const TankAsmModel&) = delete;

    // Loads the parts from folder (ending in '/'). False, with a report in the log and no parts kept, when
    // the hull, turret or gun model is missing, or when the tracks model exists but does not have exactly
    // two road wheels per side.
    bool Load(const char* folder);
    // Takes ownership of the parts (any may be null except body, turret and gun). Part bytes are numbered in
    // the order body, turret, gun, tracks.
    void SetParts(TankAsmPart* body, TankAsmPart* turret, TankAsmPart* gun, TankAsmPart* tracks);

    TankAsmPart* GetBody() const { return m_body; }
    TankAsmPart* GetTurret() const { return m_turret; }
    TankAsmPart* GetGun() const { return m_gun; }
    TankAsmPart* GetTracks() const { return m_tracks; }
    const Array<TankAsmPart*>& GetAllParts() const { return m_parts; }

    // The outline the model draws around the tank, written by the tank's outline module.
    bool outlined = false;
    Color outlineColor;
    float outlineWidth = 0.0f;

private:
    void Clear();

    TankAsmPart* m_body = nullptr;
    TankAsmPart* m_turret = nullptr;
    TankAsmPart* m_gun = nullptr;
    TankAsmPart* m_tracks = nullptr;
    Array<TankAsmPart*> m_parts;
};

// True when the road-wheel nodes make exactly two on each side (x below 0 left), or there are none.
bool TankRoadWheelsUsable(const Array<AsmMesh*>& wheels);
