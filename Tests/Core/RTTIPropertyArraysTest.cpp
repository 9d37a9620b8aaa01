#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Support/RTTITestClasses.h"
#include "Support/ExpectedAssertions.h"

namespace
{
std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Reads hex bytes into a fresh object; the bytes consumed.
uint32_t ReadHex(RTTIPropertiesBase& object, const std::string& hex, uint32_t flags = 0)
{
    const std::vector<char> bytes = FromHex(hex);
    return object.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), flags);
}

// Kind 7 elements made by the property's creator, which sees the owner.
struct CreatorOwner : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(CreatorOwner)
public:
    ~CreatorOwner() override
    {
        for (SampleChild* child : Children)
            delete child;
    }
    int32_t Seed = 40;
    DynArray<SampleChild*> Children;

    static SampleChild* MakeChild(void* owner)
    {
        SampleChild* child = new SampleChild();
        child->Label = "made";
        child->Value = static_cast<CreatorOwner*>(owner)->Seed++;
        return child;
    }
};

// A kind-5 pointer restricted to the SamplePolyBase family.
struct TypedHolder : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(TypedHolder)
public:
    ~TypedHolder() override { delete Poly; }
    SamplePolyBase* Poly = nullptr;
};
}  // namespace

RTTI_IMPLEMENT_CLASS(TypedHolder, RTTIPropertiesBase, "")
void TypedHolder::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyObjectPointer<SamplePolyBase>>("Poly", &TypedHolder::Poly, 0, nullptr, "");
}

RTTI_IMPLEMENT_CLASS(CreatorOwner, RTTIPropertiesBase, "")
void CreatorOwner::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjectPointers<SampleChild>>(
        "Children", &CreatorOwner::Children, PROP_USECREATORFUNCTION, nullptr, "", &CreatorOwner::MakeChild);
}

TEST(RTTIPropertyArrays, ArraysAndObjectsMatchTheIndependentWriter)
{
    SampleContainers object;
    FillSampleContainers(object);
    const std::string plain = Trim(RunTestScript("rtti_fixture.py", "containers"));
    const std::string swapped = Trim(RunTestScript("rtti_fixture.py", "containers swap"));
    ASSERT_FALSE(plain.empty());

    testing::internal::CaptureStderr();
    const std::vector<char> written = WriteObject(object, 0);
    const std::vector<char> writtenSwapped = WriteObject(object, SERIALIZATIONFLAG_SWAPBYTES);
    EXPECT_EQ(ToHex(written.data(), written.size()), plain);
    EXPECT_EQ(ToHex(writtenSwapped.data(), writtenSwapped.size()), swapped);

    SampleContainers read;
    EXPECT_EQ(ReadHex(read, plain), plain.size() / 2);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(SameContents(object, read));
    EXPECT_FALSE(SampleContainers::BuildPropertyManager()->ObjectsEqual(&object, &read)) << "kind 5 compares pointers";
    // Polymorphic elements came back as their own classes, the prefix restored
    // (each created class name is logged).
    ASSERT_EQ(read.Poly.Size(), 4);
    EXPECT_NE(dynamic_cast<SamplePolyA*>(read.Poly[0]), nullptr);
    EXPECT_EQ(read.Poly[1], nullptr);
    EXPECT_NE(dynamic_cast<SamplePolyB*>(read.Poly[2]), nullptr);
    EXPECT_STREQ(read.Poly[3]->GetPropertyManager()->ClassName, "SamplePolyBase");
    EXPECT_NE(out.find("SamplePolyA\n"), std::string::npos) << out;
    ASSERT_NE(read.Owned, nullptr);
    EXPECT_EQ(static_cast<SampleChild*>(read.Owned)->Value, 11);
    EXPECT_EQ(read.Children[1], nullptr);
}

