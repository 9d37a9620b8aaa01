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
#include "Support/ExpectedAssertions.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
// The classes of the checked-in tables, in their order: the task list's, with
// the change-property decorator just before the class built on it.
const std::vector<std::string>& TableClasses()
{
    // Filled on first use and shared by reference afterwards, so the table file is read once for
    // all tests. While the list is empty, the next call reads the file again.
    static std::vector<std::string> classes;
    if (classes.empty())
    {
        const std::string tables = TestSupport::ReadFile(std::string(BRENIL_TEST_SCRIPTS_DIR) +
                                                         "/ostrak_task_tables.tsv");
        size_t at = 0;
        while ((at = tables.find("class\t", at)) != std::string::npos)
        {
            // Only a match at the start of a row is a class row; the same text further along a row
            // is passed over.
            if (at == 0 || tables[at - 1] == '\n')
            {
                // Six characters cover the word and its tab, so the name runs from there to the
                // next tab.
                const size_t start = at + 6;
                const std::string name = tables.substr(start, tables.find('\t', start) - start);
                // The engine's base node has a row in the tables but is not one of the game's task
                // classes. The schema test lists it by itself.
                if (name != "BehaviourNode")
                    classes.push_back(name);
            }
            // Moves past this match whether or not it was taken; without the step the search would
            // find the same place for ever.
            at += 6;
        }
    }
    return classes;
}

// The one table class that is not a tree node: it is the element type of the Parameters array of
// BTTaskOstrakEntityFindDwellerByParameter. The code below branches on this name wherever a node
// could be made through the factory but the record could not. Comparisons with it go through
// std::string, so they compare the text.
const char* const RecordClass = "OstrakFindDwellerByParameterEntry";

// The table classes that are tree nodes (all but the embedded record).
std::vector<std::string> NodeClasses()
{
    // Keeps the order of the tables, on which the catalogue tree and the index checks of the
    // compact form rely.
    std::vector<std::string> nodes;
    for (const std::string& name : TableClasses())
        if (name != RecordClass)
            nodes.push_back(name);
    return nodes;
}

// A new object of a table class: by name, or through its manager for the
// embedded record, which has no factory entry. Freed by its manager.
struct MadeObject
{
    // Both members stay null when the name is unknown, and the destructor then does nothing. An
    // object belongs to the one scope that made it and must not be copied, since each copy would
    // destroy the same object.
    const RTTIPropertyManager* Manager = nullptr;
    void* Object = nullptr;
    explicit MadeObject(const std::string& name)
    {
        if (name == RecordClass)
        {
            Manager = RTTI::FindManager(name.c_str());
            Object = Manager ? Manager->CreateFunction() : nullptr;
            return;
        }
        RTTIPropertiesBase* object = ClassFactory::CreateObject(name.c_str());
        Object = object;
        // Asks the new object for its manager instead of looking it up by name, so the destroy
        // function used later is that of the class really made.
        Manager = object ? object->GetPropertyManager() : nullptr;
    }
    ~MadeObject()
    {
        // The object is held as a void pointer, which cannot be deleted directly; the manager's
        // function knows the type.
        if (Manager && Object)
            Manager->DestroyFunction(Object);
    }
};

// The kind constants of the listing.
const char* PropertyKindName(uint32_t kind)
{
    // The texts go into the listing that the script checks against the tables, so their spelling
    // matters. A kind without a case prints as "?", so a new kind needs its own line here before
    // its rows can name it.
    switch (kind)
    {
        case PROPERTY_DYNARRAY: return "PROPERTY_DYNARRAY";
        case PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS: return "PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS";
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

// Eight upper-case digits with leading zeros, so equal values have equal text: 26 becomes
// 0x0000001A. The ten characters and the closing zero fit the buffer.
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
    // A class whose manager has no parent names RTTIPropertiesBase as its base. That holds for the
    // record too, which has no parent manager.
    out += std::string("class\t") + level->GetClassName() + "\t" +
           (level->GetParent() ? level->GetParent()->GetClassName() : "RTTIPropertiesBase") + "\t" +
           std::to_string(level->ClassVersion) + "\n";
    for (int i = 0; i < level->GetPropertyCount(); ++i)
    {
        const RTTIProperty* property = level->GetProperty(i);
        std::string value;
        // A new object's identifier differs from run to run, so a fixed mark stands in the value
        // column.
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
            // The first call, with a null buffer, only measured the data. This one writes it into
            // a vector of just that size.
            property->WriteBinary(bytes.data(), object, 0);
            uint32_t count = 0;
            // The buffer is plain bytes, so the count is copied out instead of being read through
            // a cast pointer.
            std::memcpy(&count, bytes.data(), 4);
            // An empty array leaves the column empty, just as an empty text does; an array of two
            // elements prints as [2].
            value = count ? "[" + std::to_string(count) + "]" : "";
        }
        // The columns are name, kind, flags, first version and default, separated by tabs. The
        // script reads the rows in this form, so a change here needs the same change in the
        // tables.
        out += std::string("prop\t") + property->GetName() + "\t" + PropertyKindName(property->GetType()) + "\t" +
               Hex32(property->GetFlags()) + "\t" + std::to_string(property->GetSinceVersion()) + "\t" + value + "\n";
    }
}

