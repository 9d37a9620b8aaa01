// GameCenter: the platform's online-player service as the engine asks it.
// Only the questions the game delegate's defaults ask are here.
#pragma once

class GameCenter
{
public:
    // Whether the Game Center support is set up and the local player is
    // authenticated.
    static bool IsAuthenticated();
    // The matchmaking interface; nothing on this platform.
    static void OpenMatchmakingUI(bool show);
};
