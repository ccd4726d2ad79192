/*
 * Gives a placed tunnel model its map definition: it reuses the path definition's properties,
 * draws the model in the editor and creates the matching game object.
 */
#include "SDK/GameMap/Script/defs/TunnelStaticDef.h"

#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/TunnelStaticObject.h"
#include "SDK/Graphics/Model/Model.h"

KV_RCLASS_IMPLEMENT(TunnelStaticDef, MapPathDef)

TunnelStaticDef::TunnelStaticDef() { TunnelStaticDef::Clear(); }

void TunnelStaticDef::Clear() { MapPathDef::Clear(); }

void TunnelStaticDef::DeclareProperties()
{
    // The base must declare its properties first, or the lookup of "model" would find nothing to
    // change.
    MapPathDef::DeclareProperties();
    // A piece is a model: the key a path hides is its main value.
    if (ScriptValue* v = FindProperty("model"))
        v->SetShown(true)->SetSaved(true);
}

void TunnelStaticDef::RenderEditor(int pass)
{
    if (pass != 1 || !model)
        return;
    model->DrawFlat(GetMatrix());
}

GameObject* TunnelStaticDef::NewGameObject() { return new TunnelStaticObject(this); }
