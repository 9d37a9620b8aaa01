// Player: a participant of a multiplayer game, known on the wire by its peer
// id. The engine owns one local player and at most MAX_REMOTE_PLAYER_NUM
// remote ones. Game thread only.
#pragma once

#include <cstdint>

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SafePointer.h"
#include "Engine/Scene/Entity.h"


constexpr uint32_t PEER_NULL_ID = 0xFFFFFFFFu;
constexpr uint32_t MAX_REMOTE_PLAYER_NUM = 1;

// Reflected as "Player" (no properties); scripts see it under that class.
class Player : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(Player)

public:
    Player() = default;
    Player(bool isLocal, uint32_t controllerIndex, uint32_t peerId)
        : IsLocalPlayer(isLocal), ControllerIndex(controllerIndex), PeerID(peerId)
    {
    }

    bool IsLocal() const { return IsLocalPlayer; }
    bool IsConnected() const { return Connected; }
    Entity* GetPlayerController() const { return PlayerController.Get(); }
    void SetPlayerControllerRaw(Entity* entity) { PlayerController = entity; }
    uint32_t GetControllerIndex() const { return ControllerIndex; }
    uint32_t GetPeerID() const { return PeerID; }
    uint32_t GetReliableMethodSendID() const { return ReliableMethodSendID; }
    uint32_t GetReliableMethodAckID() const { return ReliableMethodAckID; }
    // Not connected, both method counters 0 (the game ended).
    void Reset()
    {
        Connected = false;
        ReliableMethodSendID = 0;
        ReliableMethodAckID = 0;
    }

    bool IsLocalPlayer = false;
    bool Connected = false;
    SafePointer<Entity> PlayerController;
    uint32_t ControllerIndex = 0;
    uint32_t PeerID = 0;
    uint32_t ReliableMethodSendID = 0;
    uint32_t ReliableMethodAckID = 0;
};
