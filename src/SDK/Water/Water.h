#pragma once
// The scene's water: the sea at height 0 that fills the map. It owns the reflection target (the scene drawn
// mirrored about the sea level), the map's water settings, the surface meshes of its technique, the wave
// height every floating object reads, and the bubbles around an under-water camera. Two techniques derive
// from it (WaterTechniques.h): a static-normal-map disc at detail 0 and above, an animated grid below.
#include "SDK/math/Color.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"
#include "SDK/Water/WaterSettings.h"

class Model;
class OcclusionQuery;
class RenderBuffer;
class Texture2D;

class EnvInstanceRenderer;
class GeoTerrain;

class Water
{
public:
    // Settings at their defaults, the default colour, the reflection target for the active render target
    // and the bubble texture (with a device).
    Water();
    // Deletes the reflection target and the model; the extra texture is only released (it was handed in).
    virtual ~Water();
    Water(const Water&) = delete;
    Water& operator=(const Water&) = delete;

    // The map's water, or null.
    static Water* GetCurrent() { return s_current; }

    // --- technique operations ---------------------------------------------------------------------------
    // Follows the camera (amplitude fade, mesh choice, drift); dt is the frame step's time.
    virtual void Update(const Vector3& camera, float dt) { (void)camera, (void)dt; }
    virtual void Render() {}
    virtual void BindNormalMap() {}
    virtual void RenderFarDisc() {}
    // The bubbles around an under-water camera (the weather's particle batch with the bubble sprite).
    virtual void RenderExtras();
    // Turns the bubble field slowly and moves it along its forward axis, 4 units per second, wrapped into
    // the weather's box.
    virtual void UpdateDrift(float time, float dt);
    virtual float GetHeightAt(const Vector3& p) const { return WaveHeight(p.x, p.z); }
    // amplitude * |2 frac(0.01 (x + z) + 0.25 T) - 1|: a triangle wave between 0 and the amplitude, a period
    // of 100 units of x + z, moving one period every 4 units of T (the shader time).
    virtual float WaveHeight(float x, float z) const;
    // True when a query exists and reported no visible samples.
    virtual bool IsOccluded() const;

    // Surface height at (x, z): the water's own wave function when it has one, else WaveHeight.
    float GetHeight(float x, float z) const;

    // The reflection target follows the active render target's size (GetReflectionTargetSize); a target of
    // another size is replaced, `force` replaces it anyway. Nothing without a device.
    void SetupRenderBuffers(bool force);
    // The mirrored scene into the reflection target: the sky dome, then the terrain and (WaterReflectsProps)
    // the props with heights stretched by 1.25 and front faces culled (the mirror turns the winding), clipped
    // at the sea level by an oblique near plane. Leaves the camera's matrices current.
    void RenderReflection();
    // The under-water view; there is no refraction target, so nothing is drawn.
    void RenderRefraction() {}
    // The texture the map's terrain step hands over; the water holds a reference and never deletes it.
    void SetExtraTexture(Texture2D* texture);

    int reflectedProps = 0; // props drawn by the last reflection pass
    EnvInstanceRenderer* reflectionProps = nullptr; // owned: the mirror's environment view, made on first use
    float scaleValue = 0.0f;
    float waveAmplitude = 1.0f; // world units; the techniques fade it with the camera's speed
    float waveTime = 0.0f;      // the shader time T the wave runs on
    float (*waveFunction)(float x, float z) = nullptr;
    OcclusionQuery* occlusionQuery = nullptr; // owned by the query pool
    RenderBuffer* reflectionTarget = nullptr; // the mirrored scene; owned
    Texture2D* bubbleTexture = nullptr;       // one reference held
    Texture2D* extraTexture = nullptr;        // handed over; one reference held
    Model* model = nullptr;                   // the technique's surface meshes; owned
    Vector3 cameraPosition;
    Color waterColor = Color(3, 38, 44, 255);
    Vector3 driftOffset;
    Quaternion driftRotation;
    WaterSettings settings;

protected:
    // The water's own textures (loaded here, a reference held): deleted when no other holder is left.
    static Texture2D* HoldTexture(Texture2D* texture);
    static void DropTexture(Texture2D*& texture);

private:
    static Water* s_current;
};

// The water colour a map's terrain record gives as three byte values in floats: each rounded into 0..255, a
// value that is not a number reads 0; alpha 255.
Color WaterColorFromMap(const float rgb[3]);

// The projection whose near plane is replaced by `viewPlane` (a plane in view space, kept side positive), so
// that nothing on the other side is drawn. A plane the camera stands on the wrong side of, or one that leaves
// a zero divisor, keeps the projection (the zero divisor is reported first).
Matrix MakeObliqueProjection(const Matrix& projection, const Vector4& viewPlane);