TEST(RTTIPropertyArrays, ReadingReplacesThePreviousContents)
{
    SampleContainers source;
    source.Floats.Add(3.0f);
    SampleContainers target;
    FillSampleContainers(target);  // everything here goes away
    const std::vector<char> bytes = WriteObject(source, 0);
    EXPECT_EQ(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    EXPECT_TRUE(SampleContainers::BuildPropertyManager()->ObjectsEqual(&source, &target));
    EXPECT_EQ(target.Owned, nullptr);
    EXPECT_EQ(target.Children.Size(), 0);
}

TEST(RTTIPropertyArrays, EqualityOfArrays)
{
    const RTTIPropertyManager* manager = SampleContainers::BuildPropertyManager();
    SampleContainers a, b;
    FillSampleContainers(a);
    FillSampleContainers(b);
    EXPECT_FALSE(manager->ObjectsEqual(&a, &b)) << "kind 5 compares pointers";
    delete b.Owned;
    b.Owned = a.Owned;
    EXPECT_TRUE(manager->ObjectsEqual(&a, &b));

    const struct
    {
        const char* Property;
        void (*Change)(SampleContainers&);
    } changes[] = {
        {"Floats", [](SampleContainers& o) { o.Floats[1] = 9.0f; }},
        {"Names", [](SampleContainers& o) { o.Names.Add(NameString("more")); }},
        {"Children", [](SampleContainers& o) { o.Children[0]->Label = "other"; }},
        {"Children", [](SampleContainers& o) { std::swap(o.Children[0], o.Children[1]); }},
        {"Pairs", [](SampleContainers& o) { o.Pairs[0].Replacement.Bytes[3] = 1; }},
        {"Poly", [](SampleContainers& o) { static_cast<SamplePolyA*>(o.Poly[0])->Weight = 2.0f; }},
        {"Embedded", [](SampleContainers& o) { o.Embedded.Value = 100; }},
    };
    for (const auto& change : changes)
    {
        SampleContainers c;
        FillSampleContainers(c);
        const RTTIProperty* property = manager->FindProperty(change.Property);
        EXPECT_TRUE(property->Equals(&a, &c)) << change.Property;
        change.Change(c);
        EXPECT_FALSE(property->Equals(&a, &c)) << change.Property;
    }
    b.Owned = nullptr;
}

TEST(RTTIPropertyArrays, ElementsMadeByTheCreatorSeeTheOwner)
{
    CreatorOwner source;
    source.Children.Add(CreatorOwner::MakeChild(&source));
    source.Children.Add(nullptr);
    source.Children.Add(CreatorOwner::MakeChild(&source));
    const std::vector<char> bytes = WriteObject(source, 0);

    CreatorOwner target;
    target.Seed = 7;
    EXPECT_EQ(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    ASSERT_EQ(target.Children.Size(), 3);
    EXPECT_EQ(target.Seed, 9);  // the creator ran once per present element
    EXPECT_EQ(target.Children[0]->Value, 40);  // then the stored values were read
    EXPECT_EQ(target.Children[1], nullptr);
    EXPECT_EQ(target.Children[2]->Value, 41);
}

TEST(RTTIPropertyArrays, UnknownPolymorphicClassFailsTheLoad)
{
    SampleContainers source;
    SamplePolyA* a = new SamplePolyA();
    source.Poly.Add(a);
    std::vector<char> bytes = WriteObject(source, 0);
    // Rename the stored class "A" to "Q" (SamplePolyQ is not registered).
    std::string hex = ToHex(bytes.data(), bytes.size());
    const size_t at = hex.find("014100");
    ASSERT_NE(at, std::string::npos);
    hex.replace(at, 6, "015100");
    bytes = FromHex(hex);

    SampleContainers target;
    testing::internal::CaptureStderr();
    EXPECT_EQ(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), RTTI_READ_FAILED);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Class factory cannot create an object of class SamplePolyQ. Some objects cannot be "
                       "deserialized properly."),
              std::string::npos)
        << out;
    // A stored class name is outside data: no assertion.
    EXPECT_EQ(out.find("Assertion failed!"), std::string::npos) << out;
    ASSERT_EQ(target.Poly.Size(), 1);
    EXPECT_EQ(target.Poly[0], nullptr);
}

