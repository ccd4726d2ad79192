#pragma once
// Small live 3D models inside ordinary 2D rectangles: a card's part on its tile and a whole tank on a tank
// tile or the card display. Each widget keeps a ModelViewState (hover zoom, idle spin, light colours) and calls
// DrawModelInRect while it draws in 2D; the call switches the device to a 3D viewport over the rectangle,
// frames the model from its bounds, lights it with the cards' lighting texture and puts every device state,
// matrix and the viewport back afterwards.
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

class TankAsmPart;
class TankDisplayObject;

class ModelViewState
{
  public:
    // Also loads the cards' lighting textures.
    ModelViewState();

    // Each fixed step with the frame time.
    void Update(bool hovered);
    void Step(bool hovered, float dt);
    // The light colour between rest and full hover.
    void LightColour(float out[4]) const;

    Vector3 target;         // model point placed at the view centre
    Vector3 spare;          // kept for the widgets; the drawing does not read it
    float hover = 0.0f;     // 0..1: how far the hover zoom has gone
    float spinPhase = 0.0f; // 0..1: phase of the idle turn
    float restLight[4] = {3.0f, 3.0f, 2.6f, 2.5f};
    float hoverLight[4] = {3.4f, 3.4f, 3.0f, 1.0f};
};

// The two kinds of model a view draws.
struct ModelViewVariant
{
    float yaw;
    float pitch;
    float fieldOfView;
    bool alwaysScissor;
    int previewMarker;
};
extern const ModelViewVariant kPartModelView;
extern const ModelViewVariant kTankModelView;

// How a model of the given half size (after the view's rotation) is framed.
struct ModelViewFraming
{
    float radius;   // max(hx, hz)
    float distance; // (2 - 0.25 hover) radius
    float lift;     // -0.2 hy
};
ModelViewFraming ComputeModelViewFraming(const Vector3& halfSize, float hover);
// The orbit angle of a view whose rectangle starts at x of a viewport vw wide, in (-pi, pi].
float ModelViewOrbitAngle(int x, int viewportWidth, float hover);
// The half size of a box of that half size under the rotation.
Vector3 RotatedHalfSize(const Matrix& rotation, const Vector3& half);

// Draws into the screen rectangle (x, y, w, h), top-left pixel coordinates, inside 2D drawing. clip scissors
// the part's view to the 2D clip rectangle (the tank's always is). False when nothing was drawn: a
// rectangle off the viewport or 1 pixel wide or tall, an empty clip rectangle, a model without bounds.
bool DrawModelInRect(ModelViewState& s, TankAsmPart* part, bool clip, int x, int y, int w, int h,
                     float extraDistance = 0.0f, float extraYaw = 0.0f);
bool DrawModelInRect(ModelViewState& s, TankDisplayObject* tank, bool clip, int x, int y, int w, int h,
                     float extraDistance = 0.0f, float extraYaw = 0.0f);
