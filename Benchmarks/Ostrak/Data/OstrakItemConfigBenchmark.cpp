// Item lookups on a table of 1000 items: by interned name (a linear scan)
// beside std::find over an array of the names' text pointers and an
// unordered_map from text pointer to index; by two tags beside a plain loop
// over per-item tag pointer arrays. And loading the 1000-item table from its
// compact binary form beside reading the same table through TinyXML.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"

namespace
{
// Compares the item table's own lookups and loaders with hand-written references over the same
// data. Table builds the items once and the benchmarks share them, so none of them may change the
// table; the load tests fill an object of their own. The three name lookups draw the same 64 names
// from Queries, and the two tag searches ask for the same pair of tags. Reference structures and
// serialised input are prepared before the timed loops.
const int ItemCount = 1000;

OstrakItemConfig& Table()
{
    // The static is initialised by the first call only and is never deleted, so the returned
    // reference stays valid until the process ends.
    static OstrakItemConfig* config = [] {
        auto* c = new OstrakItemConfig();
        for (int i = 0; i < ItemCount; ++i)
        {
            OstrakItemElementConfig item;
            item.Name = NameString(("Item" + std::to_string(i)).c_str());
            // The remainders spread the properties over the table: item 13 is a "Material" tagged
            // "Odd" and "Tag3" with value 13, while item 12 is "Food".
            item.Class = NameString(i % 3 ? "Material" : "Food");
            item.Tags.Add(NameString(i % 2 ? "Odd" : "Even"));
            item.Tags.Add(NameString(("Tag" + std::to_string(i % 10)).c_str()));
            item.Value = static_cast<float>(i % 17);
            c->Entries.Add(item);
        }
        return c;
    }();
    return *config;
}

// Names looked up in turn: spread over the whole table.
std::vector<NameString> Queries()
{
    std::vector<NameString> queries;
    // 397 shares no factor with 1000, so the 64 indices are distinct and jump about: 0, 397, 794,
    // 191 and so on. A linear scan thus meets near and far targets.
    for (int i = 0; i < 64; ++i)
        queries.push_back(NameString(("Item" + std::to_string((i * 397) % ItemCount)).c_str()));
    return queries;
}

void BM_ItemGetEntryByName(benchmark::State& state)
{
    OstrakItemConfig& config = Table();
    const std::vector<NameString> queries = Queries();
    size_t i = 0;
    // One lookup per iteration; the counter runs on and the remainder wraps it round the 64 names.
    for (auto _ : state)
        benchmark::DoNotOptimize(config.GetEntryByName(queries[i++ % queries.size()]));
}
BENCHMARK(BM_ItemGetEntryByName);

void BM_ReferenceFindOverPointerArray(benchmark::State& state)
{
    OstrakItemConfig& config = Table();
    std::vector<const void*> names;
    // Comparing text pointers can replace comparing names only because names are interned: equal
    // names share one text.
    for (const OstrakItemElementConfig& item : config.Entries)
        names.push_back(item.Name.GetText());
    const std::vector<NameString> queries = Queries();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(std::find(names.begin(), names.end(), queries[i++ % queries.size()].GetText()));
}
BENCHMARK(BM_ReferenceFindOverPointerArray);

void BM_ReferenceUnorderedMap(benchmark::State& state)
{
    OstrakItemConfig& config = Table();
    std::unordered_map<const void*, int> index;
    // The names are unique, so each index gets a key of its own. For a repeated key emplace would
    // keep the first index, the one a scan from the front finds.
    for (int k = 0; k < config.Entries.Size(); ++k)
        index.emplace(config.Entries[k].Name.GetText(), k);
    const std::vector<NameString> queries = Queries();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.find(queries[i++ % queries.size()].GetText()));
}
BENCHMARK(BM_ReferenceUnorderedMap);

void BM_ItemGetEntryIndicesWithTags(benchmark::State& state)
{
    OstrakItemConfig& config = Table();
    // Every index ending in 3 is odd, so the second tag decides: items 3, 13 and so on to 993
    // match, 100 in all.
    DynArray<NameString> tags;
    tags.Add(NameString("Odd"));
    tags.Add(NameString("Tag3"));
    DynArray<int32_t> out;
    for (auto _ : state)
    {
        // Each pass starts from an empty list, as in the reference loop.
        out.Clear();
        config.GetEntryIndicesWithTags(tags, out);
        benchmark::DoNotOptimize(out.GetData());
    }
}
BENCHMARK(BM_ItemGetEntryIndicesWithTags);

void BM_ReferenceTagLoopOverPointerArrays(benchmark::State& state)
{
    OstrakItemConfig& config = Table();
    std::vector<std::vector<const void*>> itemTags;
    for (const OstrakItemElementConfig& item : config.Entries)
    {
        std::vector<const void*> tags;
        for (const NameString& tag : item.Tags)
            tags.push_back(tag.GetText());
        itemTags.push_back(tags);
    }
    const NameString odd("Odd"), tag3("Tag3");
    const void* query[] = {odd.GetText(), tag3.GetText()};
    std::vector<int> out;
    for (auto _ : state)
    {
        out.clear();
        for (size_t k = 0; k < itemTags.size(); ++k)
        {
            bool all = true;
            // Once a tag is missing, the && skips the remaining searches for that item: item 4 has
            // no "Odd", so "Tag3" is not looked for.
            for (const void* q : query)
                all = all && std::find(itemTags[k].begin(), itemTags[k].end(), q) != itemTags[k].end();
            if (all)
                out.push_back(static_cast<int>(k));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ReferenceTagLoopOverPointerArrays);

void BM_ItemTableLoadCompact(benchmark::State& state)
{
    OstrakItemConfig& config = Table();
    // The first call only measures; the second fills a buffer of exactly that size.
    std::vector<char> bytes(config.SolidSerialize(nullptr, 0));
    config.SolidSerialize(bytes.data(), 0);
    OstrakItemConfig loaded;
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ItemTableLoadCompact)->Unit(benchmark::kMicrosecond);

void BM_ReferenceItemTableLoadTinyXml(benchmark::State& state)
{
    OstrakItemConfig& config = Table();
    TiXmlDocument written;
    TiXmlElement* root = new TiXmlElement("Object");
    // The document takes ownership of root here, so it is not deleted separately.
    written.LinkEndChild(root);
    config.WriteXML(root, 0);
    TiXmlPrinter printer;
    written.Accept(&printer);
    const std::string text = printer.CStr();
    OstrakItemConfig loaded;
    for (auto _ : state)
    {
        // Building and destroying the document is part of the timed work, as the text must become
        // a tree before ReadXML can use it.
        TiXmlDocument document;
        document.Parse(text.c_str());
        // The same object is filled on each pass, so the previous items are removed first.
        loaded.Clear();
        loaded.ReadXML(document.RootElement(), 0);
        benchmark::DoNotOptimize(loaded.Entries.GetData());
    }
    // Counts XML text, not compact bytes, so compare the two loaders by time per iteration and not
    // by bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReferenceItemTableLoadTinyXml)->Unit(benchmark::kMicrosecond);
}  // namespace
