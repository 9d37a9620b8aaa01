// The argument and answer records of game events whose records are shared
// by several components (Ostrak/Entities/OstrakEvents.h names the events).
// Senders fill the preset values given here before sending; answering
// components overwrite what they know.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"

class Entity;
struct OstrakItemElementConfig;

// OSTRAK_EVENT_GETPSYCHEINFO: a character's psyche type and, while an adult
// is traumatised, its sub-type. Both empty before the call.
struct OstrakPsycheInfo
{
    NameString PsycheTag;
    NameString PsycheTagModifier;
};

// OSTRAK_EVENT_GETCHILDPROTECTOR: a child's answer about its protector. The
// sender presets no protector; a child without one leaves the record as sent.
struct OstrakChildProtectorInfo
{
    Entity* Protector = nullptr;                 // not owned; valid during the call
    DynArray<uint16_t> DisplayName;              // UTF-16, zero-terminated when filled
    NameString LocalizedProtectorName;
    int32_t Female = 0;                          // 1 when the protector is not male
    SimpleGUID ProtectorGUID;
};

// OSTRAK_EVENT_GETCHILDINTERACTIONPOINTS: the points a child has gathered
// with the dweller (0 before the call).
struct OstrakChildInteractionPoints
{
    Entity* Dweller = nullptr;  // not owned; valid during the call
    float Points = 0.0f;
};

// OSTRAK_EVENT_ADDCHILDINTERACTIONPOINTS: an adult's interaction with a
// child, named as in the emotion configuration's Interactions.
struct OstrakChildInteraction
{
    Entity* Adult = nullptr;  // not owned; may be null
    NameString InteractionName;
};

// OSTRAK_EVENT_GETCHILDPROTECTORDATA: the factor of the points an adult earns
// with a child (the protector component's; 1 when the adult has none).
struct OstrakChildProtectorData
{
    float Multiplier = 1.0f;
};

// OSTRAK_EVENT_ISTAUGHTTOCRAFTCRAFTING: whether the child was taught to craft
// the item. OSTRAK_EVENT_TEACHCRAFTING carries the item's NameString alone,
// OSTRAK_EVENT_CRAFTINGCOMPLETE the crafted item's OstrakItemElementConfig.
struct OstrakTaughtToCraftInfo
{
    NameString ItemName;
    bool Taught = false;
};

// OSTRAK_EVENT_REDUCEHP: a hit taken by a character.
struct OstrakHitRecord
{
    float Damage = 1.0f;
    SafePointer<Entity> Attacker;
    bool Critical = false;
    // 1 ranged shot; close combat: 2 instant kill, 3 special attack, 4 otherwise.
    int32_t HitType = 0;
    float CooldownTime = 0.0f;
    bool InCover = false;
    // 1 from the front, -1 from behind.
    int32_t ShotDirection = 1;
    bool Kill = false;
    bool Killed = false;  // out
    bool NoHitVisualization = false;
    NameString HitAnimationName;
    bool PushAfterShot = false;
    bool DeathFlag = false;
    // Close combat: the angle in degrees the victim falls at.
    float DeathValue = 0.0f;
};

// OSTRAK_EVENT_GETHP: the hit points, answered by the HP component. Senders
// that want only the current value read the first field.
struct OstrakHPInfo
{
    float Current = 0.0f;
    float Maximum = 0.0f;
};

// OSTRAK_EVENT_SIMULATECLOSECOMBAT: a fight decided without playing it.
struct OstrakCloseCombatSimulation
{
    Entity* Opponent = nullptr;  // in
    Entity* Winner = nullptr;    // out
    float Damage = 0.0f;         // out: what the winner deals
};

// OSTRAK_EVENT_GETCARRIEDITEM: the item definition a character carries in
// each equipment slot (indexed by the definition's Slot, 0 to 5); all null
// before the call.
struct OstrakCarriedItems
{
    static constexpr int SLOT_COUNT = 6;
    NameString Name;
    const OstrakItemElementConfig* Slots[SLOT_COUNT] = {};
};

// OSTRAK_EVENT_PARAMETERVALUECHANGED: sent after every parameter write; Level
// is 2147483647 when the write kept the level.
struct OstrakParameterValueChanged
{
    NameString Name;
    float Value = 0.0f;
    int32_t Level = 0;
};

// OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY: the parameter component derives the
// dependent parameters (storing the levels first when StoreLevels is set).
struct OstrakSolveParameterDependency
{
    bool StoreLevels = false;
};

// OSTRAK_EVENT_TICKPARAMETERS: the natural ticking of the parameters; the
// names in LockedStates (the entity's list, not owned) are skipped.
struct OstrakTickParameters
{
    bool Flag = false;
    const DynArray<NameString>* LockedStates = nullptr;
};

// OSTRAK_EVENT_INCREASEPARAMETERLEVEL: steps the level of a parameter by the
// amount (whole levels; the parameter component truncates it toward zero),
// rounding by the behaviour (0 none, 1 floor, 2 ceil).
struct OstrakIncreaseParameterLevel
{
    NameString Name;
    float Amount = 0.0f;
    uint32_t Behaviour = 0;
};

// OSTRAK_EVENT_REDUCEPARAMLEVEL: lowers a level without letting it kill.
struct OstrakReduceParameterLevel
{
    NameString Name;
    int32_t Amount = 0;
};

// OSTRAK_EVENT_GET_MAX_LEVEL and OSTRAK_EVENT_GET_PARAM_STEP: a number the
// parameter rules give for a parameter; Result keeps the asker's preset when
// nobody answers.
struct OstrakParameterQuery
{
    NameString Name;
    int32_t Result = 0;
};

// OSTRAK_EVENT_REWRITESHELTERPARAMS: the entity whose parameters the rules
// rewrite from (null for none).
struct OstrakRewriteShelterParams
{
    Entity* Source = nullptr;  // not owned; valid during the call
};

// OSTRAK_EVENT_BLOCKDEATHFROMPARAMS: whether the parameters may kill.
struct OstrakBlockDeathFromParams
{
    bool Block = false;
};

// OSTRAK_EVENT_ISINRANGE: does the listener sense the entity? Its sensor
// answers from its sight list: in sight (with whether it is truly in sight,
// not hidden by a cover), or out of sight but still remembered. All clear
// before the call.
struct OstrakIsInRangeQuery
{
    Entity* Target = nullptr;  // not owned
    bool InRange = false;
    bool TrulyInSight = false;
    bool Remembered = false;
};

// OSTRAK_EVENT_CANBEINRANGE: could the listener see Target from Position
// (within Range, or its own sight range when Range < 0)? Answerers set Answer.
struct OstrakCanBeInRangeRecord
{
    Entity* Target = nullptr;  // not owned; valid during the call
    Vector Position{0.0f, 0.0f, 0.0f, 1.0f};
    float Range = -1.0f;
    uint8_t Answer = 0;
};

// OSTRAK_EVENT_SPEAK: what a character is asked to say, a list of text ids
// spoken in turn, and how.
struct SpeechRequest
{
    DynArray<NameString> Texts;
    DynArray<NameString> Animations;  // one is drawn and played as the request arrives
    int32_t Mode = 1;
    bool Queued = false;  // waits for the speech in progress
    bool ShowBubble = true;
    bool ExactTextIds = false;  // string paths used as they are
    int32_t Priority = 0;       // a shown bubble of higher priority refuses the request
    bool Localized = true;
    float Delay = 0.0f;  // above 0: queued for that long
    NameString SpeechClass;
    bool EventText = false;
    uint32_t EventTextsToFetch = 1;
    SafePointer<Entity> Target;  // the listener
    bool SequencedSpeak = false;
    bool SequencedSpeakWithLoop = false;
    bool SkipRepetitionFilter = false;
    int32_t SequenceIndex = 0;
    DynArray<uint16_t> TargetName;  // UTF-16; the listener's name without a Target
    int32_t TargetGender = 0;
    bool TargetBlockingSpeak = false;
    bool MarkDuringSpeech = false;  // "DuringSpeech" on the speaker while the bubble lasts
    float MinVisibleTime = 0.0f;    // 0: by the text's length
};

