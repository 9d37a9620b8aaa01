/*
 * Builds the dwellers' dialogues from a tree of localised string groups, or reads and writes the
 * finished list as one serialised block. Collecting finds the "Dialogues" group and walks down it
 * recursively; every group met can become a dialogue, and the strings of a group become the lines
 * of one variant. Collecting and reading fill the same list and empty it before adding anything,
 * so results of the two are not mixed. FindVariants only looks things up in that list and
 * therefore needs one of them to have run first.
 */
#include "Ostrak/Visits/OstrakDialogueSystem.h"

#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Framework/StringManager.h"

const char* const OstrakDialogueSystem::FILE_NAME = "Dialogues.bin";

// Registration order fixes the file layout: line, variant, dialogue, system.
RTTI_IMPLEMENT_RECORD(OstrakDialogueVariantLine, "One spoken line of a dialogue variant")

void OstrakDialogueVariantLine::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDialogueVariantLine C;
    m->AddNameStringProperty("Line", &C::Line, 0, nullptr, nullptr);
    m->AddNameStringProperty("Role", &C::Role, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakDialogueVariant, "One version of a dialogue")

void OstrakDialogueVariant::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDialogueVariant C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakDialogueVariantLine>>("Lines", &C::Lines, 0,
                                                                                            nullptr, nullptr);
    // Roles is stored although it could be derived from Lines, because nothing rebuilds it after a
    // load. A change to how MakeVariant collapses the roles therefore reaches loaded data only
    // once the file has been written again.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Roles", &C::Roles, 0, nullptr, nullptr);
    m->AddNameStringProperty("VariantName", &C::VariantName, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakDialogue, "A conversation with its variants")

void OstrakDialogue::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDialogue C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakDialogueVariant>>("Variants", &C::Variants, 0,
                                                                                        nullptr, nullptr);
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakDialogueSystem, RTTIPropertiesBase, "The dwellers' dialogues")

void OstrakDialogueSystem::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDialogueSystem C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakDialogue>>("Dialogues", &C::Dialogues, 0,
                                                                                 nullptr, nullptr);
}

OstrakDialogueSystem gOstrakDialogueSystem;

namespace
{
// The role of a string id: its text before the first "_".
NameString RoleOf(const NameString& id)
{
    const char* text = id.GetTextSafe();
    // The first underscore decides, later ones belong to the rest of the id: for "Guard_Hello_2"
    // the cut lies 5 characters in and the role is "Guard". An id without an underscore is its own
    // role.
    const char* cut = std::strchr(text, '_');
    NameString role;
    if (cut)
        role.Set(text, static_cast<int32_t>(cut - text));
    else
        role = id;
    return role;
}

// A variant of the group's strings; variantName empty for the dialogue's own.
void MakeVariant(const GameStringGroup& dialogues, const NameString& dialogueName, const GameStringGroup& holder,
                 const NameString& variantName, OstrakDialogue& dialogue)
{
    OstrakDialogueVariant variant;
    variant.VariantName = variantName;
    // One buffer serves all the strings, since each path is copied into a NameString before the
    // next is printed. Dialogue "Trader/Night", variant "Alt" and id "Guard_1" give
    // "Dialogues/Trader/Night/Alt/Guard_1"; without a variant the "Alt/" part is left out.
    char path[OstrakDialogueSystem::MAX_PATH_LENGTH + 1];
    for (const GameString* string : holder.Strings)
    {
        if (!string)
            continue;
        if (variantName.IsEmpty())
            std::snprintf(path, sizeof(path), "%s/%s/%s", dialogues.Id.GetTextSafe(), dialogueName.GetTextSafe(),
                          string->Id.GetTextSafe());
        else
            std::snprintf(path, sizeof(path), "%s/%s/%s/%s", dialogues.Id.GetTextSafe(),
                          dialogueName.GetTextSafe(), variantName.GetTextSafe(), string->Id.GetTextSafe());
        OstrakDialogueVariantLine line;
        line.Line = NameString(path);
        line.Role = RoleOf(string->Id);
        variant.Lines.Add(line);
        // One role per line for now. The loop below compares neighbours from the back, so a
        // removal shifts only places already compared: A,A,A,B keeps B at 3, drops 2, then drops
        // 1, and leaves A,B.
        variant.Roles.Add(line.Role);
    }
    // Runs of one speaker collapse; a speaker who comes back stays listed again.
    for (int i = variant.Roles.Size() - 1; i >= 1; --i)
        if (variant.Roles[i] == variant.Roles[i - 1])
            variant.Roles.Remove(i);
    dialogue.Variants.Add(variant);
}
}  // namespace