// Runs the listing check of ostrak_task_tables.py; its report, and the status.
std::string CheckListing(const std::string& listing, const std::string& extra, int* status)
{
    // The listing goes through a file in a fresh directory, which is removed once the script has
    // run. The extra text is joined straight onto the file name, so it must be empty or start with
    // a blank, as the flip options do.
    const std::string dir = TestSupport::MakeTempDir("tasktables");
    EXPECT_FALSE(dir.empty());
    TestSupport::WriteFile(dir + "/listing.tsv", listing);
    const std::string report =
        TestSupport::RunTestScript("ostrak_task_tables.py", "check " + dir + "/listing.tsv" + extra, status);
    TestSupport::RemoveTree(dir);
    return report;
}

// Gives the names in the order the node reports them, which the test compares as it stands. The
// class must be a node the factory can make, because the object is cast to BehaviourNode
// unchecked.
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

TEST(OstrakBTTaskRegistration, TheTableBuildsEveryClassInTheListsOrder)
{
    // Starts from the checked-in tables, so the order of registration is compared with data kept
    // outside the code.
    std::vector<std::string> expected;
    for (const std::string& name : TableClasses())
        if (name != "BTTaskChangePropertyDecorator")  // a base, built by the class that needs it
            expected.push_back(name);
    std::vector<std::string> table;
    // The table has no count of its own here; the first index without a name ends it.
    for (int i = 0; const char* name = OstrakBTTask::GetRegisteredClassName(i); ++i)
        table.push_back(name);
    // The size is asserted before the entry at 152 is read. Adding or removing a class changes
    // this number, and one placed before the record moves that index too.
    ASSERT_EQ(table.size(), 173u);
    EXPECT_EQ(table, expected);
    EXPECT_EQ(table[152], RecordClass);

    // Factory ids must rise strictly from one node class to the next, which shows that the classes
    // were registered in table order. The record is skipped by the continue below and takes no
    // part in the sequence.
    int32_t previous = -1;
    for (const std::string& name : table)
    {
        const RTTIPropertyManager* manager = RTTI::FindManager(name.c_str());
        ASSERT_NE(manager, nullptr) << name;
        EXPECT_EQ(name, manager->GetClassName());
        EXPECT_NE(manager->CreateFunction, nullptr) << name;
        EXPECT_NE(manager->DestroyFunction, nullptr) << name;
        if (name == RecordClass)
        {
            // A manager for the array's elements, never a factory entry.
            EXPECT_EQ(manager->ClassFactoryId, -1);
            EXPECT_LT(ClassFactory::FindClass(name.c_str()), 0);
            EXPECT_EQ(manager->GetParent(), nullptr);
            continue;
        }
        std::unique_ptr<RTTIPropertiesBase> object(ClassFactory::CreateObject(name.c_str()));
        ASSERT_NE(object, nullptr) << name;
        // The same manager must be reached by name and through a new object; a second manager for
        // the class would fail here even with equal contents.
        EXPECT_EQ(object->GetPropertyManager(), manager) << name;
        EXPECT_EQ(ClassFactory::GetClassId(name.c_str()), manager->ClassFactoryId) << name;
        EXPECT_GT(manager->ClassFactoryId, previous) << name;
        previous = manager->ClassFactoryId;
    }

    // The three classes built on another task class.
    const std::pair<const char*, const char*> bases[] = {
        {"BTTaskOstrakEntityChaseTarget", "BTTaskOstrakEntityGoTo"},
        {"BTTaskOstrakEntityFindAndRunSmartItem", "BTTaskOstrakFindItem"},
        {"BTTaskOstrakEntityGetAIConstantsDecorator", "BTTaskChangePropertyDecorator"},
    };
    // The base is recorded twice, as the manager's parent and as a name in the factory entry, and
    // both must agree with the C++ base.
    for (const auto& pair : bases)
    {
        const RTTIPropertyManager* manager = RTTI::FindManager(pair.first);
        ASSERT_NE(manager->GetParent(), nullptr) << pair.first;
        EXPECT_STREQ(manager->GetParent()->GetClassName(), pair.second);
        // FindClass gives a position in the list sorted by name, so it may index only that list.
        // The registration id used above comes from GetClassId.
        const int32_t index = ClassFactory::FindClass(pair.first);
        ASSERT_GE(index, 0);
        EXPECT_STREQ(ClassFactory::GetClassesByName()[index].BaseClassName, pair.second);
    }

    // The record's own create and destroy functions: an empty name, both levels 0.
    const RTTIPropertyManager* record = RTTI::FindManager(RecordClass);
    auto* entry = static_cast<OstrakFindDwellerByParameterEntry*>(record->CreateFunction());
    EXPECT_TRUE(entry->ParameterName.IsEmpty());
    EXPECT_EQ(entry->MinParameterLevel, 0);
    EXPECT_EQ(entry->MaxParameterLevel, 0);
    record->DestroyFunction(entry);
    EXPECT_EQ(sizeof(OstrakFindDwellerByParameterEntry), 16u);

    const RTTIPropertyManager* chase = RTTI::FindManager("BTTaskOstrakEntityChaseTarget");
    // A second build is the same manager and no second factory entry.
    const int32_t entries = ClassFactory::GetClassesInOrder().Size();
    EXPECT_EQ(BTTaskOstrakFindItem::BuildPropertyManager(), RTTI::FindManager("BTTaskOstrakFindItem"));
    // BTTaskOstrakFindItem and BTTaskOstrakEntityChaseTarget are both built already. A repeated
    // build must return the existing pointer, and the entry count below must not have grown.
    EXPECT_EQ(BTTaskOstrakEntityChaseTarget::BuildPropertyManager(), chase);
    EXPECT_EQ(ClassFactory::GetClassesInOrder().Size(), entries);

    // The manager's own create and destroy functions make the class too.
    const RTTIPropertyManager* wait = RTTI::FindManager("BTTaskOstrakWait");
    // This path bypasses the factory. The default of 0.25 read below shows that the constructor
    // has run on the object.
    void* made = wait->CreateFunction();
    EXPECT_EQ(static_cast<BTTaskOstrakWait*>(made)->WaitTimeVar, 0.25f);
    wait->DestroyFunction(made);
    // Destroying null is allowed and does nothing.
    wait->DestroyFunction(nullptr);

    // The registration also leaves a record pool in place, which must exist before any search has
    // run and must start empty.
    ASSERT_NE(OstrakBTTask::GetLevelSearchRecordPool(), nullptr);
    EXPECT_EQ(OstrakBTTask::GetLevelSearchRecordPool()->Size(), 0);
}

