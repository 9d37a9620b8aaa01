// The registration of the game's task classes and their schemas as tree
// data sees them: the ordered table, the property tables against a
// checked-in listing (ostrak_task_tables.tsv) with an independent layout
// signature, the bindable lists, versioned compact data written by an
// independent writer (ostrak_task_blobs.py), the XML and compact forms, and
// the per-node context data.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
// The classes of the movement, patrol, animation, shooting, scene-step,
// perception, item, building-search and memory families, in the task list's
// order.
const char* const SchemaClasses[] = {
    "BTTaskOstrakEntityEnemyChoosePatrolNode",
    "BTTaskOstrakEntityEnemyChangePatrolPath",
    "BTTaskOstrakEntityGoTo",
    "BTTaskOstrakEntityChaseTarget",
    "BTTaskOstrakEntityEnemyExecutePatrolNode",
    "BTTaskOstrakEntityPlayAnimation",
    "BTTaskOstrakEntityShoot",
    "BTTaskOstrakWait",
    "BTTaskOstrakOpenMessageBox",
    "BTTaskOstrakChangeScene",
    "BTTaskOstrakTeleport",
    "BTTaskOstrakSetCameraPosition",
    "BTTaskOstrakSetCameraZoom",
    "BTTaskOstrakEnableFieldOfVision",
    "BTTaskOstrakSetMovementSpeedMultipliers",
    "BTTaskOstrakBlockCamera",
    "BTTaskOstrakFadeInOut",
    "BTTaskOstrakDwellerIsForcedTargetPresentDecorator",
    "BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator",
    "BTTaskOstrakDwellerIsControlledWithGamepad",
    "BTTaskOstrakEntitySensorConditionDecorator",
    "BTTaskOstrakEntityStateIconDecorator",
    "BTTaskOstrakEntityCarryItemDecorator",
    "BTTaskOstrakEntityCarryItem",
    "BTTaskOstrakEntityWaitForCarriedItemCooldown",
    "BTTaskOstrakEntityWaitForCombatCooldown",
    "BTTaskOstrakFindItem",
    "BTTaskOstrakEntityCheckDestinationItemStateDecorator",
    "BTTaskOstrakWaitForActionCompletion",
    "BTTaskOstrakEntityIsRunningItemActionDecorator",
    "BTTaskOstrakEntityTakeCoverAgainstAttacker",
    "BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom",
    "BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel",
    "BTTaskOstrakEntityLookForEnemyDecorator",
    "BTTaskOstrakEntityRememberedEnemy",
    "BTTaskOstrakEntityRememberedEnemyDecorator",
    "BTTaskOstrakEntityIsRememberedEnemyInSightDecorator",
    "BTTaskOstrakEntityIsTaggedEntityInSightDecorator",
    "BTTaskOstrakTargetingDecorator",
};

// The kind constants of the listing.
const char* PropertyKindName(uint32_t kind)
{
    switch (kind)
    {
        case PROPERTY_DYNARRAY: return "PROPERTY_DYNARRAY";
        case PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS: return "PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS";
        case PROPERTY_FLOAT: return "PROPERTY_FLOAT";
        case PROPERTY_INT: return "PROPERTY_INT";
        case PROPERTY_UNSIGNED: return "PROPERTY_UNSIGNED";
        case PROPERTY_VECTOR: return "PROPERTY_VECTOR";
        case PROPERTY_BOOL: return "PROPERTY_BOOL";
        case PROPERTY_GUID: return "PROPERTY_GUID";
        case PROPERTY_NAMESTRING: return "PROPERTY_NAMESTRING";
        default: return "?";
    }
}

