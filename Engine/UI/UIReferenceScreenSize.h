// The user interface's reference (design) screen size in pixels. The UI
// system sets it from the project settings; cameras and others only read it.
#pragma once

struct UIScreenSize
{
    float Width;
    float Height;
};

// Game thread only. Starts at the project's default UI screen.
inline UIScreenSize UIReferenceScreenSize = {1280.0f, 720.0f};