// ---------------------------------------------------------------------------
// The schema as data

TEST(OstrakBTTaskRegistration, TheSchemasEqualTheCheckedInTablesRowForRow)
{
    // Rows and signatures are gathered apart and joined at the end, so all signature rows follow
    // the listing.
    std::string listing;
    std::string signatures;
    {
        // The base node comes first and by itself, since TableClasses leaves it out.
        std::unique_ptr<RTTIPropertiesBase> node(ClassFactory::CreateObject("BehaviourNode"));
        ListLevel(listing, node->GetPropertyManager(), node.get());
        signatures += "signature\tBehaviourNode\t" +
                      Hex32(node->GetPropertyManager()->GetLayoutSignature(node.get())) + "\n";
    }
    for (const std::string& name : TableClasses())
    {
        // A new object for each class, so the values listed are the defaults set by the
        // constructor. It is freed at the end of each turn.
        MadeObject made(name);
        ASSERT_NE(made.Object, nullptr) << name;
        // Lists one level only. The properties a derived class inherits stand under its base, as
        // with BTTaskOstrakEntityChaseTarget and BTTaskOstrakEntityGoTo, while the signature is
        // taken from the manager of the whole class.
        ListLevel(listing, made.Manager, made.Object);
        signatures += "signature\t" + name + "\t" + Hex32(made.Manager->GetLayoutSignature(made.Object)) + "\n";
    }
    // Starts at a value that is not success, so a script that never ran cannot pass for one that
    // reported 0.
    int status = -1;
    std::string report = CheckListing(listing + signatures, "", &status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report, "ok\n");

    // One flag bit changed in the tables: the signature no longer matches.
    report = CheckListing(listing + signatures, " --flip BTTaskOstrakWait WaitTimeVar", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(report.find("signature of BTTaskOstrakWait:"), std::string::npos) << report;
    // Exactly one mismatch: the change must be noticed, and it must not spread to classes that do
    // not hold the property.
    EXPECT_EQ(TestSupport::CountOccurrences(report, "signature of"), 1) << report;

    // The same check on an array property, so the flags of arrays are shown to enter the signature
    // as well.
    report = CheckListing(listing + signatures, " --flip BTTaskOstrakEntitySpeak Texts", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(report.find("signature of BTTaskOstrakEntitySpeak:"), std::string::npos) << report;
    EXPECT_EQ(TestSupport::CountOccurrences(report, "signature of"), 1) << report;

    // A flag of the record changes the record and the task whose array holds it.
    report = CheckListing(listing + signatures, std::string(" --flip ") + RecordClass + " MinParameterLevel", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(report.find("signature of BTTaskOstrakEntityFindDwellerByParameter:"), std::string::npos) << report;
    // Two mismatches, the record itself and the task that embeds it. The signature of an array
    // therefore covers the layout of its elements.
    EXPECT_EQ(TestSupport::CountOccurrences(report, "signature of"), 2) << report;
}

// ---------------------------------------------------------------------------
// Bindable properties

TEST(OstrakBTTaskRegistration, BindableListsComeOwnClassFirstThenTheBases)
{
    const std::vector<std::string> node = {"Interrupted", "Disabled", "Weight"};
    // Takes the class's own names by value and appends the three of the base node, the order in
    // which every full list below is expected.
    auto with = [&](std::vector<std::string> own) {
        own.insert(own.end(), node.begin(), node.end());
        return own;
    };
    EXPECT_EQ(Bindable("BTTaskOstrakEntityPlayAnimation"),
              with({"AnimationName", "Looped", "LoopTime", "PivotDriveDir", "Force"}));
    // The derived class adds no bindable property of its own, so the two lists are equal, the
    // inherited names included.
    EXPECT_EQ(Bindable("BTTaskOstrakEntityChaseTarget"), Bindable("BTTaskOstrakEntityGoTo"));
    EXPECT_EQ(Bindable("BTTaskOstrakEntityGoTo"),
              with({"Door Mode", "Move Mode", "IgnoreMask", "DistanceToStop", "AvoidEntityTag", "FailOnPathNotFound",
                    "IgnoreWalkingNodeEntityTag", "AdditionalIgnoreWalkingNodeEntityTags"}));
    EXPECT_EQ(Bindable("BTTaskOstrakEntitySpeak"),
              with({"Texts", "EnableSequencedSpeak", "SequencedSpeakWithLoop", "Delay"}));
    EXPECT_EQ(Bindable("BTTaskOstrakEntityCheckDistanceToTargetDecorator"),
              with({"Distance", "Relation", "RememberedInsteadOfMeName"}));
    EXPECT_EQ(Bindable("BTTaskOstrakEntityReceivedDamageDecorator"), with({"Damage Type", " Only Critical Damage"}));
    EXPECT_EQ(Bindable("BTTaskOstrakEntityFindAndRunSmartItem"), Bindable("BTTaskOstrakFindItem"));
    // These classes offer nothing beyond the base node, so a property that becomes bindable by
    // mistake shows up here.
    for (const char* name : {"BTTaskOstrakEntityLookForEnemyDecorator", "BTTaskOstrakEntityStateIconDecorator",
                             "BTTaskOstrakDwellerIsForcedTargetPresentDecorator",
                             "BTTaskOstrakEntityIsRunningItemActionDecorator",
                             "BTTaskOstrakEntityGetAIConstantsDecorator", "BTTaskOstrakEntityCloseCombat"})
        EXPECT_EQ(Bindable(name), node) << name;
}

// ---------------------------------------------------------------------------
// Versioned compact data from an independent writer

namespace
{
// Runs the writer script once on construction and keeps its files until destruction. Read opens
// them one at a time, so the object must live until the last read; the trees it returns do not
// need the files any more.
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
        // The end pointer bounds the read, and the result is the number of bytes used.
        const uint32_t read = tree->SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0);
        // A caller that passes used judges the count itself, which the refusal test needs.
        // Otherwise every byte must have been used, so data left over at the end is a failure even
        // when the values look right.
        if (used)
            *used = read;
        else
            EXPECT_EQ(read, bytes.size()) << name;
        return tree;
    }
};
}  // namespace