std::string Hex32(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// One class level of the listing: the class row and its own properties,
// each default read from a new object.
void ListLevel(std::string& out, const RTTIPropertyManager* level, const void* object)
{
    out += std::string("class\t") + level->GetClassName() + "\t" +
           (level->GetParent() ? level->GetParent()->GetClassName() : "RTTIPropertiesBase") + "\t" +
           std::to_string(level->ClassVersion) + "\n";
    for (int i = 0; i < level->GetPropertyCount(); ++i)
    {
        const RTTIProperty* property = level->GetProperty(i);
        std::string value;
        if (property->GetType() == PROPERTY_GUID)
            value = "*";  // generated
        else if (property->StringBasedProperty())
        {
            char text[256];
            property->ToString(object, text, sizeof(text));
            value = text;
        }
        else
        {
            // Arrays: the element count that leads their compact form.
            std::vector<char> bytes(property->WriteBinary(nullptr, object, 0));
            property->WriteBinary(bytes.data(), object, 0);
            uint32_t count = 0;
            std::memcpy(&count, bytes.data(), 4);
            value = count ? "[" + std::to_string(count) + "]" : "";
        }
        out += std::string("prop\t") + property->GetName() + "\t" + PropertyKindName(property->GetType()) + "\t" +
               Hex32(property->GetFlags()) + "\t" + std::to_string(property->GetSinceVersion()) + "\t" + value + "\n";
    }
}

// Runs the listing check of ostrak_task_tables.py; its report, and the status.
std::string CheckListing(const std::string& listing, const std::string& extra, int* status)
{
    const std::string dir = TestSupport::MakeTempDir("tasktables");
    EXPECT_FALSE(dir.empty());
    TestSupport::WriteFile(dir + "/listing.tsv", listing);
    const std::string report =
        TestSupport::RunTestScript("ostrak_task_tables.py", "check " + dir + "/listing.tsv" + extra, status);
    TestSupport::RemoveTree(dir);
    return report;
}

std::vector<std::string> Bindable(const char* className)
{
    std::unique_ptr<RTTIPropertiesBase> object(ClassFactory::CreateObject(className));
    std::vector<std::string> names;
    DynArray<NameString> list;
    static_cast<BehaviourNode*>(object.get())->ListBindableProperties(list);
    for (const NameString& name : list)
        names.push_back(name.GetTextSafe());
    return names;
}
}  // namespace

// ---------------------------------------------------------------------------
// Registration

TEST(OstrakBTTaskRegistration, EveryClassIsCreatableAndTheFactoryIdsFollowTheList)
{
    std::vector<const char*> classes(std::begin(SchemaClasses), std::end(SchemaClasses));
    // The two tag tasks built early keep their places after these.
    classes.push_back("BTTaskOstrakEntityCheckTagDecorator");
    classes.push_back("BTTaskOstrakEntityAddTagInTarget");
    int32_t previous = -1;
    for (const char* name : classes)
    {
        std::unique_ptr<RTTIPropertiesBase> object(ClassFactory::CreateObject(name));
        ASSERT_NE(object, nullptr) << name;
        const RTTIPropertyManager* manager = object->GetPropertyManager();
        EXPECT_STREQ(manager->GetClassName(), name);
        EXPECT_EQ(ClassFactory::GetClassId(name), manager->ClassFactoryId) << name;
        EXPECT_GT(manager->ClassFactoryId, previous) << name;
        previous = manager->ClassFactoryId;
        EXPECT_NE(manager->CreateFunction, nullptr) << name;
        EXPECT_NE(manager->DestroyFunction, nullptr) << name;
    }

    const RTTIPropertyManager* chase = RTTI::FindManager("BTTaskOstrakEntityChaseTarget");
    ASSERT_NE(chase->GetParent(), nullptr);
    EXPECT_STREQ(chase->GetParent()->GetClassName(), "BTTaskOstrakEntityGoTo");
    const auto& byName = ClassFactory::GetClassesByName();
    const int32_t index = ClassFactory::FindClass("BTTaskOstrakEntityChaseTarget");
    ASSERT_GE(index, 0);
    EXPECT_STREQ(byName[index].BaseClassName, "BTTaskOstrakEntityGoTo");

    // A second build is the same manager and no second factory entry.
    const int32_t entries = ClassFactory::GetClassesInOrder().Size();
    EXPECT_EQ(BTTaskOstrakFindItem::BuildPropertyManager(), RTTI::FindManager("BTTaskOstrakFindItem"));
    EXPECT_EQ(BTTaskOstrakEntityChaseTarget::BuildPropertyManager(), chase);
    EXPECT_EQ(ClassFactory::GetClassesInOrder().Size(), entries);

    // The manager's own create and destroy functions make the class too.
    const RTTIPropertyManager* wait = RTTI::FindManager("BTTaskOstrakWait");
    void* made = wait->CreateFunction();
    EXPECT_EQ(static_cast<BTTaskOstrakWait*>(made)->WaitTimeVar, 0.25f);
    wait->DestroyFunction(made);
    wait->DestroyFunction(nullptr);

    ASSERT_NE(OstrakBTTask::GetLevelSearchRecordPool(), nullptr);
    EXPECT_EQ(OstrakBTTask::GetLevelSearchRecordPool()->Size(), 0);
}

