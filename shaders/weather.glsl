// Weather: rain drops or snow flakes as instanced quads in a box that travels with the camera. The view
// the weather sets is the camera's view times the wind rotation placed at the camera, so positions here
// are relative to the camera in the wind's frame.
// att_pos: the quad corner, att_uv0 its uv; att_inst0: the instance position in the box (xyz) and its
// own value w in [0.05, 0.2). param[0..2]: billboard rows (corner x along row 0, y along row 1);
// param[3].xyz: the scrolled offset minus the camera position; param[4]: (half size, size, 0.5 / half
// size, shape: 0 drops, 1 flakes); param[5]: the tint (the device colour).
VARYING vec2 v_uv;
VARYING float v_fade;
#ifdef VERT_SHADER
in vec2 att_pos;
in vec2 att_uv0;
in vec4 att_inst0;
void main()
{
    float half_ = param[4].x;
    float size = param[4].y;
    // Wrap the scrolled position into [-half, half) around the camera.
    vec3 local = mod(att_inst0.xyz + param[3].xyz + vec3(half_), vec3(size)) - vec3(half_);
    float scale = 0.75 + att_inst0.w * 2.5;
    vec3 p = local + (param[0].xyz * att_pos.x + param[1].xyz * att_pos.y) * scale;
    // Particles fade out toward the edge of the box, so the wrap never pops.
    v_fade = clamp(1.5 - length(local) * param[4].z * 1.5, 0.0, 1.0);
    v_uv = att_uv0;
    gl_Position = ProjectWorld(p);
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main()
{
    vec4 t = texture(tex0, v_uv);
    vec4 tint = param[NUM_PARAM - 1];
    float a = param[4].w > 0.5 ? 0.85 : tint.a;
    FragColor = vec4(t.rgb * tint.rgb, t.a * a * v_fade);
}
#endif