// Each block reads one file and first casts the root to the expected class. The cast gives null
// for a wrong class or a missing root, and the assertion then stops the test before any field is
// read.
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
        // The size is asserted before the first element is read, here and for the arrays below, so
        // a short array ends the test instead of being read past its end.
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
        // Data of the current version 2 gives the two flags the other way round from the version 1
        // read: Force is true instead of false, SpecialItemActionAnimation false instead of true.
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
    // Passing used keeps Read from demanding that all bytes be consumed, since a refusal returns
    // RTTI_READ_FAILED instead of a length. The error text is captured so that the message can be
    // checked as well.
    const std::string printed = TestSupport::Stderr([&] { blobs.Read("PlayAnimationV3.bin", &used); });
    EXPECT_EQ(used, RTTI_READ_FAILED);
    EXPECT_NE(printed.find("Binary data of class BTTaskOstrakEntityPlayAnimation has version 3, newer than the "
                           "class's 2"),
              std::string::npos)
        << printed;
}

TEST(OstrakBTTaskRegistration, LaterPropertiesOfOlderSpeechAndCheckDataKeepTheirDefaults)
{
    // The three speech files read together show what each version brings. The first leaves
    // ProtectorRelated and TargetBlockingSpeak false, the second sets both, and only the third
    // gives CanSkip as true and MinVisibleTime as 4.
    Blobs blobs;
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("SpeakV2.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntitySpeak*>(tree->Root);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->Texts.Size(), 2);
        EXPECT_EQ(node->Texts[1], NameString("Bye"));
        EXPECT_FALSE(node->WaitForCompletion);
        EXPECT_EQ(node->Priority, 7);
        EXPECT_EQ(node->EventTextsToFetch, 2u);
        EXPECT_EQ(node->Delay, 1.5f);
        EXPECT_TRUE(node->ProtectorRelated);
        EXPECT_TRUE(node->TargetBlockingSpeak);
        EXPECT_FALSE(node->CanSkip);
        EXPECT_EQ(node->MinVisibleTime, 0.0f);
    }
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("SpeakV1.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntitySpeak*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->RememberedTargetName, NameString("Friend"));
        EXPECT_EQ(node->Delay, 1.5f);
        EXPECT_FALSE(node->CanSkip);
        EXPECT_FALSE(node->ProtectorRelated);
        EXPECT_FALSE(node->TargetBlockingSpeak);
        EXPECT_EQ(node->MinVisibleTime, 0.0f);
    }
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("SpeakV3.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntitySpeak*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->CanSkip);
        EXPECT_EQ(node->Priority, 7);
        EXPECT_EQ(node->MinVisibleTime, 4.0f);
    }
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("AcceptConversationV1.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntityAcceptConversation*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->RotateToSpeaker);
        ASSERT_EQ(node->ConversationAnimations.Size(), 1);
        EXPECT_FALSE(node->LoopedConversationAnimation);
        EXPECT_EQ(node->Timeout, -1.0f);
    }
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("CheckValueV1.bin");
        auto* node = dynamic_cast<BTTaskOstrakCheckValueDecorator*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ValueName, NameString("Mood"));
        EXPECT_TRUE(node->GlobalValue);
        EXPECT_FALSE(node->InTarget);
    }
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("FindRandomRoomV1.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntityFindRandomRoom*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->IgnoreWalkingNodesMask, 5u);
        EXPECT_TRUE(node->SaveRoomAsTarget);
        EXPECT_EQ(node->CheckPathDistance, -1.0f);
    }
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("TurnTowardsPointV1.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntityTurnTowardsPoint*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->IgnoreDepth);
        EXPECT_TRUE(node->TurnToTarget);
        EXPECT_FALSE(node->TurnToSnap);
    }
}

