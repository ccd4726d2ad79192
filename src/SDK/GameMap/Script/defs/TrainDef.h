#pragma once
// The map definition of one car of a train (keyword "train"): an engine ("is_engine") follows its "path" and
// places itself and its "carts" (front to back) one behind the other from its "distance" on every Update,
// so the definitions show the train where it starts; a cart is placed by its engine. The game object of
// every car is a TrainObject, which moves the train during the match.
//
// The engine rules (only an engine has a path or carts) are reported by ValidateProperty and
// CheckDuplicateName, not enforced: a cart with carts or a path simply never moves. A cart that lists
// itself or its engine among the carts is skipped when the train is placed.
//
// Carts: the "carts" property is a link list; the resolved definitions are taken into the car's own list
// on first use (the link pool's slots are reused by the next text). Code adds carts with AddCart.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"

class MapPathDef;

class TrainDef : public ActorDef
{
    KV_RCLASS_DECLARE(TrainDef, ActorDef)

    // Whether the editor draws the axle markers ("draw_wheels").
    static bool s_drawWheels;

    TrainDef();

    // The actor copy plus "is_engine", "path", "distance", "length", "spacing" and "forward".
    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void ResetClassSettings() override { s_drawWheels = true; }
    void DeclareProperties() override;
    void DeclareClassSettings() override;
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    int ValidateProperty(ScriptValue* record) override;
    // "carts", "path", "distance" and "forward" only on an engine.
    bool IsPropertyEditable(ScriptValue* record) override;
    void CheckDuplicateName() override;
    const char* GetKeyword() const override { return "train"; }
    // An engine with a path places itself and its carts.
    void Update() override;
    GameObject* NewGameObject() override;

    // Places the engine at distance and each cart behind it (ahead when not "forward"); nothing unless this
    // is an engine with a path.
    void PlaceTrain(float distance);

    int GetCartCount();
    TrainDef* GetCart(int index);
    void AddCart(TrainDef* cart);
    void ClearCarts();

    bool isEngine = false;       // "is_engine"
    MapPathDef* path = nullptr;  // "path", not owned
    float distance = 0.0f;       // "distance" along the path
    float length = 15.0f;        // "length": front to rear wheels
    float spacing = 3.0f;        // "spacing": gap to the next car
    bool forward = true;         // "forward"
    ScriptLinkList cartLinks;    // "carts" as read from a text, until taken
    void TakeLinks() override { TakeLinkedCarts(); }
    float maxSpeed = 25.0f;      // "maxSpeed"
    float startSpeed = 0.0f;     // "startSpeed"
    float acc = 2.0f;            // "acc"

private:
    void TakeLinkedCarts();

    Array<BaseDef*> m_carts; // every entry a TrainDef
};
