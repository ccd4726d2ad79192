#pragma once
// The ruins of a destroyed building: a GameObjectModel whose parts are only the meshes named "dmg_off..."
// (plus the usual "body"/"base" root), each as a high-detail damaged mesh. They draw nothing until the
// owner switches the model to its damaged look (SetPartsDamaged(true)) at high detail.
#include "SDK/GameObjects/GameObjectModel.h"

class BuildingModelDestroyed : public GameObjectModel
{
  public:
    ~BuildingModelDestroyed() override = default;
    // A null model only re-applies high detail.
    void Load(Model* newModel) override;

    // Texture formats whose texture names decide a ruin part's render kind; other formats stay opaque.
    static bool NameRulesApplyToFormat(int format);
};
