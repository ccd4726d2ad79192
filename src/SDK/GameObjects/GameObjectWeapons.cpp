// The weapons a game object carries: mounting by slot, groups sharing ammunition, firing and muzzles.
#include "SDK/GameObjects/GameObject.h"

#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

Weapon* GameObject::AddWeapon(int weaponId, int slot)
{
    // The slot is emptied before the new weapon is made, so when creation fails the result is null
    // and the slot stays empty.
    RemoveWeaponsInSlot(slot);
    GameMode* mode = GetCurrentGameMode();
    Weapon* weapon = mode ? mode->CreateWeapon(weaponId) : nullptr;
    if (!weapon)
        return nullptr;
    weapon->spare = 0;
    weapon->SetOwner(this);
    weapon->slot = slot;
    weapon->SetMountOffset(GetWeaponMountOffset(weapon, 0));
    weapon->SetMountDirection(GetWeaponMountDirection(weapon));
    if (weapon->grouped)
        LinkWeaponGroup(slot);
    if (!m_weapons.Contains(weapon))
    {
        m_weapons.Add(weapon);
        weapon->index = static_cast<uint8_t>(m_weapons.Length() - 1);
    }
    // The mode cannot be null here, since the weapon came from it.
    mode->AddWeapon(weapon);
    // Must follow the adding to m_weapons, because it walks that list to give each weapon its
    // sounds or take them away.
    UpdateWeaponSounds();
    return weapon;
}

// Deletes the weapon, so the caller's pointer is dead afterwards. The mode, the object's list and
// the links of the remaining weapons let go of it first, while the pointer is still valid.
void GameObject::RemoveWeapon(Weapon* weapon)
{
    if (!weapon)
        return;
    if (GameMode* mode = GetCurrentGameMode())
        mode->RemoveWeapon(weapon);
    m_weapons.Remove(weapon);
    // The other weapons of a group must not keep a link to it.
    for (Weapon* other : m_weapons)
        other->linked.Remove(weapon);
    weapon->ReleaseSounds();
    delete weapon;
}

void GameObject::RemoveWeaponsInSlot(int slot)
{
    // A removal moves the next weapon into position i, so the index advances only past a weapon
    // that is kept.
    for (int i = 0; i < m_weapons.Length();)
    {
        if (m_weapons[i]->slot == slot)
            RemoveWeapon(m_weapons[i]);
        else
            ++i;
    }
}

void GameObject::ClearWeapons()
{
    if (m_weapons.Length() > 0)
        DebugPrint(DEBUG_PRINT_INFO, "CLEANING WEAPONS FOR %p", static_cast<void*>(this));
    // RemoveWeapon shortens the list each time, which ends the loop; taking the last one leaves
    // the others where they are.
    while (m_weapons.Length() > 0)
        RemoveWeapon(m_weapons.Last());
    m_weapons.Clear();
}

// With several weapons in the slot the first in list order is returned.
Weapon* GameObject::FindWeaponInSlot(int slot)
{
    for (Weapon* weapon : m_weapons)
        if (weapon->slot == slot)
            return weapon;
    return nullptr;
}

void GameObject::SetFiringInSlot(bool on, int slot)
{
    for (Weapon* weapon : m_weapons)
        if (weapon->slot == slot)
            weapon->SetTrigger(on);
}

void GameObject::StopFiring()
{
    for (Weapon* weapon : m_weapons)
        if (weapon->IsFiring())
            weapon->SetTrigger(false);
}

bool GameObject::IsFiring()
{
    for (Weapon* weapon : m_weapons)
        if (weapon->IsFiring())
            return true;
    return false;
}

void GameObject::ResetWeapons()
{
    for (Weapon* weapon : m_weapons)
        weapon->ClearTarget();
}

void GameObject::EnableWeapons()
{
    for (Weapon* weapon : m_weapons)
        weapon->Enable();
}

void GameObject::DisableWeapons()
{
    for (Weapon* weapon : m_weapons)
        weapon->Disable();
}

// Links are rebuilt from nothing, so repeated calls leave no duplicates. With A, B and C in the
// slot, A links to B and C, B to A and C, and C to A and B; none links to itself.
void GameObject::LinkWeaponGroup(int slot)
{
    for (Weapon* weapon : m_weapons)
    {
        if (weapon->slot != slot)
            continue;
        weapon->linked.Clear();
        for (Weapon* other : m_weapons)
            if (other != weapon && other->slot == slot)
                weapon->linked.Add(other);
    }
}

