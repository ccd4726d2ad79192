#pragma once
// An object's detection state: who detected it and whom it tracks. The object owns it and forwards the
// calls below; the detection rules grow here.
class GameObject;

class GameObjectStealth
{
public:
    virtual ~GameObjectStealth() = default;
    // Drops every reference to an object that left the match.
    virtual void ForgetObject(GameObject* /*other*/) {}
    virtual void ClearDetectorLinks() {}
    virtual GameObject* GetDetectedBy() { return nullptr; }
    virtual void ResetDetection() {}
};