// OSTRAK_EVENT_SUFFER: a suffering animation asked of the movement: the
// animation stem, the length of its idle part (0 or less: once), and how it
// mixes with what the character does; Accepted is the answer.
struct OstrakSufferRequest
{
    NameString Stem;
    float Duration = -1.0f;
    bool Resume = false;
    bool Accepted = false;
    bool AsPush = false;
    bool Overlay = false;
    bool Interruptible = false;
    bool DuringTurns = false;
};

// OSTRAK_EVENT_CONSUME_STIMULANT: a stimulant taken (kind 1, 2 or 4).
struct OstrakStimulantConsumption
{
    int32_t Kind = 0;
    int32_t Value = 0;
    bool Flag1 = false;
    bool Flag2 = false;
};

// OSTRAK_EVENT_APPLYRECOVERY: what a rest at a work place gave a parameter.
struct OstrakApplyRecovery
{
    NameString Name;
    float Amount = 0.0f;
};

// OSTRAK_EVENT_GET_STIMULANTS_INFO: a character's needs of coffee and smoke
// (-1: not answered) and whether it had its coffee and its cigarette today.
struct OstrakStimulantsInfo
{
    int32_t CoffeeNeed = -1;
    int32_t SmokeNeed = -1;
    int32_t Given = -1;
    bool HadCoffee = false;
    bool HadCigarette = false;
};

// ---- Crafting and upgrading: the records an item entity sends to its
// crafting or upgrade component; the component writes the answer fields.
class OstrakInventoryContainer;
class OstrakCraftingComponent;

// OSTRAK_EVENT_BEGINORCONTINUECRAFTING / OSTRAK_EVENT_BEGINORCONTINUEUPGRADING:
// the operator who begins or continues the craft; cleared Allowed refuses
// an operator who may not continue it.
struct OstrakCraftingContinueRequest
{
    OstrakInventoryContainer* SourceContainer = nullptr;  // the shelter's shared stock
    Entity* Operator = nullptr;
    bool Allowed = true;
};

// OSTRAK_EVENT_GETCRAFTINGPROGRESS.
struct OstrakCraftingProgress
{
    float Progress = -1.0f;
    bool Undetermined = false;
};

// OSTRAK_EVENT_ISUSINGCRAFTERENABLED, OSTRAK_EVENT_ISUPGRADEENABLED and
// OSTRAK_EVENT_ISTAKINGCRAFTEDITEMSENABLED.
struct OstrakCraftingEnabled
{
    bool Result = true;
    uint8_t Reserved[8] = {};
};

// OSTRAK_EVENT_CANCELCRAFTING.
struct OstrakCraftingCancel
{
    OstrakInventoryContainer* Inventory = nullptr;
};

// OSTRAK_EVENT_TAKECRAFTEDITEMS.
struct OstrakCraftingTake
{
    Entity* User = nullptr;
};

// OSTRAK_EVENT_CANTAKECRAFTEDITEMS.
struct OstrakCraftingCanTake
{
    Entity* User = nullptr;
    bool Result = false;
};

// OSTRAK_EVENT_GETCONSUMETIMEOFRISTCRAFTEDITEM.
struct OstrakCraftedItemConsumeTime
{
    float Time = 0.0f;
};

// OSTRAK_EVENT_GETNAMEOFRISTCRAFTEDITEM.
struct OstrakCraftedItemName
{
    NameString Name;
};

// OSTRAK_EVENT_CANCRAFTANYTHING / OSTRAK_EVENT_CANCANCELCRAFTING.
struct OstrakCraftingQuery
{
    bool Result = false;
    Entity* User = nullptr;
};

// OSTRAK_EVENT_GETCOMPONENT_ICONINDEX.
struct OstrakCraftingComponentIconIndex
{
    int32_t* Result = nullptr;
    int32_t Index = 0;
};

// OSTRAK_EVENT_GETCOMPONENT_ICONTEXTURENAME.
struct OstrakCraftingComponentIconTexture
{
    NameString* Result = nullptr;
    int32_t Index = 0;
};

// OSTRAK_EVENT_GETCRAFTEDITEMS: the answering component's output store (the
// crafted items waiting in the device).
struct OstrakCraftedItems
{
    OstrakInventoryContainer* Items = nullptr;
};