TEST(OstrakBTTaskRegistration, DerivedTasksHoldTheirBaseLevelsInTheirData)
{
    Blobs blobs;
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("GetAIConstants.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntityGetAIConstantsDecorator*>(tree->Root);
        ASSERT_NE(node, nullptr);
        // The class is built on BTTaskChangePropertyDecorator and its data carries that level too.
        // The array holds pointers to objects, so the element is checked for null before its
        // fields are read. The value 7 comes back as text.
        ASSERT_EQ(node->Speakers.Size(), 1);
        ASSERT_NE(node->Speakers[0], nullptr);
        EXPECT_EQ(node->Speakers[0]->Listener, NameString("Courage"));
        EXPECT_EQ(node->Speakers[0]->Value, NameString("7"));
    }
    {
        std::unique_ptr<BehaviourTree> tree = blobs.Read("FindAndRunSmartItem.bin");
        auto* node = dynamic_cast<BTTaskOstrakEntityFindAndRunSmartItem*>(tree->Root);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->DebugLog);
        EXPECT_FALSE(node->AvoidPreviousItem);
        // Range, ActionTag and ItemNames are members of the base BTTaskOstrakFindItem, so finding
        // them here shows that the base level was read along with the class's own.
        EXPECT_EQ(node->Range, 5.0f);
        EXPECT_EQ(node->ActionTag, NameString("Sit"));
        ASSERT_EQ(node->ItemNames.Size(), 2);
        EXPECT_EQ(node->ItemNames[1], NameString("Bench"));
        EXPECT_TRUE(node->IgnoreMyProtector);
    }
    // A new smart-item search looks for tree items; the plain search for any.
    BTTaskOstrakEntityFindAndRunSmartItem smart;
    BTTaskOstrakFindItem plain;
    // The derived constructor changes the default tag of its base, but not the range compared
    // below.
    EXPECT_EQ(smart.ActionTag, NameString("TreeItem"));
    EXPECT_TRUE(plain.ActionTag.IsEmpty());
    EXPECT_EQ(smart.Range, plain.Range);
}

// ---------------------------------------------------------------------------
// Names and forms

