#pragma once
// TankAsmModel: an assembled tank: body, turret, gun and (optionally) tracks parts, each from its own model
// in one folder ("hull.POD", "turret.POD", "gun.POD", "tracks.POD"). The hull's node "h_turret" places the
// turret, the turret's node "h_gun" places the gun; the tracks sit in hull space.
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmEffect.h"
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

    // The batched belts' texture scroll: a quarter of each delta (x drives u, y drives v), wrapped into [0, 1).
    void ScrollTracks(float dx, float dy);
    float GetTrackScrollU() const { return m_trackScrollU; }
    float GetTrackScrollV() const { return m_trackScrollV; }

    // The outline pass's scale for the camera's field of view (radians) and the tank's distance from the
    // view plane: grows with distance so the rim stays visible, kept in [1.01, 1.25].
    static float OutlineScale(float outlineWidth, float fieldOfView, float viewDistance);
    // The uniform scale by s about p.
    static Matrix OutlineMatrix(const Vector3& p, float s);
    // Trims one part's damage effects to its share of the tank's marker budget: at most 6 markers for a body
    // (category 1), 4 for a turret (2), what is left for the rest. Lowers budget by the markers kept.
    static void LimitDamageEffects(int category, int& budget, const Array<AsmEffect*>& effects);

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
    float m_trackScrollU = 0.0f;
    float m_trackScrollV = 0.0f;
};

// True when the road-wheel nodes make exactly two on each side (x below 0 left), or there are none.
bool TankRoadWheelsUsable(const Array<AsmMesh*>& wheels);