// ---------------------------------------------------------------------------
// The schema as data

TEST(OstrakBTTaskRegistration, TheSchemasEqualTheCheckedInTablesRowForRow)
{
    std::string listing;
    std::string signatures;
    {
        std::unique_ptr<RTTIPropertiesBase> node(ClassFactory::CreateObject("BehaviourNode"));
        ListLevel(listing, node->GetPropertyManager(), node.get());
        signatures += "signature\tBehaviourNode\t" +
                      Hex32(node->GetPropertyManager()->GetLayoutSignature(node.get())) + "\n";
    }
    for (const char* name : SchemaClasses)
    {
        std::unique_ptr<RTTIPropertiesBase> object(ClassFactory::CreateObject(name));
        ASSERT_NE(object, nullptr) << name;
        const RTTIPropertyManager* manager = object->GetPropertyManager();
        ListLevel(listing, manager, object.get());
        signatures += std::string("signature\t") + name + "\t" + Hex32(manager->GetLayoutSignature(object.get())) +
                      "\n";
    }
    int status = -1;
    std::string report = CheckListing(listing + signatures, "", &status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report, "ok\n");

    // One flag bit changed in the tables: the signature no longer matches.
    report = CheckListing(listing + signatures, " --flip BTTaskOstrakWait WaitTimeVar", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(report.find("signature of BTTaskOstrakWait:"), std::string::npos) << report;
    EXPECT_EQ(TestSupport::CountOccurrences(report, "signature of"), 1) << report;
}

// ---------------------------------------------------------------------------
// Bindable properties

TEST(OstrakBTTaskRegistration, BindableListsComeOwnClassFirstThenTheBases)
{
    const std::vector<std::string> node = {"Interrupted", "Disabled", "Weight"};
    auto with = [&](std::vector<std::string> own) {
        own.insert(own.end(), node.begin(), node.end());
        return own;
    };
    EXPECT_EQ(Bindable("BTTaskOstrakEntityPlayAnimation"),
              with({"AnimationName", "Looped", "LoopTime", "PivotDriveDir", "Force"}));
    EXPECT_EQ(Bindable("BTTaskOstrakEntityChaseTarget"), Bindable("BTTaskOstrakEntityGoTo"));
    EXPECT_EQ(Bindable("BTTaskOstrakEntityGoTo"),
              with({"Door Mode", "Move Mode", "IgnoreMask", "DistanceToStop", "AvoidEntityTag", "FailOnPathNotFound",
                    "IgnoreWalkingNodeEntityTag", "AdditionalIgnoreWalkingNodeEntityTags"}));
    for (const char* name : {"BTTaskOstrakEntityLookForEnemyDecorator", "BTTaskOstrakEntityStateIconDecorator",
                             "BTTaskOstrakDwellerIsForcedTargetPresentDecorator",
                             "BTTaskOstrakEntityIsRunningItemActionDecorator"})
        EXPECT_EQ(Bindable(name), node) << name;
}

// ---------------------------------------------------------------------------
// Versioned compact data from an independent writer

namespace
{
struct Blobs
{
    std::string Dir;
    Blobs()
    {
        Dir = TestSupport::MakeTempDir("taskblobs");
        int status = -1;
        const std::string report = TestSupport::RunTestScript("ostrak_task_blobs.py", Dir, &status);
        EXPECT_EQ(status, 0) << report;
    }
    ~Blobs() { TestSupport::RemoveTree(Dir); }

    // A tree read from the blob; null (after the test's failure) when it is refused.
    std::unique_ptr<BehaviourTree> Read(const char* name, uint32_t* used = nullptr)
    {
        const std::string bytes = TestSupport::ReadFile(Dir + "/" + name);
        EXPECT_FALSE(bytes.empty()) << name;
        std::unique_ptr<BehaviourTree> tree(new BehaviourTree());
        const uint32_t read = tree->SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0);
        if (used)
            *used = read;
        else
            EXPECT_EQ(read, bytes.size()) << name;
        return tree;
    }
};
}  // namespace

