// ---- common.glsl: declarations shared by every program ----
#ifdef VERT_SHADER
#define VARYING out
#else
#define VARYING in
#endif
#ifndef USE_NMAP
#define USE_NMAP xyzw
#endif
#ifndef DISCARD_VAL
#define DISCARD_VAL 0.5
#endif
#ifndef GAME_ZNEAR
#define GAME_ZNEAR 1.5
#endif
#ifndef GAME_ZFAR
#define GAME_ZFAR 4500.0
#endif

#if NUM_PARAM > 0
uniform vec4 param[NUM_PARAM];
#endif
struct SceneBlock { vec4 asParam[6]; vec4 sunDir; };
struct FrameBlock { vec4 pvMatT[4]; vec4 camPos; vec4 playerBB; };
struct CsmBlock { vec4 prjMat0[3]; vec4 prjMat1[3]; };
uniform SceneBlock scene;
uniform FrameBlock frame;

vec4 ProjectWorld(vec3 p)
{
    vec4 q = vec4(p, 1.0);
    return vec4(dot(frame.pvMatT[0], q), dot(frame.pvMatT[1], q), dot(frame.pvMatT[2], q), dot(frame.pvMatT[3], q));
}

// Packed generic vertices (layout 32): a unit component c is stored as the byte c * 127 + 127 and read back
// normalised (byte / 255); the palette slot rides in a fourth byte.
vec3 UnpackGenericUnit(vec3 b) { return b * (255.0 / 127.0) - 1.0; }
int GenericBone(float slot) { return int(slot * 255.0 + 0.5); }

vec3 TransformRows(vec4 r0, vec4 r1, vec4 r2, vec4 p) { return vec3(dot(r0, p), dot(r1, p), dot(r2, p)); }
vec3 RotateRows(vec4 r0, vec4 r1, vec4 r2, vec3 n) { return vec3(dot(r0.xyz, n), dot(r1.xyz, n), dot(r2.xyz, n)); }

// A forest billboard's corner: the tree's place plus the card's corner scaled by the variant's record B (the
// card's width in rows 0 x and 2 z, its height in row 1 y); the record's w column (the heading's atlas column,
// the kind's atlas row) shifts the atlas coordinates. The card itself already faces the view.
vec3 ForestCardWorld(vec3 tree, vec3 corner, vec4 b0, vec4 b1, vec4 b2, out vec2 uvShift)
{
    uvShift = vec2(b0.w, b1.w);
    return tree + vec3(corner.x * b0.x, corner.y * b1.y, corner.z * b2.z);
}

// scene.sunDir points toward the sun. Every surface keeps SUN_FLOOR whatever the sun does; `lit` (1 in the
// sun, 0 in a cast shadow) scales only the direct part above it, so a shadowed surface looks like one turned
// away from the sun, and a face already turned away is left as it is.
#define SUN_FLOOR 0.35
// The Unit forms take a normal the caller has normalised already (normalising it again costs a square root
// and four multiplies at every pixel on the software rasterizer, for a change of a rounding step at most).
// scene.sunDir.xyz comes unit length (straight up without a sun), so it is not normalised here either.
float SunLightUnit(vec3 unitN, float lit)
{
    return SUN_FLOOR + (1.0 - SUN_FLOOR) * max(dot(unitN, scene.sunDir.xyz), 0.0) * lit;
}
float SunLightShadowed(vec3 n, float lit) { return SunLightUnit(normalize(n), lit); }
float SunLight(vec3 n) { return SunLightShadowed(n, 1.0); }

// The screen-quad model: mesh 0's corners carry their number in z (0.1, 1.1, 2.1) and lie at depth 0;
// the other meshes carry their depth in z.
bool IsCornerZ(float z) { return z > 1.0 || abs(z - 0.1) < 1e-4; }
float ScreenQuadDepth(float z) { return IsCornerZ(z) ? 0.0 : z; }
int CornerIndex(float z) { return int(z); }

