#include "Menus/CustomControls/TankModelView.h"

#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderStates.h"

namespace tank_model_view
{
float ViewDistance(float modelSize) { return 0.75f * (modelSize < 4.0f ? 2.5f * modelSize : 2.0f * modelSize); }

bool Draw(TankObject* tank, const RenderRect& view, const Matrix& look, const Matrix& projection, bool evenIfHidden)
{
    Graphics* device = Graphics::GetInstance();
    TankAsmModel* model = tank ? tank->model : nullptr;
    // The score rows' small views leave out a tank the match hides (out of its view or too far): showing it
    // there every frame would keep its effects awake. The details page is about that one tank and shows it for
    // the draw alone (no step runs in between, so its effects never emit).
    if (!device || !model || (!model->visible && !evenIfHidden) || view.width <= 0 || view.height <= 0)
        return false;
    const bool wasHidden = !model->visible;
    if (wasHidden)
        model->SetVisible(true);
    const DeviceStateSnapshot saved = device->CaptureStates();
    StencilState* oldStencil = device->stencilState;
    const RenderRect oldViewport = device->GetViewport();
    const Matrix oldView = device->GetViewMatrix(), oldProjection = device->GetProjectionMatrix();
    device->SetViewport(view);
    float size = 4.0f;
    if (const TankAsmPart::Bounds* b = model->GetLocalBounds())
        size = 2.0f * b->halfExtents.Length();
    const Vector3 centre = tank->GetPosition();
    Matrix toModel = Matrix::MakeUniformScale(1.0f);
    toModel.SetTranslation(Vector3(-centre.x, -centre.y, -centre.z));
    Matrix back = Matrix::MakeUniformScale(1.0f);
    back.SetTranslation(Vector3(0.0f, 0.0f, -ViewDistance(size)));
    device->SetViewMatrix(Matrix::Multiply(back, Matrix::Multiply(look, toModel)));
    device->SetProjectionMatrix(projection);
    device->CommitCameraMatrices();
    // The target's depth there still holds the match behind the menus: the view starts at the far plane.
    if (device->renderer)
        device->renderer->DrawQuadWithoutColor();
    // The body and the belts; the match's outline marks stay the match's business.
    const bool outlined = model->outlined;
    model->outlined = false;
    model->Render(1);
    model->Render(2);
    model->outlined = outlined;
    if (wasHidden)
        model->SetVisible(false);
    device->SetViewport(oldViewport);
    device->SetViewMatrix(oldView);
    device->SetProjectionMatrix(oldProjection);
    device->CommitCameraMatrices();
    device->stencilState = oldStencil;
    device->RestoreStates(saved);
    return true;
}
} // namespace tank_model_view