TEST(OstrakBTTaskRegistration, VersionOneDataKeepsTheDefaultsOfLaterProperties)
{
    Blobs blobs;
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("PlayAnimationV1.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntityPlayAnimation*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Name, NameString("Wave at the door"));
        EXPECT_EQ(node->Weight, 3u);
        EXPECT_TRUE(node->Disabled);
        EXPECT_EQ(node->AnimationName, NameString("Wave"));
        EXPECT_TRUE(node->Looped);
        EXPECT_EQ(node->LoopTime, 2.5f);
        EXPECT_EQ(node->PivotDriveDir, 2u);
        EXPECT_FALSE(node->WaitForCompletion);
        EXPECT_EQ(node->BlendTime, 0.25f);
        EXPECT_TRUE(node->WaitForTarget);
        EXPECT_FALSE(node->Force);
        EXPECT_TRUE(node->SpecialItemActionAnimation);
    }
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("FindItemV1.bin");
        auto* node = dynamic_cast<BTTaskOstrakFindItem*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Range, 5.0f);
        EXPECT_EQ(node->ActionTag, NameString("Sit"));
        ASSERT_EQ(node->ExcludeItemTags.Size(), 1);
        EXPECT_EQ(node->ExcludeItemTags[0], NameString("Broken"));
        EXPECT_EQ(node->IgnoreMask, 6u);
        ASSERT_EQ(node->ItemNames.Size(), 2);
        EXPECT_EQ(node->ItemNames[1], NameString("Bench"));
        EXPECT_TRUE(node->SameGroupAsMine);
        EXPECT_FALSE(node->IgnoreMyProtector);
    }
    {
        // Written before the class had a version: no marker at all.
        std::unique_ptr<BehaviourTree> tree = blobs.Read("IsRunningItemActionV1.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntityIsRunningItemActionDecorator*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ActionTag, NameString("Eat"));
        EXPECT_TRUE(node->CheckTargetInsteadOfMe);
        EXPECT_FALSE(node->BreakOnConditionChange);
        ASSERT_EQ(node->ExcludeItemTags.Size(), 1);
        EXPECT_EQ(node->ExcludeItemTags[0], NameString("Dirty"));
    }
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("PlayAnimationV2.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntityPlayAnimation*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->Force);
        EXPECT_FALSE(node->SpecialItemActionAnimation);
    }
}

TEST(OstrakBTTaskRegistration, DataOfALaterClassVersionIsRefused)
{
    Blobs blobs;
    uint32_t used = 0;
    const std::string printed = TestSupport::Stderr([&] { blobs.Read("PlayAnimationV3.bin", &used); });
    EXPECT_EQ(used, RTTI_READ_FAILED);
    EXPECT_NE(printed.find("Binary data of class BTTaskOstrakEntityPlayAnimation has version 3, newer than the "
                           "class's 2"),
              std::string::npos)
        << printed;
}

// ---------------------------------------------------------------------------
// XML and compact forms