namespace
{
// Writes the properties under a throwaway element and returns the printed text. The string is a
// copy, so it outlives the printer that held it.
std::string XmlOf(RTTIPropertiesBase& object)
{
    TiXmlElement element("Node");
    object.WriteXML(&element, 0);
    TiXmlPrinter printer;
    element.Accept(&printer);
    return printer.CStr();
}

// Reads the object from XML text; false when the text does not parse.
bool ReadXmlText(RTTIPropertiesBase& object, const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    // On a parse error the object is left untouched. The callers assert the result, so a broken
    // replacement in the text cannot pass for a property that was not found.
    if (document.Error() || !document.RootElement())
        return false;
    object.ReadXML(document.RootElement(), 0);
    return true;
}

// Changes the first match only and returns the text unchanged when there is none. It works on its
// own copy, so the caller's XML can be used again.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Writes the object in compact form and reads it into a new one, which must use every byte. The
// manager comes from the object while the copy is made as T, so T has to be the object's exact
// class.
template <class T>
std::unique_ptr<T> BinaryCopy(T& object)
{
    const RTTIPropertyManager* manager = object.GetPropertyManager();
    std::vector<char> bytes(manager->WriteBinary(nullptr, &object, 0));
    manager->WriteBinary(bytes.data(), &object, 0);
    std::unique_ptr<T> copy(new T());
    EXPECT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), copy.get(), 0), bytes.size());
    return copy;
}
}  // namespace

TEST(OstrakBTTaskRegistration, TheDamageFlagIsFoundOnlyWithItsLeadingBlank)
{
    const RTTIPropertyManager* manager = BTTaskOstrakEntityReceivedDamageDecorator::BuildPropertyManager();
    EXPECT_NE(manager->FindProperty(" Only Critical Damage"), nullptr);
    // The lookup compares the whole name, blank included. Removing the blank from the registered
    // name would cut off data that was stored with it.
    EXPECT_EQ(manager->FindProperty("Only Critical Damage"), nullptr);

    BTTaskOstrakEntityReceivedDamageDecorator written;
    written.OnlyCriticalDamage = true;
    const std::string xml = XmlOf(written);
    ASSERT_NE(xml.find("\" Only Critical Damage\""), std::string::npos) << xml;

    BTTaskOstrakEntityReceivedDamageDecorator read;
    ASSERT_TRUE(ReadXmlText(read, xml));
    EXPECT_TRUE(read.OnlyCriticalDamage);
    BTTaskOstrakEntityReceivedDamageDecorator withoutBlank;
    // Only the name in the XML is altered. The read itself still succeeds: an unknown name is
    // passed over, and the flag keeps its default of false.
    ASSERT_TRUE(ReadXmlText(withoutBlank, Replace(xml, "\" Only Critical Damage\"", "\"Only Critical Damage\"")));
    EXPECT_FALSE(withoutBlank.OnlyCriticalDamage);
}

TEST(OstrakBTTaskRegistration, ARelationIsStoredAsItsIndexInBothForms)
{
    BTTaskOstrakEntityCheckIntDecorator node;
    node.Relation = 4;  // "Greater Equal"
    // Ties the number to the name table: the stored form holds only the index, so moving an entry
    // of RelationNames would change what old data means.
    EXPECT_STREQ(OstrakBTTaskRegistration::RelationNames[node.Relation], "Greater Equal");
    const std::string xml = XmlOf(node);
    EXPECT_NE(xml.find("Name=\"Relation\" Value=\"4\""), std::string::npos) << xml;
    BTTaskOstrakEntityCheckIntDecorator fromXml;
    ASSERT_TRUE(ReadXmlText(fromXml, xml));
    EXPECT_EQ(fromXml.Relation, 4u);
    EXPECT_EQ(BinaryCopy(node)->Relation, 4u);

    // Text that is not a number reads as 0 ("Less").
    BTTaskOstrakEntityCheckIntDecorator named;
    // Starts at 2, so the 0 below shows that the text was read and converted, not that the
    // property was skipped.
    named.Relation = 2;
    ASSERT_TRUE(ReadXmlText(named, Replace(xml, "Value=\"4\"", "Value=\"Greater Equal\"")));
    EXPECT_EQ(named.Relation, 0u);
}

