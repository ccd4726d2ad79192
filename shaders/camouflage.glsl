// The tank camouflage: five paint colours banded over layered noise (tex0, a 256 x 256 random texture), drawn
// once into the camouflage texture. param[0..4] the colours; param[5] the four band thresholds and param[6]
// where each band's soft edge ends; param[7] (x, y) scale and (z) warp scale and (w) warp frequency of the
// large blots; param[8] (x, y) scale of the detail layer; param[9] the layer weights; param[10] an offset.
// Needs NUM_PARAM >= 11. Any mesh of the screen-quad model.
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec3 att_pos;
void main()
{
    v_uv = att_pos.xy * 0.5 + 0.5;
    gl_Position = vec4(att_pos.xy, ScreenQuadDepth(att_pos.z), 1.0);
}
#else
uniform sampler2D tex0;
out vec4 FragColor;

float CamoNoise(vec2 p)
{
    // The noise texture repeats, so whole-number scales keep the camouflage seamless across its edges.
    return texture(tex0, p / 256.0 * 16.0).r;
}

void main()
{
    vec2 uv = v_uv + param[10].xy;
    vec2 warp = vec2(CamoNoise(uv * (1.0 + param[7].z)), CamoNoise(uv.yx * (1.0 + param[7].z) + 0.5));
    vec2 p = uv * (1.0 + floor(param[7].xy)) + (warp - 0.5) * (param[7].w / 80.0);
    float blots = CamoNoise(p);
    float detail = CamoNoise(uv * (1.0 + floor(param[8].xy)));
    vec4 w = 0.25 + param[9] / 8.0;
    float n = clamp((blots * (w.x + w.y) + detail * (w.z + w.w) * 0.5) / (w.x + w.y + (w.z + w.w) * 0.5), 0.0, 1.0);
    vec3 colour = param[0].rgb;
    colour = mix(colour, param[1].rgb, smoothstep(param[5].x, param[6].x, n));
    colour = mix(colour, param[2].rgb, smoothstep(param[5].y + 0.1, param[6].y + 0.1, n));
    colour = mix(colour, param[3].rgb, smoothstep(param[5].z + 0.2, param[6].z + 0.2, n));
    colour = mix(colour, param[4].rgb, smoothstep(param[5].w + 0.3, param[6].w + 0.3, n));
    FragColor = vec4(colour, 1.0);
}
#endif