namespace
{
// A tree whose root sequence holds one node of every class, each with a
// comment and the editor's fold and breakpoint set.
BehaviourTree* MakeCatalogueTree()
{
    auto* tree = new BehaviourTree();
    tree->TreeName = NameString("Catalogue");
    tree->Root = static_cast<BehaviourNode*>(ClassFactory::CreateObject("BTTaskSequence"));
    for (const char* name : SchemaClasses)
    {
        auto* node = static_cast<BehaviourNode*>(ClassFactory::CreateObject(name));
        node->Name = NameString(name);
        node->DevComments = NameString("one of each");
        node->Collapsed = true;
        node->Breakpoint = 3;
        if (std::strcmp(name, "BTTaskOstrakEntityGoTo") == 0)
            static_cast<BTTaskOstrakEntityGoTo*>(node)->DoorMode = BTTaskOstrakEntityGoTo::DOORS_CLOSE_ALL;
        tree->Root->AddChild(node);
    }
    return tree;
}
}  // namespace

TEST(OstrakBTTaskRegistration, TheXmlFormHoldsEveryClassAndTheCommentsButNoEditorState)
{
    std::unique_ptr<BehaviourTree> tree(MakeCatalogueTree());
    const std::string dir = TestSupport::MakeTempDir("taskforms");
    ASSERT_FALSE(dir.empty());
    TiXmlDocument document;
    auto* element = new TiXmlElement("BehaviourTree");
    tree->WriteXML(element, 0);
    document.LinkEndChild(element);
    ASSERT_TRUE(document.SaveFile((dir + "/tree.xml").c_str()));
    int status = -1;
    const std::string report =
        TestSupport::RunTestScript("ostrak_task_tables.py", "xml " + dir + "/tree.xml", &status);
    TestSupport::RemoveTree(dir);
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report, "ok\n");
}

TEST(OstrakBTTaskRegistration, TheCompactFormDropsCommentsAndEditorState)
{
    std::unique_ptr<BehaviourTree> tree(MakeCatalogueTree());
    const uint32_t size = tree->SolidSerialize(nullptr, 0);
    std::vector<char> bytes(size);
    ASSERT_EQ(tree->SolidSerialize(bytes.data(), 0), size);
    BehaviourTree read;
    ASSERT_EQ(read.SolidDeserialize(bytes.data(), bytes.data() + size, 0), size);
    ASSERT_NE(read.Root, nullptr);
    ASSERT_EQ(read.Root->Children.Size(), int(sizeof(SchemaClasses) / sizeof(SchemaClasses[0])));
    for (int i = 0; i < read.Root->Children.Size(); ++i)
    {
        const BehaviourNode* node = read.Root->Children[i];
        EXPECT_STREQ(node->GetPropertyManager()->GetClassName(), SchemaClasses[i]);
        EXPECT_EQ(node->Name, NameString(SchemaClasses[i]));
        EXPECT_TRUE(node->DevComments.IsEmpty() || !*node->DevComments.GetText()) << SchemaClasses[i];
        EXPECT_FALSE(node->Collapsed);
        EXPECT_EQ(node->Breakpoint, 0u);
    }
    auto* goTo = dynamic_cast<BTTaskOstrakEntityGoTo*>(read.Root->Children[2]);
    ASSERT_NE(goTo, nullptr);
    EXPECT_EQ(goTo->DoorMode, 2u);
}

// ---------------------------------------------------------------------------
// Context data

namespace
{
class FortyByteTask : public BTTaskBase
{
public:
    int DpGetDataSize() const override { return 40; }
};
}  // namespace

TEST(OstrakBTTaskRegistration, ContextDataIsCheckedAgainstTheNodesBlock)
{
    FortyByteTask node;
    BehaviourTreeContext context;
    context.Data.Resize(96);
    EXPECT_EQ(node.GetContextData(&context, 0), nullptr);  // no block yet

    node.ContextDataIndex = 48;
    std::string printed = TestSupport::Stderr([&] { EXPECT_EQ(node.GetContextData(&context, 0), &context.Data[48]); });
    EXPECT_EQ(printed, "");

    printed = TestSupport::Stderr([&] { EXPECT_EQ(node.GetContextData(&context, 16), nullptr); });
    EXPECT_NE(printed.find("ContextDataIndex<0 || context->Data.Size()>=ContextDataIndex+(int)DpGetDataSize()+(int)"
                           "offset"),
              std::string::npos)
        << printed;

    node.ContextDataIndex = -1;
    EXPECT_EQ(node.GetContextData(&context, 0), nullptr);
}