void OstrakDialogueSystem::CollectDialogues()
{
    if (gStringManager)
        CollectDialoguesFrom(gStringManager->GetRootGroup());
    else
        Clear();
}

void OstrakDialogueSystem::CollectDialoguesFrom(GameStringGroup& root)
{
    Clear();
    for (const GameStringGroup* group : root.Groups)
    {
        if (!group || group->Id != "Dialogues")
            continue;
        // Only subgroups become dialogues; strings lying directly in "Dialogues" are not read. The
        // return after this loop means that a second group with the same id is ignored.
        for (const GameStringGroup* child : group->Groups)
            if (child)
                AddDialoguesFromGroup(*group, *child, "");
        return;
    }
}

void OstrakDialogueSystem::AddDialoguesFromGroup(const GameStringGroup& dialogues, const GameStringGroup& group,
                                                 const char* prefix)
{
    // Every level of the recursion holds two of these 1024-byte buffers on the stack. With prefix
    // "Trader/" and group "Night" the name is "Trader/Night", and the groups below get the prefix
    // "Trader/Night/".
    char name[MAX_PATH_LENGTH + 1];
    std::snprintf(name, sizeof(name), "%s%s", prefix, group.Id.GetTextSafe());
    OstrakDialogue dialogue;
    dialogue.Name = NameString(name);
    char childPrefix[MAX_PATH_LENGTH + 1];
    std::snprintf(childPrefix, sizeof(childPrefix), "%s/", name);
    for (const GameStringGroup* sub : group.Groups)
    {
        if (!sub)
            continue;
        // A subgroup counts twice: as a dialogue of its own and, if it has strings, as a variant
        // of this one. "Trader" with a subgroup "Alt" gives first the dialogue "Trader/Alt" with
        // an unnamed variant, then "Trader" with the variant "Alt"; both hold the same string
        // paths.
        AddDialoguesFromGroup(dialogues, *sub, childPrefix);
        if (sub->Strings.Size() > 0)
            MakeVariant(dialogues, dialogue.Name, *sub, sub->Id, dialogue);
    }
    if (group.Strings.Size() > 0)
        MakeVariant(dialogues, dialogue.Name, group, NameString(), dialogue);
    if (dialogue.Variants.Size() > 0)
        Dialogues.Add(dialogue);
}

bool OstrakDialogueSystem::Load()
{
    FileReader reader("Dialogues.bin", nullptr, "Common", 0);
    if (!reader.IsOpen())
        return false;
    return LoadFromReader(reader);
}

bool OstrakDialogueSystem::LoadFromReader(FileReader& reader)
{
    Clear();
    if (!reader.IsOpen())
        return false;
    if (SolidDeserializeFromFileReader(reader, 0))
        return true;
    // Half-read dialogues would give a conversation lines of another one.
    Clear();
    return false;
}

bool OstrakDialogueSystem::SaveToWriter(FileWriter& writer)
{
    if (!writer.IsOpen())
        return false;
    return SolidSerializeToFileWriter(writer, 0);
}

void OstrakDialogueSystem::FindVariants(const NameString& name, const DynArray<NameString>& filter,
                                        DynArray<const OstrakDialogueVariant*>& out) const
{
    out.Reset();
    for (const OstrakDialogue& dialogue : Dialogues)
    {
        if (dialogue.Name != name)
            continue;
        if (dialogue.Variants.Size() == 0)
            return;
        for (const OstrakDialogueVariant& variant : dialogue.Variants)
        {
            // An empty filter wants every variant and skips the loop. To ask for the variant made
            // of the group's own strings, the filter must contain an empty name.
            bool wanted = filter.Size() == 0;
            for (int i = 0; !wanted && i < filter.Size(); ++i)
                wanted = filter[i] == variant.VariantName;
            if (wanted)
                out.Add(&variant);
        }
    }
}