// Whether the reflection pass mirrors the props: detail level 0 or richer, the camera below 50 units and the
// props active.
bool WaterReflectsProps(int detailLevel, float cameraHeight, bool propsActive);

// The centre of the bubble field around an under-water camera: under the camera, never above -boxHalfSize.
Vector3 WaterBubbleFieldCentre(const Vector3& camera, float boxHalfSize);

// The tint over an under-water view: (0, 191, 255) modulated by the sun colour (0..1 per channel), in
// 0..1; alpha 0. The two quads take alphas 200/255 (the water around) and 100/255 (the surface above).
Vector4 WaterUnderTint(const Vector3& sunColor);

// The default wave: amplitude * |2 frac((x + z) * 0.01 + time * 0.25) - 1| of the current water (world
// units); 0 without water.
float GetWaveHeight(float x, float z);

#include "SDK/Water/WaterSettings.h"

#include <cstdint>
#include <vector>


// The reflection target for a render target of w x h: both halved, then halved again while either is
// 1024 or more; never below 1 x 1 so a tiny or empty target still gets a valid buffer.
struct WaterTargetSize
{
    int width;
    int height;
};
WaterTargetSize GetReflectionTargetSize(int width, int height);

// Wave amplitude from the camera's travel over one step: full up to 50 units per second, 0.001 from 100
// on. A zero step with no travel counts as standing still; with travel, as infinitely fast.
float WaterAmplitudeForTravel(float distance, float dt);

// The disc mesh for a terrain of the given full width (twice its bounding box maximum x; 10000 without a
// terrain): 1 up to 4000, else 2.
int WaterDiscMeshForTerrainWidth(float fullWidth);

// The animated sequence: phase += rate * dt; on reaching 1 the frame advances by one (modulo 60) and the
// phase keeps its fractional part. Non-finite gains are ignored.
void StepWaterAnimation(float& phase, int& frame, float rate, float dt);

// Side of the square water grid for a target vertex count: min(floor(sqrt(a)), 180), made odd.
int WaterGridSide(int targetCount);

// A surface mesh as the techniques build it: positions (three floats per vertex for the disc, two for the
// grid) and 16-bit strip indices.
struct WaterMeshData
{
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    float boundingRadius = 0.0f;
};

// Radial disc: centre vertex, then `rings` rings per segment crowding toward the centre; index count
// (2N - 2)(S + 2) + 2S + 2.
WaterMeshData BuildWaterDiscMesh(int segments, int rings, float radius);

// The parts of a disc built by BuildWaterDiscMesh(segments, rings, ...) that may show a pixel over a terrain:
// the disc's strip as (first index, index count) pairs, each starting at an even index, so every sub-strip
// draws the same triangles, vertex order included, as the whole strip does. A quad of two rings and two
// segments is left out when all of it lies over patches the terrain draws this frame (currentLod >= 0) whose
// lowest sample stands at least `margin(d)` above the sea's top: a drawn patch's triangles use only its own
// samples, so there the ground is above the water, and a camera above the ground sees the ground first. The
// margin, 1 m plus 64 steps of a 24-bit depth buffer at the quad's far distance d (near plane `nearPlane`),
// keeps the ground clearly in front where a depth test decides. The centre fan is always drawn. The whole
// strip is one pair unless the camera stands over the grid, above the sea's top, and clears the drawn ground
// within `nearReach` (the farthest a point nearer than the near plane can be in the view) by that reach:
// closer ground is clipped away and would let the sea show. A quad is kept too unless every patch between
// the camera and it (that may be drawn from above) is drawn, so that the ground a ray crosses on its way to
// it is there. `offset` is where the mesh is placed (its y 0).
struct WaterDiscCull
{
    Vector3 eye;            // the camera
    Vector3 offset;         // the mesh's placement (x, z; y 0)
    float seaTop = 0.0f;    // the wave's amplitude: the surface lies between 0 and it
    float nearPlane = 1.5f;
    float nearReach = 3.0f; // world units
};
void ChooseWaterDiscRanges(const WaterMeshData& disc, int segments, int rings, const GeoTerrain* terrain,
                           const WaterDiscCull& view, std::vector<uint32_t>& ranges);

// Spacing rules of the grid: c(i, half) for i = 1 .. half.
enum class WaterGridSpacing
{
    Coarse, // even steps of 4500 / half
    Fine,   // 2 units out to 160, then the outer ten lines in steps of 450 to 4500
};
float WaterGridCoordinate(WaterGridSpacing rule, int i, int half);

// Square grid of n x n vertices (n = WaterGridSide(targetCount)) with 2n^2 - 2 strip indices.
WaterMeshData BuildWaterGridMesh(int targetCount, WaterGridSpacing rule);

// The technique the scene set-up creates: 2 (animated grid) below detail level 0, else 1 (static disc).
int ChooseWaterTechnique(int detailLevel);
