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

vec3 TransformRows(vec4 r0, vec4 r1, vec4 r2, vec4 p) { return vec3(dot(r0, p), dot(r1, p), dot(r2, p)); }
vec3 RotateRows(vec4 r0, vec4 r1, vec4 r2, vec3 n) { return vec3(dot(r0.xyz, n), dot(r1.xyz, n), dot(r2.xyz, n)); }

float SunLight(vec3 n)
{
    vec3 l = length(scene.sunDir.xyz) > 0.0 ? normalize(-scene.sunDir.xyz) : vec3(0.0, 1.0, 0.0);
    return 0.35 + 0.65 * max(dot(normalize(n), l), 0.0);
}

// Depth buffer value to view distance.
float LinearizeDepth(float d)
{
    float z = d * 2.0 - 1.0;
    return 2.0 * GAME_ZNEAR * GAME_ZFAR / (GAME_ZFAR + GAME_ZNEAR - z * (GAME_ZFAR - GAME_ZNEAR));
}

vec3 ToneMap(vec3 c) { return c / (c + vec3(1.0)); }
// ---- end of common.glsl ----