// OSTRAK_EVENT_GETCRAFTERPROPERTIES: whether the device may be moved and the
// look of its crafting panel.
struct OstrakCrafterProperties
{
    bool ItemMovingEnabled = false;
    NameString UIPreset;
};

// OSTRAK_EVENT_TRADE / OSTRAK_EVENT_NPCREQUEST: the character who trades with
// the receiving trader, and the stock that character trades from.
struct OstrakTradeRequest
{
    Entity* Partner = nullptr;                    // not owned; valid during the call
    OstrakInventoryContainer* Inventory = nullptr;
};

// The item-action requests and the component queries (among them
// OSTRAK_EVENT_GETCOMPONENT_TREASURE_COUNT, OSTRAK_EVENT_GETCOMPONENT_TREASURE_NAME
// and OSTRAK_EVENT_IS_ANIMATION_BLOCKED): where the argument or the answer
// lies, an entity or an index, and the id of the asked component.
struct ItemActionRequest
{
    void* First = nullptr;
    intptr_t Second = 0;
    int32_t ComponentId = 0;
};

// OSTRAK_EVENT_USEITEM: the player sends the dweller to use an item's action.
class OstrakItemEntity;
class QVOstrakItemAction;
struct OstrakItemUseRequest
{
    OstrakItemEntity* Item = nullptr;       // not owned; valid during the call
    QVOstrakItemAction* Action = nullptr;  // not owned; valid during the call
    uint32_t ActionIndex = 0;
    bool Run = false;
    Matrix StopTransform = Matrix::ONE;    // where the dweller stands to use it
    int32_t ThroughAction = 0;             // the action's ActionType
    int32_t StartInLoop = 0;
};

// OSTRAK_EVENT_SKIPTIME and the game entities' skip-time hook: a skipped
// span of game time. Flag: the rest of the current day is skipped by the
// shelter-day flow (false for the night and for day-begin skips).
struct OstrakSkipTimeInfo
{
    bool Flag = false;
    uint32_t Hours = 0;    // whole game hours
    float Seconds = 0.0f;  // the same span in seconds of day time
};

// OSTRAK_GET_DWELLERHISTORYINFO: when a dweller's biography is next updated.
struct OstrakDwellerHistoryInfo
{
    int32_t RemainingDaysToUpdateHistory = 0;
    int32_t UpdateHistoryDaysInterval = 0;
};

// OSTRAK_EVENT_REQUEST_SLEEP: Taken is the bed index offered to the dweller
// (the sleeping places handed out so far); the dweller answers whether it
// can use a bed. Without a record the dweller sleeps with index -1.
struct OstrakSleepRequest
{
    int32_t Taken = 0;
    bool Answer = false;
};

// ---- The psyche's queries (the emotional and personality components).

// OSTRAK_EVENT_AREWEFRIENDS: whether the receiver shares a group with Other.
// The personality component only ever sets Friends to true.
struct OstrakAreWeFriendsInfo
{
    Entity* Other = nullptr;  // not owned; valid during the call
    bool Friends = false;
    bool OtherIsMale = true;
};

// OSTRAK_GET_TRAUMAINFO.
struct OstrakTraumaInfo
{
    bool Traumatised = false;
    float TraumaValue = 0.0f;
};

// OSTRAK_EVENT_UPDATEBIOLOGINDICATOR: with Set the indicator takes Value,
// otherwise Value receives it.
struct OstrakBioLogIndicator
{
    bool Set = false;
    bool Value = false;
};

// OSTRAK_EVENT_GETEVENTSMEMORY: the live memory array of the dweller (not a
// copy; the biography view sorts it and writes texts into it).
struct OstrakEmotionalMemoryData;
struct OstrakEventsMemoryInfo
{
    DynArray<OstrakEmotionalMemoryData>* Memory = nullptr;
};

// OSTRAK_EVENT_GETCHILD: the GUID of the receiver's child (zero: none);
// OSTRAK_EVENT_SETCHILD: the child an adult now protects.
struct OstrakChildInfo
{
    SimpleGUID ChildGUID;
};

// OSTRAK_EVENT_WASEVERPROTECTOR: whether the character was ever the
// receiver's protector.
struct OstrakWasEverProtectorInfo
{
    SimpleGUID CharacterGUID;
    bool Answer = false;
};

