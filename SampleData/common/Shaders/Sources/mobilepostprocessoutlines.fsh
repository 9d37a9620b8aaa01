#include "Include/Common.glh"

// The outline target holds one channel per group (red hostile, green
// friendly, blue neutral). An edge is where a neighbour is covered and the
// pixel is not: per channel, max(max of the four neighbours - centre, 0),
// times the group's colour, added to the image.

// Block "MobilePostprocessOutlinesPixelPerDrawCall".
uniform vec4 HostileColor;
uniform vec4 FriendlyColor;
uniform vec4 NeutralColor;
uniform sampler2D Texture2;

varying highp vec2 OutlineUV;
varying highp vec4 NeighbourUV0;
varying highp vec4 NeighbourUV1;

void main()
{
    vec3 centre = texture2D(Texture2, OutlineUV).rgb;
    vec3 neighbours = max(max(texture2D(Texture2, NeighbourUV0.xy).rgb, texture2D(Texture2, NeighbourUV0.zw).rgb),
                          max(texture2D(Texture2, NeighbourUV1.xy).rgb, texture2D(Texture2, NeighbourUV1.zw).rgb));
    vec3 edge = max(neighbours - centre, vec3(0.0));
    vec3 color = edge.r * HostileColor.rgb + edge.g * FriendlyColor.rgb + edge.b * NeutralColor.rgb;
    gl_FragColor = vec4(color, 0.0);
}
