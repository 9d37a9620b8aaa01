// The animation runtime's frame work: 100 characters of 60 bones, each with
// three blended curve animations, evaluated into skinning matrices, beside a
// glm loop doing the same slerps, compositions and 3x4 stores and beside a
// plain copy of the resulting palettes; then posting one palette to a mesh
// rendering context (applied at once, as without a render thread) beside a
// copy of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Engine/Framework/GameTimer.h"
#include "Engine/Meshes/CurveAnimation.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshEntityRenderingContext.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/ResourceAnimation.h"

namespace
{
constexpr uint32_t Characters = 100, Bones = 60, Layers = 3;

// Negative values scale by 32768 and the rest by 32767, so -1 gives -32768 and 1 gives 32767, and
// neither end overflows int16. The input must stay within -1 to 1. For example, 0.34 becomes
// 11141.
int16_t Snorm(float v) { return int16_t(std::lround(v < 0 ? v * 32768.0f : v * 32767.0f)); }

// A two-key rotation per bone, turning each bone by up to 40 degrees.
ResourceAnimation* MakeAnimation(const MeshHierarchy& h, float axisSeed)
{
    // The caller takes ownership of the returned resource. The curve and key arrays come from
    // new[] and are handed to the animation; Scene's destructor calls Free on it before the
    // resource goes.
    auto* r = new ResourceAnimation("bench");
    XSIFileAnimation& a = r->GetAnimationForUpdate();
    a.CurveCount = Bones;
    a.CurveBuffer = new AnimationCurveRecord[Bones];
    a.KeyCount = Bones * 2;
    a.KeyBuffer = new AnimationKey[Bones * 2];
    for (uint32_t b = 0; b < Bones; ++b)
    {
        // Each curve takes the name of the node it drives, so the hierarchy's nodes must be named
        // before this function is called.
        a.CurveBuffer[b].Name = h.GetNode(b).Name;
        a.CurveBuffer[b].RotationKeyCount = 2;
        // Bone b owns keys b * 2 and b * 2 + 1, so bone 5 has keys 10 and 11, and the 60 bones
        // fill the 120 keys exactly.
        a.CurveBuffer[b].FirstKey = b * 2;
        // The sine is scaled to at most 0.34 either way, which keeps both Snorm arguments in
        // range. The seed shifts the sine, so the layers, built with seeds 0, 11 and 22, turn the
        // same bone differently.
        const float s = std::sin((axisSeed + float(b)) * 0.37f) * 0.34f;
        a.KeyBuffer[b * 2] = AnimationKey{0, 0, 0, -32768};
        a.KeyBuffer[b * 2 + 1] = AnimationKey{Snorm(s), Snorm(s * 0.5f), 0, 32767};
    }
    // The bounds give the first three key components the range -1 to 1 and the fourth 0 to 1; the
    // fourth runs from the lowest int16 in the first key to the highest in the second.
    a.RotationBounds.Min = Vector(-1, -1, -1, 0);
    a.RotationBounds.Max = Vector(1, 1, 1, 1);
    return r;
}

// Owns all that one evaluation run needs. The curve animations are given raw pointers to the
// entries of Animations and to Clock, so a Scene has to stay where it was built and its states
// must go before the rest.
struct Scene
{
    std::unique_ptr<MeshHierarchy> Hierarchy;
    std::vector<std::unique_ptr<ResourceAnimation>> Animations;
    std::vector<std::unique_ptr<MeshHierarchyState>> States;
    GameTimer Clock;

