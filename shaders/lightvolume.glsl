// Light volumes of the deferred path: one instanced icosahedron per visible light, back faces drawn where
// they lie behind the scene (depth test "greater", additive). Instance attributes: att_inst0 (position,
// radius), att_inst1 (cone direction times cone scale, cone bias), att_inst2 (colour, 1 / radius^2).
// Parameter 0: the view's z axis (pointing back toward the camera). tex0 the scene depth, tex1 normals.
VARYING vec3 v_ray;
VARYING vec4 v_light;
VARYING vec4 v_cone;
VARYING vec4 v_color;
#ifdef VERT_SHADER
in vec3 att_pos;
in vec4 att_inst0;
in vec4 att_inst1;
in vec4 att_inst2;
void main()
{
    // The icosahedron's faces lie inside the unit sphere (inradius 0.7947): grow it to enclose the sphere.
    vec3 world = att_inst0.xyz + att_pos * (att_inst0.w * 1.2584);
    v_ray = world - frame.camPos.xyz;
    v_light = att_inst0;
    v_cone = att_inst1;
    v_color = att_inst2;
    gl_Position = ProjectWorld(world);
}
#else
uniform sampler2D tex0;
uniform sampler2D tex1;
out vec4 FragColor;
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(tex0, 0));
    float dist = LinearizeDepth(texture(tex0, uv).r);
    vec3 forward = -param[0].xyz;
    float along = dot(v_ray, forward);
    if (along <= 1e-6)
        discard;
    // Position from depth: the scene point on this pixel's ray at the stored view distance.
    vec3 world = frame.camPos.xyz + v_ray * (dist / along);
    vec3 n = normalize(texture(tex1, uv).xyz * 2.0 - 1.0);
    vec3 toLight = v_light.xyz - world;
    float d2 = dot(toLight, toLight);
    float falloff = clamp(1.0 - d2 * v_color.w, 0.0, 1.0);
    falloff *= falloff;
    vec3 l = toLight * inversesqrt(max(d2, 1e-8));
    float cone = clamp(dot(v_cone.xyz, l) + v_cone.w, 0.0, 1.0);
    float diffuse = max(dot(n, l), 0.0);
    FragColor = vec4(v_color.rgb * (falloff * cone * diffuse), 0.0);
}
#endif