TEST(RTTIPropertyArrays, StoredClassOutsideTheDeclaredFamilyIsRefused)
{
    // A pointer declared for SamplePolyBase whose data names SampleChild.
    const std::vector<char> bytes = FromHex("0b" + ToHex("SampleChild", 11) + "0500000000");
    TypedHolder holder;
    testing::internal::CaptureStderr();
    EXPECT_EQ(holder.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), RTTI_READ_FAILED);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Stored class SampleChild is not a SamplePolyBase"), std::string::npos) << out;
    EXPECT_EQ(holder.Poly, nullptr);

    // A class of the family reads.
    const std::vector<char> good = FromHex("0b" + ToHex("SamplePolyA", 11) + "0000803f" "03");
    EXPECT_EQ(holder.SolidDeserialize(good.data(), good.data() + good.size(), 0), good.size());
    ASSERT_NE(dynamic_cast<SamplePolyA*>(holder.Poly), nullptr);
    EXPECT_EQ(holder.Poly->Tag, 3);
}

namespace
{
// Eleven classes of the SamplePolyBase family, "T1" a prefix of "T10", for
// runs of elements of more classes than a reader keeps at hand.
#define SAMPLE_POLY_RUN_CLASS(N)                   \
    class SamplePolyT##N : public SamplePolyBase   \
    {                                              \
        RTTI_DECLARE_CLASS(SamplePolyT##N)         \
    };
SAMPLE_POLY_RUN_CLASS(0)
SAMPLE_POLY_RUN_CLASS(1)
SAMPLE_POLY_RUN_CLASS(2)
SAMPLE_POLY_RUN_CLASS(3)
SAMPLE_POLY_RUN_CLASS(4)
SAMPLE_POLY_RUN_CLASS(5)
SAMPLE_POLY_RUN_CLASS(6)
SAMPLE_POLY_RUN_CLASS(7)
SAMPLE_POLY_RUN_CLASS(8)
SAMPLE_POLY_RUN_CLASS(9)
SAMPLE_POLY_RUN_CLASS(10)
#undef SAMPLE_POLY_RUN_CLASS

SamplePolyBase* MakeRunElement(int kind)
{
    switch (kind)
    {
    case 0: return new SamplePolyT0();
    case 1: return new SamplePolyT1();
    case 2: return new SamplePolyT2();
    case 3: return new SamplePolyT3();
    case 4: return new SamplePolyT4();
    case 5: return new SamplePolyT5();
    case 6: return new SamplePolyT6();
    case 7: return new SamplePolyT7();
    case 8: return new SamplePolyT8();
    case 9: return new SamplePolyT9();
    case 10: return new SamplePolyT10();
    case 11:
    {
        SamplePolyA* a = new SamplePolyA();
        a->Weight = 2.5f;
        return a;
    }
    default:
    {
        SamplePolyB* b = new SamplePolyB();
        b->Text = "bee";
        return b;
    }
    }
}
}  // namespace

#define SAMPLE_POLY_RUN_IMPLEMENT(N)                               \
    RTTI_IMPLEMENT_CLASS(SamplePolyT##N, SamplePolyBase, "")       \
    void SamplePolyT##N::RegisterProperties(RTTIPropertyManager*) {}
SAMPLE_POLY_RUN_IMPLEMENT(0)
SAMPLE_POLY_RUN_IMPLEMENT(1)
SAMPLE_POLY_RUN_IMPLEMENT(2)
SAMPLE_POLY_RUN_IMPLEMENT(3)
SAMPLE_POLY_RUN_IMPLEMENT(4)
SAMPLE_POLY_RUN_IMPLEMENT(5)
SAMPLE_POLY_RUN_IMPLEMENT(6)
SAMPLE_POLY_RUN_IMPLEMENT(7)
SAMPLE_POLY_RUN_IMPLEMENT(8)
SAMPLE_POLY_RUN_IMPLEMENT(9)
SAMPLE_POLY_RUN_IMPLEMENT(10)
#undef SAMPLE_POLY_RUN_IMPLEMENT

// A reader reuses the classes of the elements before: runs of one class, a
// class coming back after more than a handful of others, a name that is the
// start of another's, and null elements between them each read as written,
// and every element's class is still printed, in order.
TEST(RTTIPropertyArrays, PolymorphicRunsOfManyClassesReadElementByElement)
{
    // Runs of one class, the eleven classes round in a shuffled order, and
    // back again; A and B carry values of their own.
    std::vector<int> kinds = {1, 1, 1, 10, 10, 1, 12, 12, 11};
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 13; ++i)
            kinds.push_back((i * 5 + round) % 13);
    kinds.push_back(10);
    kinds.push_back(1);

    SampleContainers source;
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        SamplePolyBase* element = (i % 7 == 3) ? nullptr : MakeRunElement(kinds[i]);
        if (element)
            element->Tag = static_cast<uint8_t>(i);
        source.Poly.Add(element);
    }
    const std::vector<char> bytes = WriteObject(source, 0);