    Scene() : Hierarchy(new MeshHierarchy())
    {
        Hierarchy->Allocate(Bones, Bones);
        // Static storage keeps the name characters alive after the constructor returns. The
        // longest name, "b59", fits easily in 8 bytes, and a second Scene writes the same text
        // again.
        static char names[Bones][8];
        for (uint32_t b = 0; b < Bones; ++b)
        {
            std::snprintf(names[b], sizeof(names[b]), "b%u", b);
            HierarchyNode& n = Hierarchy->GetNode(b);
            n.Name = NameString(names[b]);
            // The root is marked with 255 instead of a parent index. For the others the parent
            // always has a lower index: bones 1 and 2 hang from 0, and bone 59 from 29.
            n.Parent = b == 0 ? 255 : uint8_t((b - 1) / 2);  // a binary tree of bones
            n.BoneIndex = uint8_t(b);
            Hierarchy->GetNodeMatrix(b).LoadTranslation(Vector(0.1f, 0.2f, 0.0f, 1.0f));
        }
        // A separate pass, run once every parent and local matrix is set. The inverse of the rest
        // model matrix cancels that matrix, so a bone in its rest pose skins to the identity.
        for (uint32_t b = 0; b < Bones; ++b)
            Hierarchy->GetBoneOffsetMatrix(b).InverseFrom(Hierarchy->GetNodeModelMatrix(int32_t(b)));
        // One tree node covers all 60 bones. Its name has to match the "root" passed to
        // StartAnimation below.
        auto* tree = new AnimationTreeNode[1];
        tree[0].Name = NameString("root");
        tree[0].NodeCount = Bones;
        Hierarchy->SetAnimationTree(tree, 1);
        // Must follow the naming loop, as MakeAnimation copies the node names into the curves. All
        // characters share these three resources.
        for (uint32_t l = 0; l < Layers; ++l)
            Animations.emplace_back(MakeAnimation(*Hierarchy, float(l) * 11.0f));
        for (uint32_t c = 0; c < Characters; ++c)
        {
            States.emplace_back(new MeshHierarchyState(Bones, Bones, 1, nullptr));
            for (uint32_t l = 0; l < Layers; ++l)
            {
                AnimationParams p;
                p.Flags = ANIMFLAG_LOOP;
                p.GroupMask = 1;  // one group: the three blend
                p.AttackTime = 0.0f;
                // The layers weigh 0.3, 0.5 and 0.7, the same weights that the glm loop uses.
                p.WeightFactor = 0.3f + 0.2f * float(l);
                // The factor runs from 1.0 to 1.6 in seven steps by character, and is the same for
                // the three layers of one character.
                auto* a = new CurveAnimation(Animations[l].get(), p, nullptr, 0, nullptr, 1.0f + 0.1f * float(c % 7),
                                             0.0f, 0.0f, 0.0f);
                // All 300 animations use the one clock, so a single Tick per frame serves every
                // character.
                a->SetTimer(&Clock);
                States.back()->StartAnimation(Hierarchy.get(), NameString("root"), a, 1.0f, 1.0f);
            }
        }
    }
    ~Scene()
    {
        // The states go first, while the resources and the clock that their animations were given
        // still exist. Only then is the data of each resource freed, and the resources themselves
        // are destroyed after this body.
        States.clear();
        for (auto& a : Animations)
            a->GetAnimationForUpdate().Free();
    }
};

void BM_EvaluateCharacters(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        // Advancing the clock inside the loop gives each iteration a new time to evaluate, a
        // thirtieth of a second after the last.
        scene.Clock.Tick(1.0f / 30.0f);
        for (auto& s : scene.States)
        {
            s->Invalidate();
            s->Evaluate(gAnimationEvaluationContext, scene.Hierarchy.get(), nullptr, 1.0f, 1.0f);
        }
        benchmark::DoNotOptimize(scene.States[0]->GetBoneMatrices()[0]);
    }
    // One item is one bone of one character, 6,000 per iteration, counted the same way in the glm
    // loop so that the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * Characters * Bones);
}
BENCHMARK(BM_EvaluateCharacters)->Unit(benchmark::kMicrosecond);

