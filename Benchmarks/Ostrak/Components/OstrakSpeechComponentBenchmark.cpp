// Speech: the choice of one line among 200 candidate ids (three tag folders
// and plain ids, the speaker tagged "Night", the recent-texts rings on),
// beside a plain strncmp scan of the same ids for the same tag; and one logic
// step of 10 running conversations, beside a plain loop over their timers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakSpeechComponenet.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Tasks/ConversationRequest.h"
#include "Ostrak/Visits/OstrakDialogueSystem.h"

namespace
{
// Builds one scene of string tables and ten speaking entities, then times two kinds of speech work
// against bare loops over similar data. The benchmarks that need the engine construct a
// SpeechScene before their timed loop, so its setup stays out of the figures, and its destructor
// clears the shared managers when the run ends. Work reaches the speech components either by a
// direct OnSpeak call or as events sent to the entity's host. The plain timer loop needs no scene
// and runs on three local vectors.
const int PerFolder = 50;
const char* const Folders[] = {"Night", "Day", "Cold"};
const int Leaders = 10;
const int DialogueLines = 40;

// Installed as FindBubbleParent while a scene lives; it reports no parent element, so the scene
// needs no UI tree.
UIElement* NoBubble() { return nullptr; }

GameString* NewString(const char* id)
{
    auto* string = new GameString();
    string->Id = NameString(id);
    return string;
}

GameStringGroup* NewGroup(const char* id)
{
    auto* group = new GameStringGroup();
    group->Id = NameString(id);
    return group;
}

// "Bench" with 50 ids in each of "Night", "Day" and "Cold" and 50 plain
// ids; "Dialogues/Long" with 40 Giver lines. The lookups go through the
// compiled table, as in the game; the tree gives the dialogues.
struct SpeechScene
{
    StringManager Manager;
    // Taken by the member initialiser, before the constructor body redirects gStringManager, so
    // the destructor can put back whatever was set before.
    StringManager* Previous = gStringManager;
    OstrakItemEntityTemplate Template;
    OstrakSpeechComponentConfig Config;
    // Filled in step with Speeches: Speeches[i] is the component added to Speakers[i]. The
    // conversation step relies on this when it sends to one and reads the state of the other.
    std::vector<OstrakItemEntity*> Speakers;
    std::vector<OstrakSpeechComponent*> Speeches;
    // Full paths of the 200 "Bench" candidates only; the dialogue paths go into a separate copy,
    // so the strncmp scan does not meet them.
    std::vector<std::string> Ids;

    SpeechScene()
    {
        GameStringGroup* bench = NewGroup("Bench");
        for (const char* folder : Folders)
        {
            GameStringGroup* group = NewGroup(folder);
            for (int i = 0; i < PerFolder; ++i)
            {
                // The tree stores only the last part of a path: the string "7" in the group
                // "Night" is "Bench/Night/7" in Ids.
                group->Strings.Add(NewString(std::to_string(i).c_str()));
                Ids.push_back(std::string("Bench/") + folder + "/" + std::to_string(i));
            }
            bench->Groups.Add(group);
        }
        for (int i = 0; i < PerFolder; ++i)
        {
            bench->Strings.Add(NewString(("Plain" + std::to_string(i)).c_str()));
            Ids.push_back("Bench/Plain" + std::to_string(i));
        }
        Manager.GetRootGroup().Groups.Add(bench);
        GameStringGroup* dialogues = NewGroup("Dialogues");
        GameStringGroup* chat = NewGroup("Long");
        for (int i = 0; i < DialogueLines; ++i)
            chat->Strings.Add(NewString(("Giver_" + std::to_string(i)).c_str()));
        dialogues->Groups.Add(chat);
        Manager.GetRootGroup().Groups.Add(dialogues);
        std::vector<std::string> paths = Ids;
        for (int i = 0; i < DialogueLines; ++i)
            paths.push_back("Dialogues/Long/Giver_" + std::to_string(i));
        // Entries are added in plain text order, in which "Bench/Cold/10" comes before
        // "Bench/Cold/2".
        std::sort(paths.begin(), paths.end());
        auto* compiled = new CompiledGameStringCollection();
        for (const std::string& path : paths)
        {
            CompiledGameStringCollectionEntry entry;
            // Both sizes are read before anything is added, so they are the places the new string
            // and path are about to take. "Bench/Cold/0" sorts first at offset 0; its 12
            // characters and terminator put the second path at offset 13.
            entry.StringIndex = compiled->Strings.Size();
            entry.PathStartOffset = compiled->Paths.Size();
            compiled->Entries.Add(entry);
            compiled->Strings.Add(GameString());
            // The extra byte copies the terminating zero, so a path can be read as a C string from
            // its offset alone.
            compiled->Paths.Append(path.c_str(), int(path.size()) + 1);
        }
        Manager.SetCompiledCollection(compiled);
        // From here until the destructor runs, the global points at a member of this object, so
        // the scene must outlive every string lookup.
        gStringManager = &Manager;
        gOstrakDialogueSystem.CollectDialoguesFrom(Manager.GetRootGroup());
        OstrakSpeechComponent::FindBubbleParent = &NoBubble;
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 10.0f);
        Template.SetName("Chars/Speaker");
        for (int i = 0; i < Leaders; ++i)
        {
            auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
            auto* speech = static_cast<OstrakSpeechComponent*>(Config.CreateComponent());
            e->GetHost().AddComponent(speech);
            Speakers.push_back(e);
            Speeches.push_back(speech);
        }
        // Only speaker 0 gets the tag, and it is the one the choice benchmark asks to speak. The
        // cast is there because the payload is passed as a mutable pointer.
        Speakers[0]->GetHost().SendEvent(OSTRAK_EVENT_ADDSPEECHTAG, const_cast<char*>("Night"), false);
    }
    // The entities go first, while the scene's string manager is still the global one. Members die
    // after this body, so Template and Config outlive the entities made with them, and Manager is
    // no longer the global when it is destroyed.
    ~SpeechScene()
    {
        gEntityManager.Clear();
        gOstrakDialogueSystem.Clear();
        OstrakSpeechComponent::FindBubbleParent = &OstrakSpeechComponent::DefaultBubbleParent;
        OstrakSpeechComponent::ClearSceneRecentTexts();
        gStringManager = Previous;
    }
};