    SampleContainers target;
    testing::internal::CaptureStderr();
    const uint32_t used = target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0);
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_EQ(used, bytes.size());
    ASSERT_EQ(target.Poly.Size(), source.Poly.Size());
    std::string expectedNames;
    for (int i = 0; i < source.Poly.Size(); ++i)
    {
        if (!source.Poly[i])
        {
            EXPECT_EQ(target.Poly[i], nullptr) << i;
            continue;
        }
        ASSERT_NE(target.Poly[i], nullptr) << i;
        const char* written = source.Poly[i]->GetPropertyManager()->ClassName;
        EXPECT_STREQ(target.Poly[i]->GetPropertyManager()->ClassName, written) << i;
        EXPECT_EQ(target.Poly[i]->Tag, i);
        expectedNames += std::string(written) + "\n";
    }
    EXPECT_TRUE(SameContents(source, target));

    std::string printedNames;
    size_t at = 0;
    while (at < out.size())
    {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, 10, "SamplePoly") == 0)
            printedNames += line + "\n";
        at = end == std::string::npos ? out.size() : end + 1;
    }
    EXPECT_EQ(printedNames, expectedNames);

    // With a tally open the same read prints no class name and counts each
    // class as often as it was read, in the order the classes came first;
    // a tally nested inside takes the counts while it is open.
    std::vector<std::pair<std::string, int>> expectedCounts;
    int expectedTotal = 0;
    for (SamplePolyBase* element : source.Poly)
    {
        if (!element)
            continue;
        const std::string name = element->GetPropertyManager()->ClassName;
        auto known = std::find_if(expectedCounts.begin(), expectedCounts.end(),
                                  [&](const std::pair<std::string, int>& c) { return c.first == name; });
        if (known == expectedCounts.end())
            expectedCounts.push_back({name, 1});
        else
            ++known->second;
        ++expectedTotal;
    }
    std::string expectedText;
    for (const auto& c : expectedCounts)
        expectedText += (expectedText.empty() ? "" : ", ") + std::to_string(c.second) + " " + c.first;
    RTTIObjectIO::ClassNameTally outer;
    {
        RTTIObjectIO::ClassNameTally inner;
        SampleContainers counted;
        testing::internal::CaptureStderr();
        ASSERT_EQ(counted.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
        const std::string quiet = testing::internal::GetCapturedStderr();
        EXPECT_EQ(quiet.find("SamplePoly"), std::string::npos) << quiet;
        EXPECT_TRUE(SameContents(source, counted));
        EXPECT_EQ(inner.GetTotal(), static_cast<uint32_t>(expectedTotal));
        char text[1024];
        inner.Describe(text, sizeof(text));
        EXPECT_EQ(std::string(text), expectedText);
        EXPECT_EQ(RTTIObjectIO::ClassNameTally::Current(), &inner);
    }
    EXPECT_EQ(RTTIObjectIO::ClassNameTally::Current(), &outer);
    EXPECT_EQ(outer.GetTotal(), 0u);
    char none[8];
    outer.Describe(none, sizeof(none));
    EXPECT_STREQ(none, "none");
}

