// Loading the same 10k reflected objects (an array of owned objects with a
// name, text, numbers and a vector each) from the compact binary form and from
// XML, both from memory; beside TinyXML's parse alone (nearly all of the XML
// load; bound by malloc, so its figure moves with the state of the heap) and
// memcpy of the binary bytes (the floor of the binary load).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIRegistration.h"
#include "Core/RTTIXml.h"

namespace
{
// Builds one scene of reflected objects, turns it into a binary block and an XML string, and times
// how fast fresh scenes are filled from either. The two classes name their stored fields in
// RegisterProperties, which ties the members to the property names. TheForms makes both forms on
// first use and keeps them for the whole run; the benchmarks ask for them before their timed
// loops, so building the data is not measured. The load benchmarks construct and destroy a scene
// inside the loop, so freeing the objects counts in their time.
class SerializationBenchItem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SerializationBenchItem)
public:
    // The item owns its Label text. TheForms sets it through RTTIOwnedText::Assign, so it is
    // released through the same helper and not with delete.
    ~SerializationBenchItem() override { RTTIOwnedText::Free(Label); }
    int32_t Id = 0;
    float Weight = 0.0f;
    bool Enabled = false;
    Vector Position;
    NameString Name;
    // Starts as null so that the destructor and the first Assign have a defined pointer to work
    // on, even for an item that never got a label.
    char* Label = nullptr;
};

class SerializationBenchScene : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SerializationBenchScene)
public:
    // Items holds raw pointers, so the scene has to delete the objects itself. An item must
    // therefore sit in one scene, and once, or it would be deleted twice.
    ~SerializationBenchScene() override
    {
        for (SerializationBenchItem* item : Items)
            delete item;
    }
    DynArray<SerializationBenchItem*> Items;
};
}  // namespace

RTTI_IMPLEMENT_CLASS(SerializationBenchItem, RTTIPropertiesBase, "")
void SerializationBenchItem::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SerializationBenchItem C;
    m->AddIntProperty("Id", &C::Id, 0, nullptr, "");
    m->AddFloatProperty("Weight", &C::Weight, 0, nullptr, "");
    m->AddBoolProperty("Enabled", &C::Enabled, 0, nullptr, "");
    m->AddVectorProperty("Position", &C::Position, 0, nullptr, "");
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "");
    m->AddMemberProperty<RTTIPropertyString>("Label", &C::Label, 0, nullptr, "");
}

RTTI_IMPLEMENT_CLASS(SerializationBenchScene, RTTIPropertiesBase, "")
void SerializationBenchScene::RegisterProperties(RTTIPropertyManager* m)
{
    // This property is built by hand, so its offset has to be set before it is added; the offset
    // is what leads from a scene's address to its Items member.
    auto* items = new RTTIPropertyDynarrayOfEmbeddedObjectPointers<SerializationBenchItem>("Items", 0, nullptr, "");
    items->SetOffset(RTTIMemberOffset(&SerializationBenchScene::Items));
    m->AddProperty(items);
}

namespace
{
const int ObjectCount = 10000;

struct Forms
{
    std::vector<char> Binary;
    std::string Xml;
};

const Forms& TheForms()
{
    // A function-local static: the lambda runs once, on the first call, and later calls return the
    // same object. The references the benchmarks take into it stay valid until the program ends.
    static const Forms forms = [] {
        SerializationBenchScene scene;
        for (int i = 0; i < ObjectCount; ++i)
        {
            SerializationBenchItem* item = new SerializationBenchItem();
            item->Id = i;
            item->Weight = static_cast<float>(i) * 0.5f;
            item->Enabled = (i & 1) != 0;
            item->Position = Vector(static_cast<float>(i), 1.0f, -2.0f, 1.0f);
            char text[32];
            // Names repeat after 64 items while labels are all different: item 70 is named "Item6"
            // and labelled "label 70", with Weight 35 and Enabled false.
            std::snprintf(text, sizeof(text), "Item%d", i % 64);
            item->Name = NameString(text);
            std::snprintf(text, sizeof(text), "label %d", i);
            RTTIOwnedText::Assign(item->Label, text);
            scene.Items.Add(item);
        }
        Forms f;
        // Two passes over the same scene: the call with a null buffer returns the size needed, the
        // second writes the bytes. The scene must not change in between, or the block would no
        // longer fit.
        f.Binary.resize(scene.SolidSerialize(nullptr, 0));
        scene.SolidSerialize(f.Binary.data(), 0);
        TiXmlDocument document;
        TiXmlElement* root = new TiXmlElement("SerializationBenchScene");
        scene.GetPropertyManager()->WritePropertiesToXML(&scene, root, 0);
        // LinkEndChild hands the root element to the document, which deletes it, so there is no
        // delete here.
        document.LinkEndChild(root);
        TiXmlPrinter printer;
        document.Accept(&printer);
        // CStr points into the printer's own buffer, so the text is copied into the string before
        // the printer goes out of scope.
        f.Xml = printer.CStr();
        return f;
    }();
    return forms;
}

void BM_Load10kObjectsBinary(benchmark::State& state)
{
    const std::vector<char>& binary = TheForms().Binary;
    for (auto _ : state)
    {
        // A fresh scene for each pass keeps loaded items from piling up.
        SerializationBenchScene scene;
        const uint32_t used = scene.SolidDeserialize(binary.data(), binary.data() + binary.size(), 0);
        // The loader returns the number of bytes it consumed. Anything other than the whole block
        // counts as a failure, which also catches a load that stopped early.
        if (used != binary.size())
            state.SkipWithError("binary load failed");
        benchmark::DoNotOptimize(scene.Items.GetData());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ObjectCount);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(binary.size()));
}
BENCHMARK(BM_Load10kObjectsBinary)->Unit(benchmark::kMillisecond);

void BM_Load10kObjectsXML(benchmark::State& state)
{
    const std::string& xml = TheForms().Xml;
    for (auto _ : state)
    {
        SerializationBenchScene scene;
        // The count is tested as well as the result, so a load that reports success but produced
        // fewer items is not timed as a good one.
        if (!RTTIXml::LoadObjectFromText(&scene, xml.c_str(), "bench") || scene.Items.Size() != ObjectCount)
            state.SkipWithError("XML load failed");
        benchmark::DoNotOptimize(scene.Items.GetData());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ObjectCount);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_Load10kObjectsXML)->Unit(benchmark::kMillisecond);

void BM_TinyXMLParseOnly10kObjects(benchmark::State& state)
{
    const std::string& xml = TheForms().Xml;
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(xml.c_str());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ObjectCount);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_TinyXMLParseOnly10kObjects)->Unit(benchmark::kMillisecond);

void BM_MemcpyBinary10kObjects(benchmark::State& state)
{
    const std::vector<char>& binary = TheForms().Binary;
    // The destination is allocated and zeroed before the loop, so the timed part is the copy
    // alone.
    std::vector<char> copy(binary.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), binary.data(), binary.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ObjectCount);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(binary.size()));
}
BENCHMARK(BM_MemcpyBinary10kObjects)->Unit(benchmark::kMillisecond);
}  // namespace