// One speech candidate about a recent event.
struct OstrakStoryEventSpeech
{
    NameString SpeechID;
    DynArray<uint16_t> HeroName;  // UTF-16 units, zero-terminated when filled
    bool IsFriend = false;
    bool HeroIsMale = true;
    float DepressionModifier = 0.0f;  // the sort key
};

// OSTRAK_EVENT_GETSTORYEVENTSPEECHES: answering dwellers append candidates;
// at most ToFetch stay, the strongest.
struct OstrakStoryEventSpeechesInfo
{
    int32_t ToFetch = 0;
    DynArray<OstrakStoryEventSpeech> SpeechData;
};

// ---- The dweller controller's records.

// OSTRAK_EVENT_GETDWELLERWEAPONS: the weapons the HUD offers, in the order
// of the main parameters' DwellerWeapons; Selected is -1 for none.
struct OstrakDwellerWeaponEntry
{
    NameString Name;
    NameString CloseCombatName;
    int32_t CloseCombatImageIndex = 0;
};
struct OstrakDwellerWeapons
{
    DynArray<OstrakDwellerWeaponEntry> Weapons;
    int32_t Selected = -1;
};

// OSTRAK_EVENT_CALCULATEDISTANTCOMBAT: the asker's chances against Target;
// the combat component overwrites the presets.
struct OstrakDistantCombatQuery
{
    Entity* Target = nullptr;  // not owned; valid during the call
    float Probability = 1.0f;  // 0..1
    float Damage = 0.0f;
    float Strength = 1.0f;     // 0..1
    uint8_t FlagA = 0;
    uint8_t FlagB = 0;
};

// OSTRAK_EVENT_GETCLOSECOMBATHITPROBINFO: an answering component fills
// Value and clears NotAnswered.
struct OstrakCloseCombatHitProbInfo
{
    Entity* Other = nullptr;  // not owned; valid during the call
    float Value = 1.0f;
    // Also the answer's special flag (an attack from the shadow or from
    // behind): a character that cannot fight wins nothing against it.
    bool NotAnswered = true;
    float BaseProbability = 0.0f;  // the answerer's "BaseCloseCombatHitProbability"
};

// OSTRAK_EVENT_ISDURINGCLOSECOMBAT: the combat component's close-combat state.
struct OstrakCloseCombatState
{
    bool DuringCloseCombat = false;
    bool WaitingForCloseCombat = false;
    Entity* Opponent = nullptr;  // not owned
    uint32_t CloseCombatCount = 0;
};

// OSTRAK_EVENT_FINISHCLOSECOMBAT: the cooldown a finished fight leaves, and
// whether the receiver won it.
struct OstrakCloseCombatFinish
{
    float Cooldown = 0.0f;
    bool Won = false;
};

// OSTRAK_EVENT_ENTERCLOSECOMBATSTATE: where and how a fighter plays its part.
struct OstrakCloseCombatEnter
{
    Entity* Other = nullptr;  // not owned
    Vector TargetPosition{0.0f, 0.0f, 0.0f, 1.0f};
    Vector Facing{1.0f, 0.0f, 0.0f, 0.0f};
    bool Winner = false;
    // 0 normal, 1 initial push, 2 instant kill from behind, 3 attack from behind.
    uint32_t AnimationKind = 0;
};

// OSTRAK_EVENT_BEGINTARGETING: the entity the character aims at (null: none)
// and the bone aimed at (empty: the default).
struct OstrakTargetingRequest
{
    Entity* Target = nullptr;  // not owned; valid during the call
    NameString Bone;
};

// OSTRAK_EVENT_SETCOMBATMODE: the mode asked for.
struct OstrakCombatModeRequest
{
    bool Mode = false;
    bool Flag = false;
};

// OSTRAK_EVENT_ORDERDWELLERTOGO: the player sends the dweller to a point.
struct OstrakGoToOrder
{
    Vector Position{0.0f, 0.0f, 0.0f, 1.0f};
    bool Run = false;
};

// The trade events between the trading screen and a trader's trading
// component (OSTRAK_EVENT_TRADE carries OstrakTradeRequest above). "Out"
// fields are written by the component and stay as sent when it has no trader
// record.
class OstrakInventoryContainer;