TEST(OstrakBTTaskRegistration, TheParameterRangesRoundTripInOrder)
{
    BTTaskOstrakEntityFindDwellerByParameter empty;
    const RTTIProperty* parameters = empty.GetPropertyManager()->FindProperty("Parameters");
    ASSERT_NE(parameters, nullptr);
    // Filled with ones, so the four zeros expected below must have been written by the call.
    char count[4] = {1, 1, 1, 1};
    ASSERT_EQ(parameters->WriteBinary(count, &empty, 0), 4u);
    EXPECT_EQ(std::string(count, 4), std::string(4, '\0'));

    BTTaskOstrakEntityFindDwellerByParameter node;
    node.ExcludeProtector = true;
    // The size check below adds up to 33 bytes: 4 for the count, 16 for Hungry (a marker, six
    // letters and a zero, two levels of four bytes) and 13 for Sad (a marker, three letters and a
    // zero, the same two levels).
    node.Parameters.Resize(2);
    node.Parameters[0].ParameterName = NameString("Hungry");
    node.Parameters[0].MinParameterLevel = 2;
    node.Parameters[0].MaxParameterLevel = 4;
    node.Parameters[1].ParameterName = NameString("Sad");
    node.Parameters[1].MinParameterLevel = -1;
    node.Parameters[1].MaxParameterLevel = 3;
    // Count, then per record its name (marker, text, zero) and two levels.
    EXPECT_EQ(parameters->WriteBinary(nullptr, &node, 0), 4u + (1 + 7 + 8) + (1 + 4 + 8));

    BTTaskOstrakEntityFindDwellerByParameter fromXml;
    ASSERT_TRUE(ReadXmlText(fromXml, XmlOf(node)));
    std::unique_ptr<BTTaskOstrakEntityFindDwellerByParameter> fromBinary = BinaryCopy(node);
    // Both copies go through the same checks. The list borrows the pointer of the binary copy,
    // which its unique_ptr still owns.
    for (const BTTaskOstrakEntityFindDwellerByParameter* read : {&fromXml, fromBinary.get()})
    {
        ASSERT_EQ(read->Parameters.Size(), 2);
        EXPECT_EQ(read->Parameters[0].ParameterName, NameString("Hungry"));
        EXPECT_EQ(read->Parameters[0].MinParameterLevel, 2);
        EXPECT_EQ(read->Parameters[0].MaxParameterLevel, 4);
        EXPECT_EQ(read->Parameters[1].ParameterName, NameString("Sad"));
        // The negative level shows that both forms keep the sign.
        EXPECT_EQ(read->Parameters[1].MinParameterLevel, -1);
        EXPECT_EQ(read->Parameters[1].MaxParameterLevel, 3);
        EXPECT_TRUE(read->ExcludeProtector);
        EXPECT_TRUE(parameters->Equals(read, &node));
    }
    // Equals must also be able to say no: an empty array differs from one with two records.
    EXPECT_FALSE(parameters->Equals(&empty, &node));
}

TEST(OstrakBTTaskRegistration, NewTasksStartWithTheirTablesDefaults)
{
    BTTaskOstrakEntitySpeak speak;
    EXPECT_TRUE(speak.WaitForCompletion);
    EXPECT_TRUE(speak.Localized);
    EXPECT_EQ(speak.EventTextsToFetch, 1u);
    BTTaskOstrakEntityAddTagDecorator tag;
    EXPECT_EQ(tag.OnEnter, 0u);
    EXPECT_EQ(tag.OnComplete, 1u);
    EXPECT_EQ(tag.OnInterrupt, 1u);
    // The starting relation belongs to each class: 2 for the parameter check, 0 for the hit point
    // check. Shared code must not force one default on both.
    EXPECT_EQ(BTTaskOstrakEntityCheckParameterLevelDecorator().Relation, 2u);
    EXPECT_EQ(BTTaskOstrakEntityHPCheckDecorator().Relation, 0u);
    EXPECT_EQ(BTTaskOstrakEntityCheckInventoryDecorator().MinimalCount, -1);
    EXPECT_EQ(BTTaskOstrakEntityCheckInventoryDecorator().MaximalCount, -1);
    BTTaskOstrakEntityStartConversation start;
    EXPECT_TRUE(start.WaitForCompletion);
    EXPECT_TRUE(start.InterruptConversationOnNodeInterruption);
    EXPECT_TRUE(start.LoopedConversationAnimation);
    EXPECT_EQ(start.Timeout, -1.0f);
    BTTaskOstrakEntityStartSynchroAnimation synchro;
    EXPECT_EQ(synchro.Timeout, 1000.0f);
    EXPECT_EQ(synchro.DistanceBetweenEntities, 0.7f);
    EXPECT_FALSE(BTTaskOstrakEntitySetResolvePositionConflicts().ResolvePositionConflicts);
}

// ---------------------------------------------------------------------------
// XML and compact forms

