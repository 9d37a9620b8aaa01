// OstrakTraumaSystem: the daily trauma check of the dwellers and the story
// ending in which a scavenger takes his life. One global object with no
// properties of its own (its saved record is empty). Once a day at most one
// dweller is struck by one effect, drawn from the emotion configuration's
// trauma effects with chances that grow with the dweller's depression; when
// every dweller is Broken the group's collapse is resolved instead. The
// outcomes of the effects are in OstrakTraumaOutcomes.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class OstrakGameEntity;

class OstrakTraumaSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakTraumaSystem)
public:
    OstrakTraumaSystem() = default;
    ~OstrakTraumaSystem() override = default;

    // The daily check: without a scene nothing; with every dweller Broken
    // the collapse is resolved; otherwise pass by pass every dweller draws,
    // and the most depressed of those who drew an effect suffers it.
    void OnDayBegin();

    // The scavenging dweller commits suicide on the location: a Suicide
    // trauma entry, his record out of the scavenge return table (with the
    // diary locked, so no death entry follows), and the game leaves the
    // location. Reported when the game is not in a scavenging night.
    void CommitSuicideOnScavenge(OstrakGameEntity* dweller);

    // The scene has dwellers and all of them are at the lowest morale.
    bool AreAllDwellersBroken() const;
    // A lone dweller may take his life (a draw above one half) or gets a
    // stamp; a group loses one member and the rest get stamps.
    void ResolveAllBroken();
    // One draw of the linear congruential generator against the cumulative
    // chances of the pass's possible effects; 0 for none.
    uint32_t DrawEffect(OstrakGameEntity* dweller, int32_t pass);
    bool IsEffectPossible(OstrakGameEntity* dweller, uint32_t effectId) const;
    // Some item of the season's steal table, not excluded from robberies,
    // is in the shelter's store.
    bool CanRobShelter() const;

    // ---- Outcomes.
    void ApplyEffect(OstrakGameEntity* dweller, uint32_t effectId);
    void ApplyCry(OstrakGameEntity* dweller);
    void ApplyLeftAndRobbedShelter(OstrakGameEntity* dweller);
    void ApplyChat(OstrakGameEntity* dweller, float maxTiredValue);
    void ApplyFight(OstrakGameEntity* dweller);
    void ApplyCigaretteTrauma(OstrakGameEntity* dweller);
    void ApplyDrunkTrauma(OstrakGameEntity* dweller);
    void ApplyChildHelp(OstrakGameEntity* child);
    void ApplyChildLeft(OstrakGameEntity* child);

    // The adult a child turns to: its protector, otherwise the dweller it
    // has the most interaction points with (the first on ties); null when
    // the child is alone.
    static OstrakGameEntity* FindChildAdult(OstrakGameEntity* child);
    // Kills the dweller with the cause and takes it out of the scene, with
    // the diary's entries held back meanwhile.
    static void RemoveDweller(OstrakGameEntity* dweller, const NameString& cause);
    // The dweller state (-1 when nobody answers) and its change.
    static int32_t GetDwellerState(OstrakGameEntity* dweller);
    static void SetDwellerState(OstrakGameEntity* dweller, int32_t state);
    // The name of the character's personal record; empty for none.
    static NameString GetPersonalName(OstrakGameEntity* character);
};

extern OstrakTraumaSystem gOstrakTraumaSystem;
