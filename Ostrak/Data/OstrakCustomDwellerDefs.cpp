/*
 * Registers the records custom dwellers are composed of and manages the component configurations a
 * pattern owns. Templates and portraits are plain data, so registration is all they need. A
 * pattern fills its list with default configurations through the class factory when constructed,
 * hands the list over by swapping when moved, and deletes the objects in DeleteComponents, which
 * its destructor calls.
 */
#include "Ostrak/Data/OstrakCustomDwellerDefs.h"

#include <utility>

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Components/OstrakPersonalityComponent.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

namespace
{
// Indexed by the values of OstrakCustomDwellerGender, so the order must follow that enum: 2 is
// "Any". No count is passed along with the list; the null marks its end.
const char* const GenderNames[] = {"Male", "Female", "Any", nullptr};
constexpr uint32_t EDITOR_FLAGS = 0x500000;

// Exchanges the storage of two lists, so owned pointers change hands without ever being in both
// lists.
void SwapLists(DynArray<OstrakComponentConfig*>& a, DynArray<OstrakComponentConfig*>& b)
{
    std::swap(a.CurrentSize, b.CurrentSize);
    std::swap(a.MaxSize, b.MaxSize);
    std::swap(a.Data, b.Data);
}
}  // namespace

RTTI_IMPLEMENT_RECORD(OstrakCustomDwellerTemplateDef, "An entity template a custom dweller can be made of")

void OstrakCustomDwellerTemplateDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomDwellerTemplateDef C;
    m->AddNameStringProperty("TemplateName", &C::TemplateName, EDITOR_FLAGS, nullptr, "Entity template");
    m->AddEnumProperty("Gender", &C::Gender, 128, const_cast<char**>(GenderNames), "Gender the template stands for");
}

RTTI_IMPLEMENT_RECORD(OstrakCustomDwellerPortraitDef, "A portrait of a custom dweller")

void OstrakCustomDwellerPortraitDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomDwellerPortraitDef C;
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakTextureData>>("EyesOpen", &C::EyesOpen, EDITOR_FLAGS,
                                                                        nullptr, "The portrait");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakTextureData>>("EyesClosed", &C::EyesClosed, EDITOR_FLAGS,
                                                                        nullptr, "The portrait, eyes closed");
    m->AddEnumProperty("Gender", &C::Gender, 128, const_cast<char**>(GenderNames), "Gender the portrait fits");
}

RTTI_IMPLEMENT_RECORD(OstrakCustomDwellerPatternDef, "A set of component configurations for custom dwellers")

void OstrakCustomDwellerPatternDef::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCustomDwellerPatternDef C;
    m->AddNameStringProperty("ID", &C::ID, 0, nullptr, "Identifier of the pattern");
    m->AddNameStringProperty("LocalizedID", &C::LocalizedID, 0, nullptr, "Display name key");
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakComponentConfig>>(
        "Components", &C::Components, EDITOR_FLAGS, nullptr, "Component configurations of such a dweller");
}

const char* const OstrakCustomDwellerPatternDef::DefaultComponentClasses[5] = {
    "OstrakPersonalityComponentConfig", "OstrakEmotionalComponentConfig", "OstrakDwellerControllerConfig",
    "OstrakCombatComponentConfig", "OstrakStimulantComponentConfig"};

OstrakCustomDwellerPatternDef::OstrakCustomDwellerPatternDef()
{
    for (const char* className : DefaultComponentClasses)
    {
        // Created by class name, so only the personality class, which gets a tag below, has to be
        // known to this code.
        RTTIPropertiesBase* object = ClassFactory::CreateObject(className);
        OstrakComponentConfig* config = dynamic_cast<OstrakComponentConfig*>(object);
        // Covers both a null object and one of another kind; deleting null does nothing. Later
        // entries move up: without the combat class, the stimulant configuration sits at index 3
        // instead of 4, so a component must not be looked up by a fixed index.
        if (!config)
        {
            delete object;
            continue;
        }
        if (OstrakPersonalityComponentConfig* personality = dynamic_cast<OstrakPersonalityComponentConfig*>(config))
            personality->GroupTags.Add(NameString("Dweller"));
        Components.Add(config);
    }
}

OstrakCustomDwellerPatternDef::~OstrakCustomDwellerPatternDef() { DeleteComponents(); }

// The default constructor does not run here, so no default configurations are created just to be
// handed to the source.
OstrakCustomDwellerPatternDef::OstrakCustomDwellerPatternDef(OstrakCustomDwellerPatternDef&& other) noexcept
    : ID(other.ID), LocalizedID(other.LocalizedID)
{
    SwapLists(Components, other.Components);
}

OstrakCustomDwellerPatternDef& OstrakCustomDwellerPatternDef::operator=(OstrakCustomDwellerPatternDef&& other) noexcept
{
    ID = other.ID;
    LocalizedID = other.LocalizedID;
    // The configurations held until now go to the source and are deleted with it. The two names
    // above are copied, so the source keeps its own.
    SwapLists(Components, other.Components);
    return *this;
}

void OstrakCustomDwellerPatternDef::DeleteComponents()
{
    for (OstrakComponentConfig* config : Components)
        delete config;
    // Drops the deleted pointers; otherwise the destructor would delete the same objects again
    // after an explicit call.
    Components.Reset();
}