// The same arithmetic in glm: per bone three slerps blended by weight, the
// local matrix times its parent's, the offset, and a transposed 3x4 store.
void BM_GlmReferenceLoop(benchmark::State& state)
{
    // Keys lie by layer, then bone, then key: layer l and bone b start at (l * Bones + b) * 2. The
    // last pair, layer 2 and bone 59, is at 358 and 359 of 360.
    std::vector<glm::quat> keys(Layers * Bones * 2);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = glm::normalize(glm::quat(1.0f, std::sin(float(i)) * 0.2f, std::cos(float(i)) * 0.1f, 0.0f));
    std::vector<glm::mat4> rest(Bones, glm::mat4(1.0f)), offsets(Bones, glm::mat4(1.0f)), model(Bones);
    for (uint32_t b = 0; b < Bones; ++b)
        rest[b][3] = glm::vec4(0.1f, 0.2f, 0.0f, 1.0f);
    std::vector<float> out(size_t(Characters) * Bones * 12);
    float t = 0.0f;
    for (auto _ : state)
    {
        // The wrap keeps t below 1, the range slerp interpolates over; the cycle takes about 30
        // iterations.
        t = std::fmod(t + 1.0f / 30.0f, 1.0f);
        for (uint32_t c = 0; c < Characters; ++c)
            for (uint32_t b = 0; b < Bones; ++b)
            {
                glm::quat blend = glm::slerp(keys[b * 2], keys[b * 2 + 1], t);
                // The blend starts as layer 0 alone, so the running total starts at that layer's
                // weight.
                float total = 0.3f;
                for (uint32_t l = 1; l < Layers; ++l)
                {
                    const glm::quat q = glm::slerp(keys[(l * Bones + b) * 2], keys[(l * Bones + b) * 2 + 1], t);
                    const float w = 0.3f + 0.2f * float(l);
                    total += w;
                    // Dividing by the running total makes the successive slerps a weighted blend.
                    // Layer 1 enters at 0.5 / 0.8 = 0.625 and layer 2 at 0.7 / 1.5 = 0.467, which
                    // leaves layer 0 about 0.3 / 1.5 = 0.2.
                    blend = glm::slerp(blend, q, w / total);
                }
                const glm::mat4 local = rest[b] * glm::mat4_cast(blend);
                // Reading the parent's entry is valid because parents come before their children
                // in this loop. The array is reused by all characters, and each one rewrites it
                // from the root down.
                model[b] = b == 0 ? local : model[(b - 1) / 2] * local;
                const glm::mat4 skin = model[b] * offsets[b];
                float* o = &out[(size_t(c) * Bones + b) * 12];
                // glm indexes by column first, so skin[k][r] is row r, column k. The store writes
                // three rows of four, with the translation in o[3], o[7] and o[11], and drops the
                // fourth row.
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 4; ++k)
                        o[r * 4 + k] = skin[k][r];
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * Characters * Bones);
}
BENCHMARK(BM_GlmReferenceLoop)->Unit(benchmark::kMicrosecond);

void BM_CopyPalettes(benchmark::State& state)
{
    // A palette entry is twelve floats, 48 bytes, so the whole copy is 288,000 bytes.
    std::vector<uint8_t> from(size_t(Characters) * Bones * 48, 1), to(from.size());
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}
BENCHMARK(BM_CopyPalettes)->Unit(benchmark::kMicrosecond);

// One palette through the rendering context's bone sub-command (applied at
// once without a render thread: the task's copy and the context's copy); 120
// bones travel in two runs.
void BM_PostBoneMatrices(benchmark::State& state)
{
    const uint32_t bones = uint32_t(state.range(0));
    MeshEntity owner;
    owner.SetTypeId(ENTITY_MESH);
    // The owner is declared before the context and is still alive when the context is released at
    // the end. The context is given up through Release, not delete.
    auto* context = new MeshEntityRenderingContext(0, &owner, nullptr, CONTEXTRENDERFLAG_NOGRID, nullptr, 0, 0,
                                                   Vector(1, 1, 1, 1), LightmapMapping::GetDefault());
    std::vector<float> palette(bones * 12, 0.5f);
    for (auto _ : state)
    {
        context->PostBoneMatrices(bones, palette.data());
        benchmark::DoNotOptimize(context->BoneMatrices);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bones * 48));
    context->Release();
}
BENCHMARK(BM_PostBoneMatrices)->Arg(Bones)->Arg(120);

void BM_CopyPalette(benchmark::State& state)
{
    const uint32_t bones = uint32_t(state.range(0));
    std::vector<float> from(bones * 12, 0.5f), to(from.size());
    for (auto _ : state)
    {
        // The size is in floats and memcpy wants bytes: 60 bones make 720 floats, or 2,880 bytes,
        // which equals the bones * 48 reported below.
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bones * 48));
}
BENCHMARK(BM_CopyPalette)->Arg(Bones)->Arg(120);
}  // namespace
