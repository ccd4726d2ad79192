#pragma once
// OutlineObjectModule: how its object is outlined on screen, whether highlighted and in which colour. The
// module of the local player's object also chooses which enemy objects get highlighted: those in a cone
// along the player's pointing ray (or, in player mode, the mode's spawn objects and the HUD crosshair's
// target), at most 5 (6 with a crosshair target), only those the player's stealth has detected. The
// crosshair's predicted damage picks the target's look: colour A invulnerable, C no damage, B splash only,
// else D.
//
// Ownership: the object owns its module; the crosshair, the highlight list and the owner are not owned.
// Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/math/Color.h"

class GameObject;
class IHudCrosshair;

// Highlights a player's module hands out per step (one more for the crosshair's target).
constexpr int OUTLINE_HIGHLIGHT_BUDGET = 5;

class OutlineObjectModule : public MessageSystemListener
{
public:
    // Registers, with a current mode, for the mode's enable and disable messages.
    OutlineObjectModule();
    ~OutlineObjectModule() override;
    OutlineObjectModule(const OutlineObjectModule&) = delete;
    OutlineObjectModule& operator=(const OutlineObjectModule&) = delete;

    void OnMessage(Message* message) override;
    // Looks, highlight and player flags cleared, colours A and C restored, may highlight set.
    virtual void Reset();
    virtual void Hook() {}
    // Once per step of the owner; nothing without an owner or without the owner's pointing module.
    virtual void Update();
    virtual void SetOwner(GameObject* owner) { m_owner = owner; }
    // Once after each reset: colours B and D and may highlight from how hostile the owner looks to the
    // local player.
    virtual void ResolveColours();

    // Clears the highlighted flag of every object of the highlight list that has a module.
    void ClearHighlights();
    // The object leaves the highlight list (it is going away).
    void ForgetObject(GameObject* object) { m_highlightList.Remove(object); }
    // A, C, B by the looks set, else D.
    Color GetOutlineColour() const;

    GameObject* GetOwner() const { return m_owner; }
    bool IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(bool on) { m_highlighted = on; }
    bool IsPlayerMode() const { return m_playerMode; }
    void SetPlayerMode(bool on) { m_playerMode = on; }
    bool AreColoursResolved() const { return m_coloursResolved; }
    void SetColoursResolved(bool on) { m_coloursResolved = on; }
    bool MayHighlight() const { return m_mayHighlight; }
    bool IsPlayer() const { return m_isPlayer; }
    bool HasInvulnerableLook() const { return m_invulnerableLook; }
    bool HasSplashOnlyLook() const { return m_splashOnlyLook; }
    bool HasNoDamageLook() const { return m_noDamageLook; }
    const Array<GameObject*>& GetHighlightList() const { return m_highlightList; }
    // The definition class (type id) whose objects the module looks for in its cone; the game sets it to its
    // tank definition. -1, the default, finds none there (the mode's spawn objects are still taken).
    void SetHighlightDefClass(int typeId) { m_highlightDefClass = typeId; }
    int GetHighlightDefClass() const { return m_highlightDefClass; }

    static constexpr Color kColourInvulnerable{173, 216, 230, 255}; // A
    static constexpr Color kColourNoDamage{211, 211, 211, 255};     // C
    static constexpr Color kColourHostile{255, 0, 0, 255};          // D of a hostile owner
    static constexpr Color kColourHostileSplash{255, 165, 0, 255};  // B of a hostile owner
    static constexpr Color kColourFriendly{0, 255, 255, 255};       // D of a friendly owner
    static constexpr Color kColourFriendlySplash{0, 0, 255, 255};   // B of a friendly owner

private:
    // The owner as the local player sees it.
    bool LooksHostile() const;
    // Looks of a crosshair target from the damage predicted for a shot at it.
    void SetLooksFromDamage(float hitDamage, float splashDamage, bool invulnerable);
    void CollectCandidates();

    GameObject* m_owner = nullptr;
    IHudCrosshair* m_crosshair = nullptr;
    int m_highlightDefClass = -1;
    bool m_playerMode = false;
    bool m_coloursResolved = false;
    bool m_invulnerableLook = false;
    bool m_splashOnlyLook = false;
    bool m_noDamageLook = false;
    Color m_colourA = kColourInvulnerable;
    Color m_colourB;
    Color m_colourC = kColourNoDamage;
    Color m_colourD;
    bool m_highlighted = false;
    bool m_isPlayer = false;
    bool m_mayHighlight = true;
    Array<GameObject*> m_highlightList;
};