void BM_SpeechChoiceOf200Ids(benchmark::State& state)
{
    SpeechScene scene;
    SpeechRequest request;
    // The request names the group and not a single line, which leaves the component to choose
    // among the ids below it.
    request.Texts.Add(NameString("Bench"));
    for (auto _ : state)
    {
        float result = 0.0f;
        scene.Speeches[0]->OnSpeak(request, &result);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpeechChoiceOf200Ids)->Unit(benchmark::kMicrosecond);

void BM_SpeechPlainStrncmpScan(benchmark::State& state)
{
    SpeechScene scene;
    const char* prefix = "Bench/";
    const size_t n = std::strlen(prefix);
    std::vector<const char*> candidates;
    for (auto _ : state)
    {
        candidates.clear();
        // The order of the tests matters: the first proves that the id has at least n characters,
        // so reading from n stays inside the string. With n = 6, "Bench/Night/7" passes both and
        // "Bench/Plain7" fails the second, which leaves 50 candidates.
        for (const std::string& id : scene.Ids)
            if (std::strncmp(id.c_str(), prefix, n) == 0 && std::strncmp(id.c_str() + n, "Night/", 6) == 0)
                candidates.push_back(id.c_str());
        // The empty case is split off because a remainder by zero is undefined.
        const char* chosen = candidates.empty() ? nullptr : candidates[size_t(std::rand()) % candidates.size()];
        benchmark::DoNotOptimize(chosen);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpeechPlainStrncmpScan)->Unit(benchmark::kMicrosecond);

void BM_ConversationStepOf10(benchmark::State& state)
{
    SpeechScene scene;
    // One request serves every start and restart. A step that finds a conversation finished also
    // pays for the new start, since that happens inside the timed loop.
    ConversationRequest monologue;
    monologue.MyRole = NameString("Giver");
    monologue.ConversationId = NameString("Long");
    for (OstrakItemEntity* leader : scene.Speakers)
        leader->GetHost().SendEvent(OSTRAK_EVENT_BEGINCONVERSATION, &monologue, false);
    for (auto _ : state)
        for (size_t i = 0; i < scene.Speakers.size(); ++i)
        {
            scene.Speakers[i]->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, false);
            // A finished one begins again, so that ten keep running.
            if (scene.Speeches[i]->GetConversationState() == 0)
                scene.Speakers[i]->GetHost().SendEvent(OSTRAK_EVENT_BEGINCONVERSATION, &monologue, false);
        }
    // Counts conversations and not steps, so the rate compares directly with the plain loop's.
    state.SetItemsProcessed(state.iterations() * Leaders);
}
BENCHMARK(BM_ConversationStepOf10)->Unit(benchmark::kMicrosecond);

void BM_ConversationPlainTimerLoop(benchmark::State& state)
{
    std::vector<float> left(Leaders, 2.0f), elapsed(Leaders, 0.0f);
    std::vector<int> line(Leaders, 0);
    for (auto _ : state)
    {
        for (int i = 0; i < Leaders; ++i)
        {
            elapsed[size_t(i)] += 0.1f;
            left[size_t(i)] -= 0.1f;
            if (left[size_t(i)] <= 0.0f)
            {
                line[size_t(i)] = (line[size_t(i)] + 1) % DialogueLines;
                left[size_t(i)] = 2.0f;
                elapsed[size_t(i)] = 0.0f;
            }
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Leaders);
}
BENCHMARK(BM_ConversationPlainTimerLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
