/*
 * Registers the sound group records with the property system and answers lookups by group name.
 * The loaded entries are separate heap objects that Groups holds by pointer, and Clear deletes
 * them. Both public lookups run through FindFirst, a scan in list order, so of two groups with the
 * same name the earlier one wins. The lookups differ only in how they treat a miss: FindGroup logs
 * it, FindFadeCurves does not.
 */
#include "Ostrak/Flow/OstrakSoundGroupsParams.h"

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

namespace
{
// The position in this table is the number stored in Priority, so "Medium" means 1. Keep the order
// in step with OstrakSoundGroupPriority; the null marks the end.
const char* const PriorityNames[] = {"Low", "Medium", "High", nullptr};
}

OSTRAK_IMPLEMENT_FACTORY_CLASS(OstrakSoundGroupsParamsEntry, "A group of ambience, radio or station sounds")

OstrakSoundGroupsParamsEntry::OstrakSoundGroupsParamsEntry() : FadeCurves(ENVELOPE_CONSTANT_UNUSED)
{
    FadeCurves.InterpolationType = ENVELOPE_INTERPOLATION_LINEAR;
    FadeCurves.Enabled = true;
    FadeCurves.ConstantValue = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    // The last argument is the key's time: x runs from 0 to 1 and y from 1 to 0 over one second,
    // so linear interpolation gives 0.5 for both at half a second.
    FadeCurves.AddKey(Vector(0.0f, 1.0f, -0.05f, -0.05f), -1, 0.0f);
    FadeCurves.AddKey(Vector(1.0f, 0.0f, -0.05f, -0.05f), -1, 1.0f);
}

void OstrakSoundGroupsParamsEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSoundGroupsParamsEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "The sound list this group applies to, or RADIO");
    m->AddEnumProperty("Priority", &C::Priority, 0, const_cast<char**>(PriorityNames),
                       "Among waiting ambiences the highest plays");
    m->AddBoolProperty("Accept secondary ambients", &C::AcceptSecondaryAmbients, 0, nullptr,
                       "Entity-bound ambience may play while this group is current");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<TEnvelopeVector>>(
        "Fade curves", &C::FadeCurves, 0, nullptr, "x: fade-in level over seconds; y: fade-out level");
}

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakSoundGroupsParams, 0, "Ostrak Sound Groups Config")

void OstrakSoundGroupsParams::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakSoundGroupsParamsEntry>>(
        "Groups", &OstrakSoundGroupsParams::Groups, 0, nullptr, "The groups");
}

void OstrakSoundGroupsParams::Clear()
{
    // Deleting a null entry does nothing, so holes in the list need no test here. Pointers handed
    // out by FindGroup or FindFadeCurves dangle after this.
    for (OstrakSoundGroupsParamsEntry* group : Groups)
        delete group;
    Groups.Reset();
}

const OstrakSoundGroupsParamsEntry* OstrakSoundGroupsParams::FindFirst(const NameString& name) const
{
    // Null entries are skipped, since the list holds pointers.
    for (const OstrakSoundGroupsParamsEntry* group : Groups)
        if (group && group->Name == name)
            return group;
    return nullptr;
}

const OstrakSoundGroupsParamsEntry* OstrakSoundGroupsParams::FindGroup(const NameString& name) const
{
    const OstrakSoundGroupsParamsEntry* group = FindFirst(name);
    if (!group)
        GameConsole::PrintError(0, "Group with nam %s don't exist. Add it in OstrakSoundGroupsConfig",
                                name.GetTextSafe());
    return group;
}

const TEnvelopeVector* OstrakSoundGroupsParams::FindFadeCurves(const NameString& name) const
{
    const OstrakSoundGroupsParamsEntry* group = FindFirst(name);
    // The address lies inside the group, so it lives only as long as the group does.
    return group ? &group->FadeCurves : nullptr;
}

OstrakSoundGroupsParams gOstrakSoundGroupsParams;