void GameObject::SetAmmoInSlot(int n, int slot)
{
    Weapon* first = FindWeaponInSlot(slot);
    if (!first)
        return;
    // The first weapon found in the slot decides whether n is a total to share out or an amount
    // for each weapon.
    if (first->grouped && n > 0)
    {
        Array<Weapon*> group;
        for (Weapon* weapon : m_weapons)
            if (weapon->slot == slot && weapon->grouped)
            {
                // Limited and emptied first, because the shares below are added to what the weapon
                // holds.
                weapon->SetUnlimitedAmmo(false);
                weapon->SetAmmo(0);
                group.Add(weapon);
            }
        // Dealing one round at a time over the group gives each n / count and the first n % count one
        // more; done in two strokes so that a huge n costs nothing.
        const int count = group.Length();
        // Ten rounds over three weapons give 4, 3 and 3: each gets 10 / 3 = 3, and the one left
        // over goes to the first.
        for (int i = 0; i < count; ++i)
            group[i]->AddAmmo(n / count + (i < n % count ? 1 : 0));
        group.Free();
        return;
    }
    // Weapons outside a group each get the full n.
    for (Weapon* weapon : m_weapons)
        if (weapon->slot == slot && !weapon->grouped)
            weapon->SetAmmo(n);
}

void GameObject::GetWeaponMuzzle(Weapon* weapon, Vector3& outPos, Vector3& outDir, int index)
{
    if (!weapon)
    {
        // The object's own heading: an unrotated mount direction would point every such object north.
        outPos = GetPosition();
        outDir = GetDirection();
        return;
    }
    // The weapon's own owner supplies the mount data, even when another object is asked; this
    // object stands in only for a weapon without an owner.
    GameObject* owner = weapon->GetOwner() ? weapon->GetOwner() : this;
    const Vector3 offset = owner->GetWeaponMountOffset(weapon, index);
    const Vector3 direction = owner->GetWeaponMountDirection(weapon).Normalized();
    const Matrix base = owner->GetWeaponBaseTransform(weapon);
    // Offset and direction are in the frame of the base transform. The position takes its
    // translation, the direction does not.
    outPos = base.TransformPoint(offset);
    outDir = base.TransformDirection(direction);
}

// m_targetingWeapons is the reverse of Weapon::target; the Contains test keeps a weapon in it
// once, so a single removal is enough.
void GameObject::AddTargetingWeapon(Weapon* weapon)
{
    if (weapon && !m_targetingWeapons.Contains(weapon))
        m_targetingWeapons.Add(weapon);
}

void GameObject::RemoveTargetingWeapon(Weapon* weapon) { m_targetingWeapons.Remove(weapon); }

void GameObject::ReleaseWeaponTarget(Weapon* weapon)
{
    if (!weapon)
        return;
    // The target's list is cleaned before the pointer is cleared, since the pointer is the way to
    // that list. The object this is called on plays no part.
    if (weapon->target)
        weapon->target->RemoveTargetingWeapon(weapon);
    weapon->target = nullptr;
}

void GameObject::UpdateWeaponSounds()
{
    // An object without an actor does not count as computer-driven, so its weapons get sounds.
    // SetActor and AddWeapon both come here, so CreateSounds and ReleaseSounds must bear repeated
    // calls on one weapon.
    const bool computer = m_actor && m_actor->GetKind() == ACTOR_KIND_AI;
    for (Weapon* weapon : m_weapons)
    {
        if (computer)
            weapon->ReleaseSounds();
        else
            weapon->CreateSounds();
    }
}

namespace
{
// Read through the object's own link, which its definition clears when it goes first: a freed definition is
// never read.
int ObjectDefinitionActorId(GameObject* object)
{
    ObjectDef* definition = object ? object->GetDefinition() : nullptr;
    const ActorDef* actor = definition ? definition->AsActorDef() : nullptr;
    // A null object, a missing definition and one that is not an actor's all give -1.
    return actor ? actor->actorId : -1;
}
} // namespace

// Hands the sound code a plain function, through which it can ask for an object's actor id.
void InstallObjectSoundQueries() { SetObjectActorIdQuery(&ObjectDefinitionActorId); }