// Fog transmittance over distance s along a ray whose vertical component is y, from the scene block's
// falloff h (asParam[2].y) and coefficients A, B (asParam[2].zw).
float FogTransmittance(float s, float y)
{
    vec4 f = scene.asParam[2];
    float k = -f.y * y * s + exp2(-10.0);
    float ratio = abs(k) > 1e-7 ? (exp2(k) - 1.0) / k : 0.6931472;
    return clamp(exp2(ratio * (f.z * s + f.w)), 0.0, 1.0);
}

// The sky's colour in a direction: the sun radiance (asParam[1]) shaped by the bilinear gradient
// (asParam[3]) above the horizon and the ground term (asParam[5]) below it, with the sun's disc around
// sunDir (unit length).
vec3 SkyColorToward(vec3 dir, vec3 sunDir)
{
    vec4 g = scene.asParam[3];
    float v = clamp(dir.y, 0.0, 1.0);
    float upper = g.w + g.z + (g.y + g.x) * v;
    vec4 low = scene.asParam[5];
    float lower = low.y + low.x * clamp(-dir.y * 4.0, 0.0, 1.0);
    float shade = dir.y >= 0.0 ? upper : lower;
    vec3 c = scene.asParam[1].rgb * shade * 0.8;
    // The disc's falloff, the cosine to the 512th power, by nine squarings: llvmpipe evaluates pow() as a
    // log2 and an exp2 at every pixel. (The two differ by far less than a colour step.)
    float sun = max(dot(dir, sunDir), 0.0);
    for (int i = 0; i < 9; ++i)
        sun *= sun;
    return c + scene.asParam[0].rgb * sun * 8.0;
}

// The same with the scene's sun direction (normalised here, at every pixel).
vec3 SkyColor(vec3 dir) { return SkyColorToward(dir, normalize(scene.sunDir.xyz + vec3(0.0, 1e-6, 0.0))); }

// The sea's wave height at a world point: amplitude * |2 frac(0.01 (x + z) + 0.25 T) - 1|, T the shader time
// (frame.camPos.w); the game's floating objects read the same function.
float WaterWave(vec2 xz, float amplitude)
{
    float p = 0.01 * (xz.x + xz.y) + 0.25 * frame.camPos.w;
    return amplitude * abs(2.0 * fract(p) - 1.0);
}

#ifndef VERT_SHADER
// The cloud layer of the sky texture over a sky colour: the texture lies on a plane above the camera and
// scrolls with the cloud phase; its grey level times alpha is the cover, so an unbound texture (black)
// adds no cloud. Clouds thin out toward the horizon and take the sun's colour.
vec3 SkyClouds(vec3 c, vec3 dir, sampler2D clouds, float phase, vec3 sun)
{
    if (dir.y <= 0.02)
        return c;
    vec2 uv = dir.xz / dir.y * 0.2 + vec2(phase, 0.37 * phase);
    vec4 t = texture(clouds, uv);
    float cover = clamp(dot(t.rgb, vec3(0.3333)) * t.a, 0.0, 1.0) * smoothstep(0.02, 0.25, dir.y);
    return mix(c, t.rgb * (0.55 + 0.45 * sun), cover);
}
#endif

// Filmic curve of the post tuning values: x (A x + B) / (x (C x + D) + E), A..D the tuning vector, E the
// tuning scalar, after an exposure of 1.6.
vec3 FilmicToneMap(vec3 x, vec4 t, float e)
{
    x = max(x * 1.6, vec3(0.0));
    return x * (t.x * x + t.y) / (x * (t.z * x + t.w) + e);
}

// Depth buffer value to view distance.
float LinearizeDepth(float d)
{
    float z = d * 2.0 - 1.0;
    return 2.0 * GAME_ZNEAR * GAME_ZFAR / (GAME_ZFAR + GAME_ZNEAR - z * (GAME_ZFAR - GAME_ZNEAR));
}

vec3 ToneMap(vec3 c) { return c / (c + vec3(1.0)); }
// ---- end of common.glsl ----