// OSTRAK_EVENT_GETTRADEDATA: the trader's name key, a greeting text, his
// trade stock and the names of the items he buys (both his own).
struct OstrakTradeData
{
    NameString TraderName;                                  // out
    NameString Greeting;                                    // out
    SafePointer<OstrakInventoryContainer> Stock;            // out
    const DynArray<NameString>* AcceptedItems = nullptr;    // out
};

// OSTRAK_EVENT_EVALUATETRADEITEM: the price of one unit and a comment on it.
struct OstrakTradeItemEvaluation
{
    NameString Name;             // in
    NameString Comment;          // out
    bool TraderSells = false;    // in: the item is the trader's
    float Condition = -1.0f;     // in: fraction of full HP; negative counts as 1
    float Value = 0.0f;          // out
};

// OSTRAK_EVENT_EVALUATETRADE: the verdict on both offers.
struct OstrakTradeEvaluation
{
    SafePointer<OstrakInventoryContainer> PlayerOffer;  // in
    SafePointer<OstrakInventoryContainer> TraderOffer;  // in
    bool Accepted = false;                              // out
    NameString Comment;                                 // out
};

// OSTRAK_EVENT_ENDTRADING: the offers as they stand and whether the player
// concluded the trade.
struct OstrakTradeEnd
{
    SafePointer<OstrakInventoryContainer> PlayerOffer;
    SafePointer<OstrakInventoryContainer> TraderOffer;
    bool Concluded = false;
};

// OSTRAK_EVENT_GETTRADECLIENTDATA: the factor on every price a trader asks of
// the character; 1.0 before the event.
struct OstrakTradeClientData
{
    float PriceMultiplier = 1.0f;
};

// ---- Crafting base, construction sites and heaters.
struct OstrakItemElementCraftingRecipe;

// OSTRAK_EVENT_GETCOSTMULTFORCRAFTINGITEM: an operator's multipliers of the
// ingredients and of the result of crafting the item (1 when nobody answers).
struct OstrakCostMultiplierQuery
{
    NameString ItemName;
    float CostMultiplier = 1.0f;
    float ResultMultiplier = 1.0f;
};

// OSTRAK_EVENT_CRAFT: an order of a crafting device (the crafting panel or a
// construction placement). Pointers are not owned; valid during the call.
struct OstrakCraftRequest
{
    SafePointer<Entity> ConstructionSite;
    SafePointer<Entity> Device;
    uint32_t ItemIndex = 0;
    uint32_t CraftCount = 1;
    OstrakInventoryContainer* SourceContainer = nullptr;
    const OstrakItemElementCraftingRecipe* Recipe = nullptr;
    Entity* Operator = nullptr;
    bool Started = false;
    bool Teaching = false;
};

// OSTRAK_EVENT_ADDFUEL: fuel put into a heater (negative: taken out);
// Accepted is the heater's answer.
struct OstrakAddFuel
{
    bool Accepted = false;
    float Amount = 0.0f;
};

// OSTRAK_EVENT_INITCONSTRUCTION: starts the construction of the item at a
// construction site. Times are in seconds; the ingredients (may be null) move
// into the site's own container.
struct OstrakConstructionStart
{
    SafePointer<Entity> Crafter;  // told when the construction ends; may be empty
    int32_t ItemIndex = -1;       // into the item table
    OstrakInventoryContainer* Ingredients = nullptr;  // not owned
    float UserCraftTotalTime = 0.0f;
    float DeviceCraftTotalTime = 0.0f;
};

// OSTRAK_EVENT_REMOTECRAFTINGCOMPLETED: a construction ordered by the
// receiving device ended at the site, built (Success) or cancelled.
struct OstrakRemoteCraftingCompleted
{
    SafePointer<Entity> Site;
    bool Success = false;
};

// OSTRAK_EVENT_MOVEWITHGAMEPAD: the pad's sticks {left x, left y, right x,
// right y}, the movement mode (0 walk, 1 and 2 by the held bindings) and
// whether DPAD_DOWN was pressed this pass.
struct OstrakGamepadMove
{
    float Sticks[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t MovementMode = 0;
    uint8_t DpadDownPressed = 0;
};