namespace
{
// A tree whose root sequence holds one node of every class, each with a
// comment and the editor's fold and breakpoint set.
BehaviourTree* MakeCatalogueTree()
{
    // The caller takes over the tree; both tests put it into a unique_ptr at once. The children
    // follow the order of NodeClasses, so a child's index is also its index in that list.
    auto* tree = new BehaviourTree();
    tree->TreeName = NameString("Catalogue");
    tree->Root = static_cast<BehaviourNode*>(ClassFactory::CreateObject("BTTaskSequence"));
    for (const std::string& name : NodeClasses())
    {
        auto* node = static_cast<BehaviourNode*>(ClassFactory::CreateObject(name.c_str()));
        node->Name = NameString(name.c_str());
        // The comment, the fold and the breakpoint are set away from their defaults on every node.
        // Only then can the tests tell that a form leaves them out.
        node->DevComments = NameString("one of each");
        node->Collapsed = true;
        node->Breakpoint = 3;
        // The cast also matches classes derived from BTTaskOstrakEntityGoTo, so the chase task
        // gets the same door mode.
        if (auto* goTo = dynamic_cast<BTTaskOstrakEntityGoTo*>(node))
            goTo->DoorMode = BTTaskOstrakEntityGoTo::DOORS_CLOSE_ALL;
        if (auto* search = dynamic_cast<BTTaskOstrakEntityFindDwellerByParameter*>(node))
        {
            // Two filled records, so both forms have to carry embedded array elements and not just
            // a count of zero.
            search->Parameters.Resize(2);
            search->Parameters[0].ParameterName = NameString("Hungry");
            search->Parameters[0].MinParameterLevel = 2;
            search->Parameters[0].MaxParameterLevel = 4;
            search->Parameters[1].ParameterName = NameString("Sad");
            search->Parameters[1].MinParameterLevel = -1;
            search->Parameters[1].MaxParameterLevel = 3;
        }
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
    // The document takes over the element here and frees it, so it is not deleted in this test.
    document.LinkEndChild(element);
    ASSERT_TRUE(document.SaveFile((dir + "/tree.xml").c_str()));
    int status = -1;
    const std::string report =
        TestSupport::RunTestScript("ostrak_task_tables.py", "xml " + dir + "/tree.xml", &status);
    // The script has already read the tree file, so the directory can go before the report is
    // checked.
    TestSupport::RemoveTree(dir);
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report, "ok\n");
}

TEST(OstrakBTTaskRegistration, TheCompactFormDropsCommentsAndEditorState)
{
    std::unique_ptr<BehaviourTree> tree(MakeCatalogueTree());
    // The first pass with a null buffer only measures. The second must return the same number, or
    // the buffer would have the wrong size for what is written.
    const uint32_t size = tree->SolidSerialize(nullptr, 0);
    std::vector<char> bytes(size);
    ASSERT_EQ(tree->SolidSerialize(bytes.data(), 0), size);
    BehaviourTree read;
    ASSERT_EQ(read.SolidDeserialize(bytes.data(), bytes.data() + size, 0), size);
    ASSERT_NE(read.Root, nullptr);
    const std::vector<std::string> classes = NodeClasses();
    // The count is asserted first, because the loop uses one index for the children and the class
    // list.
    ASSERT_EQ(read.Root->Children.Size(), int(classes.size()));
    for (int i = 0; i < read.Root->Children.Size(); ++i)
    {
        const BehaviourNode* node = read.Root->Children[i];
        EXPECT_EQ(node->GetPropertyManager()->GetClassName(), classes[i]);
        EXPECT_EQ(node->Name, NameString(classes[i].c_str()));
        // A dropped comment may read back as an empty name or as one whose text has no characters;
        // either counts as dropped.
        EXPECT_TRUE(node->DevComments.IsEmpty() || !*node->DevComments.GetText()) << classes[i];
        EXPECT_FALSE(node->Collapsed);
        EXPECT_EQ(node->Breakpoint, 0u);
    }
    // The go-to task is expected as the third node class. A change in the table order moves it,
    // and this index has to follow.
    auto* goTo = dynamic_cast<BTTaskOstrakEntityGoTo*>(read.Root->Children[2]);
    ASSERT_NE(goTo, nullptr);
    // DOORS_CLOSE_ALL is stored as 2. Unlike the editor fields, a property set away from its
    // default has to survive the compact form.
    EXPECT_EQ(goTo->DoorMode, 2u);
}

// ---------------------------------------------------------------------------
// Context data

namespace
{
// A task with a fixed data size of 40 bytes, so the limits of its block can be worked out by hand
// in the test below.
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
    // The size of 96 leaves room for a block at 48: 48 + 40 + 0 is 88, which fits, while an offset
    // of 16 gives 104, which does not.
    context.Data.Resize(96);
    EXPECT_EQ(node.GetContextData(&context, 0), nullptr);  // no block yet

    node.ContextDataIndex = 48;
    // The result is the address inside the context's own buffer, so it holds only while that
    // buffer is not resized. Nothing may be printed, which shows that the check passed.
    std::string printed = TestSupport::Stderr([&] { EXPECT_EQ(node.GetContextData(&context, 0), &context.Data[48]); });
    EXPECT_EQ(printed, "");

    {
        // Past the block's end: asserted, and no data.
        const TestSupport::ExpectedAssertions assertionsExpected{
            "ContextDataIndex<0 || context->Data.Size()>=ContextDataIndex+(int)DpGetDataSize()+(int)offset"};
        // The assertion is announced for this one call only; the inner block ends the announcement
        // before the next check.
        printed = TestSupport::Stderr([&] { EXPECT_EQ(node.GetContextData(&context, 16), nullptr); });
    }
    EXPECT_NE(printed.find("ContextDataIndex<0 || context->Data.Size()>=ContextDataIndex+(int)DpGetDataSize()+(int)"
                           "offset"),
              std::string::npos)
        << printed;

    // A negative index means that the node has no block. It satisfies the first half of the
    // asserted condition, so the call gives null without an assertion.
    node.ContextDataIndex = -1;
    EXPECT_EQ(node.GetContextData(&context, 0), nullptr);
}