// A stored name that begins with the name of a class read just before, but
// names no class, still fails the load.
TEST(RTTIPropertyArrays, NameBeginningLikeAClassReadBeforeIsLookedUpAndRefused)
{
    SampleContainers source;
    source.Poly.Add(new SamplePolyT1());
    source.Poly.Add(new SamplePolyT1());
    std::vector<char> bytes = WriteObject(source, 0);
    // The second element's stored "T1" becomes "T17", which begins with the
    // first element's name.
    std::string hex = ToHex(bytes.data(), bytes.size());
    const std::string stored = "01" + ToHex("T1", 2) + "00";
    const size_t first = hex.find(stored);
    ASSERT_NE(first, std::string::npos);
    const size_t second = hex.find(stored, first + stored.size());
    ASSERT_NE(second, std::string::npos);
    hex.replace(second, stored.size(), "01" + ToHex("T17", 3) + "00");
    bytes = FromHex(hex);

    SampleContainers target;
    testing::internal::CaptureStderr();
    EXPECT_EQ(target.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), RTTI_READ_FAILED);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Class factory cannot create an object of class SamplePolyT17."), std::string::npos) << out;
    ASSERT_EQ(target.Poly.Size(), 2);
    EXPECT_NE(dynamic_cast<SamplePolyT1*>(target.Poly[0]), nullptr);
    EXPECT_EQ(target.Poly[1], nullptr);
}

// A pointer read again and again keeps the classes it made lately at hand:
// each read still makes the stored class (thirteen classes round, "T1" the
// start of "T10", more than it keeps), and a registered class outside the
// declared family is refused however often the family's classes were read.
TEST(RTTIPropertyArrays, AnObjectPointerReadOverAndOverMakesEachStoredClass)
{
    TypedHolder holder;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 13; ++i)
        {
            const int kind = (i * 5 + round) % 13;
            TypedHolder source;
            source.Poly = MakeRunElement(kind);
            source.Poly->Tag = static_cast<uint8_t>(kind + 1);
            const std::vector<char> bytes = WriteObject(source, 0);
            ASSERT_EQ(holder.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
            ASSERT_NE(holder.Poly, nullptr);
            EXPECT_STREQ(holder.Poly->GetPropertyManager()->GetClassName(),
                         source.Poly->GetPropertyManager()->GetClassName());
            EXPECT_EQ(holder.Poly->Tag, kind + 1);
            EXPECT_TRUE(SamplePolyBase::BuildPropertyManager()->ObjectsEqual(holder.Poly, source.Poly) &&
                        source.Poly->GetPropertyManager()->ObjectsEqual(holder.Poly, source.Poly));
        }

    const std::vector<char> child = FromHex("0b" + ToHex("SampleChild", 11) + "0500000000");
    for (int i = 0; i < 2; ++i)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(holder.SolidDeserialize(child.data(), child.data() + child.size(), 0), RTTI_READ_FAILED);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("Stored class SampleChild is not a SamplePolyBase"), std::string::npos) << out;
        EXPECT_EQ(holder.Poly, nullptr);
    }
    // The same class through a pointer that may hold any class reads.
    SampleContainers any;
    SampleChild* stored = new SampleChild();
    stored->Value = 5;
    SampleContainers source;
    source.Owned = stored;
    const std::vector<char> bytes = WriteObject(source, 0);
    ASSERT_EQ(any.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), bytes.size());
    ASSERT_NE(dynamic_cast<SampleChild*>(any.Owned), nullptr);
    EXPECT_EQ(static_cast<SampleChild*>(any.Owned)->Value, 5);
}
