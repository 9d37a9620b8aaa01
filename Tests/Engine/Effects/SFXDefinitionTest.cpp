// Effect definitions: the stored forms written by an independent writer, the
// XML form, the frame grid, the disabling rule of refracting quads, the view
// mask and the binding of running contexts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <tinyxml.h>

#include <fstream>
#include <functional>
#include <string>

#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Effects/PhysicalEffect.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Both GUIDs appear in the catalogue, in the template files and, for the nested one, inside the
// elements, so a reference resolves only while all of these agree.
const char* const RING_GUID = "5f000000000000000000000000000a01";
const char* const NESTED_GUID = "5f000000000000000000000000000a02";

// Every element class with fields away from their defaults, and an empty entry.
std::string ElementsJson()
{
    // The order matters: the test looks elements up by their index here, with the empty entry at 7
    // and the embedded effect at 8. Key times are written in seconds, and fields left out are
    // there to show that defaults survive loading.
    return std::string(
               "{\"class\": \"SFXQuadElementDefinition\", \"Description\": \"Ring\", \"Face camera mode\": 1, "
               "\"Position\": {\"constant\": [0, 0.5, 0, 1], \"keys\": [[0, [0, 0, 0, 1]], [0.5, [0, 1, 0, 1]]], "
               "\"loops\": [[0, 0.5, \"Loop\"]], \"interpolation\": 1}, "
               "\"Color\": {\"keys\": [[0, [255, 128, 0, 255, 1.0]], [1, [255, 128, 0, 0, 2.0]]]}, "
               "\"Texture file name\": \"SFX/ring.dds\", \"Texture frames X\": 4, \"Texture frames Y\": 2, "
               "\"Blending mode\": 2, \"Alpha test mode\": 2, \"Alpha reference value\": 0.25, "
               "\"UV center\": [0.5, 0, 0, 0], \"Softness\": true, \"2-sided\": false, "
               "\"Render as lens flare\": true, \"Flare distance\": 1.0}, "
               "{\"class\": \"SFXParticleElementDefinition\", \"Description\": \"Dust\", \"Particle template\": \"") +
           NESTED_GUID +
           "\", \"Spawn rate multiplier\": {\"constant\": [2, 0, 0, 0]}}, "
           "{\"class\": \"SFXMeshElementDefinition\", \"Shader preset\": \"Glow\", \"Animation\": \"Spin\", "
           "\"AnimationProgress\": {\"keys\": [[0, [0, 0, 0, 0]], [2, [1, 0, 0, 0]]]}, \"Enabled\": false}, "
           "{\"class\": \"SFXPointLightElementDefinition\", \"Description\": \"Flash\", "
           "\"Range\": {\"constant\": [3, 1, 0, 0]}, \"Draw light wireframe\": true}, "
           "{\"class\": \"SFXSpotLightElementDefinition\", \"Spot width\": 45, \"Spot softness\": 0.5, "
           "\"Mask texture\": \"SFX/mask.dds\"}, "
           "{\"class\": \"SFXSoundElementDefinition\", \"Sound entry name\": \"Alarm\", \"Sound channel\": 2, "
           "\"Sound start envelope\": {\"keys\": [[0, [1, 0, 0, 0]], [1, [0, 0, 0, 0]]]}, "
           "\"Volume\": {\"constant\": [0.5, 0, 0, 0]}}, "
           "{\"class\": \"SFXPhysicalEffectElementDefinition\", \"Shader preset\": \"Debris\", "
           "\"Visible in tactical view\": false, \"Visible in tactical extended\": 0}, "
           "null, "
           "{\"class\": \"SFXEmbeddedSfxElementDefinition\", \"SFX template\": \"" +
           NESTED_GUID + "\", \"Start delay\": 1, \"Restart after\": 2, \"Scale with parent\": false}";
}

// Gives each test an empty temporary directory mounted as "Templates" and helpers that describe
// template files in JSON. A script outside the engine turns the description into binary files, so
// an error shared by the engine's own writer and reader cannot hide.
class SFXDefinitionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Mounts are global, so those left by an earlier test are dropped before the new root is
        // mounted.
        FileSystem::UnmountAll();
        Root = TestSupport::MakeTempDir("brenil_sfx_");
        ASSERT_FALSE(Root.empty());
        ASSERT_EQ(mkdir((Root + "/Templates").c_str(), 0777), 0);
        ASSERT_TRUE(FileSystem::MountDirectory("Templates", (Root + "/Templates").c_str()));
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // The managers close in the reverse order of their Init calls in the test, and before the
        // files beneath them are unmounted and deleted.
        gTemplateManager.Close();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    // Writes the description's files with the independent writer.
    void Write(const std::string& files)
    {
        // The stream is a temporary that closes at the end of this statement, so the script finds
        // a complete description on disk.
        std::ofstream(Root + "/description.json") << "{\"files\": [" << files << "]}";
        const std::string out = TestSupport::RunTestScript("sfx_template_writer.py", "'" + Root + "/description.json'");
        // The script's output has to mention the root directory. An error message without it fails
        // here, with the output shown, and not later as a puzzling load failure.
        ASSERT_NE(out.find(Root), std::string::npos) << out;
    }
    // Lists both templates with type 7, the effect type, under one root folder. That makes
    // "Nested" a valid target for the embedded element and a wrong one for the particle element.
    std::string Catalogue()
    {
        return "{\"kind\": \"catalogue\", \"path\": \"" + Root + "/Templates/TemplateInfo.Bin\", \"stubs\": ["
               "{\"name\": \"NoiseRing\", \"guid\": \"" + RING_GUID + "\", \"type\": 7}, "
               "{\"name\": \"Nested\", \"guid\": \"" + NESTED_GUID + "\", \"type\": 7}], "
               "\"root\": {\"name\": \"Templates\", \"stubs\": [\"" + RING_GUID + "\", \"" + NESTED_GUID + "\"]}}";
    }
    // Describes one template file in the mounted directory. The name and GUID have to match a stub
    // in Catalogue; props holds the template's own fields and definition those of its effect.
    std::string Template(const char* name, const char* guid, const std::string& props, const std::string& definition)
    {
        return "{\"kind\": \"template\", \"path\": \"" + Root + "/Templates/" + name + ".BinaryTemplate\", "
               "\"guid\": \"" + guid + "\", \"type\": 7, \"props\": {" + props + "}, \"definition\": {" + definition + "}}";
    }

    std::string Root;
};

// Gives null both for an empty entry and for an element of another class, so one null check covers
// both. A class derived from T passes as well, which is why the lights also have their type names
// checked.
template <class T>
const T* As(const SFXDefinition& d, int i)
{
    return dynamic_cast<const T*>(d.ElementDefinitions[i]);
}
}  // namespace

// A template with all eight element classes and an empty entry loads field
// for field; a particle element naming an effect template is refused with
// its message and holds nothing; the nested effect's masks join the element's.
TEST_F(SFXDefinitionTest, StoredTemplateWithEveryElementClassLoadsFieldForField)
{
    // Both templates are written in one go, because loading NoiseRing has to find Nested for its
    // particle and embedded elements.
    Write(Catalogue() + ", " +
          Template("NoiseRing", RING_GUID,
                   "\"Activity timer\": 1, \"Offscreen processing\": true, \"Activation at start delay\": 0.5",
                   "\"elements\": [" + ElementsJson() + "], \"Delete timeout\": 2.5, "
                   "\"Scale for all elements\": [2, 2, 2, 1]") +
          ", " +
          Template("Nested", NESTED_GUID, "",
                   "\"elements\": [{\"class\": \"SFXPointLightElementDefinition\"}]"));
    // Capturing starts before the managers do, as the refusal of the particle reference is looked
    // up in this log further down.
    testing::internal::CaptureStderr();
    gResourceManager.Init(true);
    gTemplateManager.Init(true);
    EntityTemplate* loaded = gTemplateManager.FindTemplateByName("NoiseRing", true);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(loaded, nullptr) << log;
    ASSERT_STREQ(loaded->GetClassName(), "SFXTemplate");
    // The cast is unchecked and relies on the class name asserted just above.
    const SFXTemplate& t = *static_cast<SFXTemplate*>(loaded);
    EXPECT_EQ(t.ActivityTimer, SFXACTIVITYTIMER_SYSTEM);
    EXPECT_TRUE(t.OffscreenProcessing);
    EXPECT_EQ(t.ActivationAtStartDelay, 0.5f);
    EXPECT_EQ(t.GetContextFlags(), 8u) << "system clock, processed off screen";

    const SFXDefinition& d = t.GetDefinition();
    // Eight classes and the null entry. The null keeps its place, so the element after it is still
    // at index 8.
    ASSERT_EQ(d.ElementDefinitions.Size(), 9);
    EXPECT_EQ(d.DeleteTimeout, 2.5f);
    EXPECT_EQ(d.ScaleForAllElements, Vector(2, 2, 2, 1));

    const auto* quad = As<SFXQuadElementDefinition>(d, 0);
    ASSERT_NE(quad, nullptr);
    EXPECT_STREQ(quad->Description, "Ring");
    EXPECT_EQ(quad->FaceCameraMode, SFXFACECAMERA_SCREEN_FULL);
    EXPECT_EQ(quad->Position.ConstantValue, Vector(0, 0.5f, 0, 1));
    ASSERT_EQ(quad->Position.GetKeyCount(), 2);
    // Half a second is stored as 0.5 * 1024 = 512 key units.
    EXPECT_EQ(quad->Position.KeyTimes[1], 512u);
    EXPECT_EQ(quad->Position.Keys[1], Vector(0, 1, 0, 1));
    ASSERT_EQ(quad->Position.Loops.Size(), 1);
    EXPECT_STREQ(quad->Position.Loops[0].Name.GetTextSafe(), "Loop");
    EXPECT_EQ(quad->Position.InterpolationType, 1u);
    EXPECT_EQ(quad->Rotation.InterpolationType, 2u) << "default kept";
    ASSERT_EQ(quad->Color.Keys.Size(), 2);
    // A stored colour key has five numbers: four channels and a float factor, here 2.0.
    EXPECT_EQ(quad->Color.Keys[1], HDRColor(255, 128, 0, 0, 2.0f));
    EXPECT_STREQ(quad->TextureFileName.GetTextSafe(), "SFX/ring.dds");
    EXPECT_EQ(quad->GetTextureFramesX(), 4u);
    // The count is not a stored field: 4 * 2 = 8 comes out only if loading goes through the
    // setters and does not write the two counts directly.
    EXPECT_EQ(quad->GetFrameCount(), 8u) << "the setters ran while loading";
    // One frame covers 1/4 of the width and 1/2 of the height, and the pair is repeated in z and
    // w.
    EXPECT_EQ(quad->GetFrameSize(), Vector(0.25f, 0.5f, 0.25f, 0.5f));
    EXPECT_EQ(quad->BlendingMode, 2u);
    EXPECT_EQ(quad->AlphaTestMode, SFXALPHATEST_LESS);
    EXPECT_EQ(quad->GetAlphaTestSign(), -1.0f);
    EXPECT_EQ(quad->GetAlphaTestOffset(), 0.25f);
    EXPECT_EQ(quad->UVCenter, Vector(0.5f, 0, 0, 0));
    EXPECT_TRUE(quad->Softness);
    EXPECT_FALSE(quad->TwoSided);
    EXPECT_TRUE(quad->DepthRead);
    EXPECT_TRUE(quad->RenderAsLensFlare);
    EXPECT_EQ(quad->FlareDistance, 1.0f);
    EXPECT_EQ(quad->GetEnvelopeTable().Size(), 6) << "five common envelopes and the frame curve";
    EXPECT_EQ(quad->GetOwner(), &d);

    const auto* particle = As<SFXParticleElementDefinition>(d, 1);
    ASSERT_NE(particle, nullptr);
    // Only the template reference is refused; the element stays in the list and keeps its other
    // fields.
    EXPECT_EQ(particle->SpawnRateMultiplier.ConstantValue, Vector(2, 0, 0, 0));
    EXPECT_EQ(particle->GetParticleTemplate(), nullptr) << "an effect template is not a particle template";
    EXPECT_NE(log.find("Template Templates/Nested is not particle while used as such in SFX definition"), std::string::npos)
        << log;

    const auto* mesh = As<SFXMeshElementDefinition>(d, 2);
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->ShaderPreset.GetTextSafe(), "Glow");
    EXPECT_STREQ(mesh->Animation.GetTextSafe(), "Spin");
    EXPECT_EQ(mesh->AnimationProgress.KeyTimes[1], 2048u);
    // Loading keeps a disabled element in the list. Dropping such entries is left to
    // ReinitOwnContexts.
    EXPECT_FALSE(mesh->Enabled);
    EXPECT_TRUE(mesh->IsMeshElement());

    const auto* point = As<SFXPointLightElementDefinition>(d, 3);
    ASSERT_NE(point, nullptr);
    EXPECT_STREQ(point->GetTypeName(), "SFXPointLightElementDefinition");
    EXPECT_EQ(point->Range.ConstantValue, Vector(3, 1, 0, 0));
    EXPECT_TRUE(point->DrawLightWireframe);
    EXPECT_EQ(point->GetPassMask(), uint32_t(SFXPASS_LIGHT));

    const auto* spot = As<SFXSpotLightElementDefinition>(d, 4);
    ASSERT_NE(spot, nullptr);
    EXPECT_STREQ(spot->GetTypeName(), "SFXSpotLightElementDefinition");
    EXPECT_EQ(spot->SpotWidth, 45.0f);
    EXPECT_EQ(spot->SpotSoftness, 0.5f);
    EXPECT_STREQ(spot->MaskTexture.GetTextSafe(), "SFX/mask.dds");
    // The stored spot light names no Range, unlike the point light before it.
    EXPECT_EQ(spot->Range.ConstantValue, Vector(0.5f, 1, 0, 0)) << "default kept";

    const auto* sound = As<SFXSoundElementDefinition>(d, 5);
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->SoundEntryName.GetTextSafe(), "Alarm");
    EXPECT_EQ(sound->SoundChannel, 2u);
    EXPECT_EQ(sound->SoundStartEnvelope.GetKeyCount(), 2);
    EXPECT_EQ(sound->SoundStartEnvelope.InterpolationType, 0u);
    EXPECT_EQ(sound->Volume.ConstantValue, Vector(0.5f, 0, 0, 0));

    const auto* physical = As<SFXPhysicalEffectElementDefinition>(d, 6);
    ASSERT_NE(physical, nullptr);
    EXPECT_STREQ(physical->ShaderPreset.GetTextSafe(), "Debris");
    // Combat view gives 1, tactical view is off and gives no 2, and the extended setting 0 copies
    // tactical and so gives no 4.
    EXPECT_EQ(physical->GetViewMask(), 1u) << "tactical off: 'Same as VR' follows it";
    EXPECT_EQ(physical->GetPassMask() & SFXPASS_SOLID, uint32_t(SFXPASS_SOLID));

    EXPECT_EQ(d.ElementDefinitions[7], nullptr) << "an empty entry stays empty";

    const auto* nested = As<SFXEmbeddedSfxElementDefinition>(d, 8);
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->IsEmbeddedSfx());
    EXPECT_EQ(nested->StartDelay, 1.0f);
    EXPECT_EQ(nested->RestartAfter, 2.0f);
    EXPECT_FALSE(nested->ScaleWithParent);
    // The template has to be resolved before its passes can be joined to those of the element,
    // which the next check relies on.
    ASSERT_NE(nested->GetSFXTemplate(), nullptr);
    EXPECT_EQ(nested->GetPassMask() & SFXPASS_LIGHT, uint32_t(SFXPASS_LIGHT)) << "the nested light's pass";
    // The definition's mask unites those of its elements. Only these three bits are compared, so
    // further passes do not matter here.
    EXPECT_EQ(d.GetPassMask() & (SFXPASS_LIGHT | SFXPASS_SOLID | SFXPASS_TRANSPARENT),
              uint32_t(SFXPASS_LIGHT | SFXPASS_SOLID | SFXPASS_TRANSPARENT));

    // The XML form carries the same definition.
    TiXmlElement xml("SFXTemplate");
    // Writing is not a const operation, hence the cast on the loaded template.
    const_cast<SFXTemplate&>(t).WriteXML(&xml, 0);
    ASSERT_NE(xml.FirstChildElement("SFXDefinition"), nullptr);
    SFXTemplate copy;
    copy.ReadXML(&xml, 0);
    // ObjectsEqual compares the described properties, and the copy started out empty, so all that
    // is equal came through the XML.
    EXPECT_TRUE(SFXDefinition::BuildPropertyManager()->ObjectsEqual(&d, &copy.GetDefinition()));
    EXPECT_EQ(copy.ActivityTimer, SFXACTIVITYTIMER_SYSTEM);
    const auto* copiedQuad = As<SFXQuadElementDefinition>(copy.GetDefinition(), 0);
    ASSERT_NE(copiedQuad, nullptr);
    // The frame count is worked out by the setters, so this shows that the XML reader calls them
    // too.
    EXPECT_EQ(copiedQuad->GetFrameCount(), 8u);

    // And the binary form written by the engine reads back equal.
    const uint32_t size = const_cast<SFXTemplate&>(t).SolidSerialize(nullptr, 0);
    std::string bytes(size, '\0');
    ASSERT_EQ(const_cast<SFXTemplate&>(t).SolidSerialize(&bytes[0], 0), size);
    SFXTemplate again;
    testing::internal::CaptureStderr();
    EXPECT_EQ(again.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), size);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(SFXDefinition::BuildPropertyManager()->ObjectsEqual(&d, &again.GetDefinition()));
}

// An element class nobody knows: the factory's message; in XML the entry
// stays empty and the rest of the definition loads.
TEST_F(SFXDefinitionTest, UnknownElementClassLeavesAnEmptyEntry)
{
    TiXmlElement xml("SFXDefinition");
    {
        // The scope ends the definition's life before the XML is edited, so only the written text
        // reaches the reader.
        SFXDefinition d;
        d.ElementDefinitions.Add(new SFXQuadElementDefinition());
        d.ElementDefinitions.Add(new SFXPointLightElementDefinition());
        d.DeleteTimeout = 4.0f;
        d.WriteXML(&xml, 0);
    }
    // Rename the first element's class.
    int renamed = 0;
    // A std::function, since the lambda has to call itself. It searches at every depth, so the
    // test does not depend on how deep the writer nests the elements.
    std::function<void(TiXmlElement*)> rename = [&](TiXmlElement* parent) {
        for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement())
        {
            // The comma joins both actions under the one condition, so the counter rises only when
            // a class was really renamed.
            if (e->Attribute("Class") && std::string(e->Attribute("Class")) == "SFXQuadElementDefinition")
                e->SetAttribute("Class", "SFXHologramElementDefinition"), ++renamed;
            rename(e);
        }
    };
    rename(&xml);
    // Without exactly one renamed element the checks below would prove nothing about unknown
    // classes.
    ASSERT_EQ(renamed, 1);

    SFXDefinition loaded;
    const std::string err = TestSupport::Stderr([&] { loaded.ReadXML(&xml, 0); });
    EXPECT_NE(err.find("Class factory cannot create an object of class SFXHologramElementDefinition. Some objects "
                       "cannot be deserialized properly."),
              std::string::npos)
        << err;
    // The unknown element still takes up its slot, so the light stays at index 1 and does not move
    // to 0.
    ASSERT_EQ(loaded.ElementDefinitions.Size(), 2);
    EXPECT_EQ(loaded.ElementDefinitions[0], nullptr);
    ASSERT_NE(loaded.ElementDefinitions[1], nullptr);
    EXPECT_EQ(loaded.DeleteTimeout, 4.0f);
    EXPECT_EQ(loaded.GetPassMask(), uint32_t(SFXPASS_LIGHT)) << "the empty entry is skipped";
    // The search has to step over the null entry without reading its description.
    EXPECT_EQ(loaded.FindElement("anything"), nullptr);
}

// The frame grid through its setters: X * Y frames, or 1 when that is 0.
TEST(SFXQuadElementDefinition, FrameGridFollowsBothCounts)
{
    // The last case gives 0 * 3 = 0 frames, which becomes 1. Its frame width is 0 and not a
    // division by zero, while the height is still 1/3.
    struct Case
    {
        uint32_t x, y, frames;
        Vector size;
    } cases[] = {
        {4, 2, 8, Vector(0.25f, 0.5f, 0.25f, 0.5f)},
        {1, 1, 1, Vector(1, 1, 1, 1)},
        {0, 3, 1, Vector(0, 1.0f / 3.0f, 0, 1.0f / 3.0f)},
    };
    for (const Case& c : cases)
    {
        SFXQuadElementDefinition quad;
        quad.SetTextureFramesX(c.x);
        quad.SetTextureFramesY(c.y);
        EXPECT_EQ(quad.GetFrameCount(), c.frames) << c.x << " x " << c.y;
        EXPECT_EQ(quad.GetFrameSize(), c.size) << c.x << " x " << c.y;
    }
    SFXQuadElementDefinition quad;
    // The edit arrives as text under the property's name. With the default of one row, 4 * 1 gives
    // 4 frames.
    EXPECT_TRUE(SFXQuadElementDefinition::BuildPropertyManager()->SetPropertyFromText(&quad, "Texture frames X", "4"));
    EXPECT_EQ(quad.GetFrameCount(), 4u) << "an edit goes through the setter";
}

// The "SFXQuad" options in their order.
TEST(SFXQuadElementDefinition, ShaderOptions)
{
    SFXQuadElementDefinition quad;
    char options[64];
    // A default quad already has an alpha test. Every option carries its own trailing space, which
    // belongs to the expected string.
    quad.BuildShaderOptions(options, sizeof(options), true);
    EXPECT_STREQ(options, "ALPHA_TEST ");
    quad.Softness = true;
    // Two frames in a row of one are enough to make the quad animated.
    quad.SetTextureFramesX(2);
    quad.BuildShaderOptions(options, sizeof(options), true);
    EXPECT_STREQ(options, "SOFTNESS TEXTURE_ANIMATION ALPHA_TEST ");
    quad.AlphaTestMode = SFXALPHATEST_NONE;
    // Softness is still set on the quad; the false passed here is what keeps it out.
    quad.BuildShaderOptions(options, sizeof(options), false);
    EXPECT_STREQ(options, "TEXTURE_ANIMATION ") << "no softness where the device cannot read depth";
}

// The view mask: combat 1, tactical 2, extended 4 ("Same as VR" follows tactical).
TEST(SFXElementDefinition, ViewMask)
{
    // The bits add up: combat and tactical with extended following give 1 + 2 + 4 = 7, while
    // extended alone gives 4 whatever the other two say.
    struct Case
    {
        bool combat, tactical;
        uint8_t extended;
        uint32_t mask;
    } cases[] = {
        {true, true, SFXTACTICALEXTENDED_SAME_AS_VR, 7},
        {true, false, SFXTACTICALEXTENDED_SAME_AS_VR, 1},
        {false, false, SFXTACTICALEXTENDED_TRUE, 4},
        {true, true, SFXTACTICALEXTENDED_FALSE, 3},
    };
    for (const Case& c : cases)
    {
        SFXSoundElementDefinition sound;
        sound.VisibleInCombatView = c.combat;
        sound.VisibleInTacticalView = c.tactical;
        sound.VisibleInTacticalExtended = c.extended;
        // The flags are set first because the mask and the envelope table are read as Prepare
        // leaves them.
        sound.Prepare(true);
        EXPECT_EQ(sound.GetViewMask(), c.mask);
        // Five common envelopes and the sound's own two, its start envelope and its volume.
        EXPECT_EQ(sound.GetEnvelopeTable().Size(), 7);
    }
}

// A static pivot of old data moves into the pivot envelope's constant.
TEST(SFXElementDefinition, LegacyPivotMovesIntoTheEnvelope)
{
    SFXSoundElementDefinition sound;
    sound.Pivot = Vector(1, 2, 3, 0);
    sound.OnAfterDeserialize(0);
    EXPECT_EQ(sound.PivotEnvelope.ConstantValue, Vector(1, 2, 3, 0));
    // The old field is cleared after the move, so the pivot is not held in two places.
    EXPECT_EQ(sound.Pivot, Vector(0, 0, 0, 0));

    SFXSoundElementDefinition keyed;
    // One key is enough for the envelope to count as keyed. The static pivot is then thrown away,
    // not merged, and the constant stays at zero.
    keyed.PivotEnvelope.AddKey(Vector(5, 5, 5, 0), -1, 0.0f);
    keyed.Pivot = Vector(1, 2, 3, 0);
    keyed.OnAfterDeserialize(0);
    EXPECT_EQ(keyed.PivotEnvelope.ConstantValue, Vector(0, 0, 0, 0)) << "a keyed pivot wins";
    EXPECT_EQ(keyed.Pivot, Vector(0, 0, 0, 0));
}

// A shipping build's configuration leaves the static pivot where it is.
TEST(SFXElementDefinition, ShippingBuildKeepsTheLegacyPivot)
{
    struct ShippingConfig : EngineConfig
    {
        bool IsShippingBuild() override { return true; }
    } config;
    // The configuration is a global pointer and this one points to a local object, so the previous
    // one must be back in place before the test returns.
    CoreConfig* previous = GetCoreConfig();
    SetCoreConfig(&config);
    SFXSoundElementDefinition sound;
    sound.Pivot = Vector(1, 2, 3, 0);
    sound.OnAfterDeserialize(0);
    // Restored ahead of the checks, so that they run under the normal configuration again.
    SetCoreConfig(previous);
    EXPECT_EQ(sound.PivotEnvelope.ConstantValue, Vector(0, 0, 0, 0));
    EXPECT_EQ(sound.Pivot, Vector(1, 2, 3, 0));
}

// A refracting quad without blending is disabled by Prepare and dropped
// from the list when the template re-initialises its effects, which stay
// bound and start afresh.
TEST(SFXDefinition, RefractingOpaqueQuadIsDisabledAndRemoved)
{
    SFXDefinition d;
    auto* quad = new SFXQuadElementDefinition();
    // It takes both settings to disable the quad: some refraction and blending mode 0.
    quad->RefractionPower = 0.5f;
    quad->BlendingMode = 0;
    d.ElementDefinitions.Add(quad);
    d.ElementDefinitions.Add(new SFXPointLightElementDefinition());
    // Disabling only clears the flag. The quad stays in the list, so the contexts below still
    // start with two slots.
    d.OnAfterDeserialize(0);
    EXPECT_FALSE(quad->Enabled);

    // Declared after the definition, the contexts are destroyed before it and unbind from a list
    // that still exists.
    SFXContext a(nullptr, nullptr, 1), b(nullptr, nullptr, 1);
    a.Init(&d, Matrix::ONE, false, 0);
    b.Init(&d, Matrix::ONE, false, 0);
    // The definition links its contexts in the order of their Init calls.
    EXPECT_EQ(d.GetFirstContext(), &a);
    EXPECT_EQ(d.GetLastContext(), &b);
    // Context slots match the definition's element indices, so a disabled element leaves a null
    // slot and the light keeps index 1.
    EXPECT_EQ(a.GetElementContext(0), nullptr) << "a disabled element gets no context";
    EXPECT_NE(a.GetElementContext(1), nullptr);
    // The quad leaves the list here and the light moves from index 1 to 0, so the contexts are
    // rebuilt with a single slot. The quad pointer is not used after this.
    d.ReinitOwnContexts();
    ASSERT_EQ(d.ElementDefinitions.Size(), 1);
    EXPECT_NE(dynamic_cast<SFXPointLightElementDefinition*>(d.ElementDefinitions[0]), nullptr);
    EXPECT_EQ(a.GetElementCount(), 1u);
    EXPECT_NE(b.GetElementContext(0), nullptr);
    EXPECT_EQ(a.GetDefinition(), &d);
}

// Graphics settings changes re-initialise every bound context of every
// definition, keeping state; a released context leaves its definition.
TEST(SFXDefinition, ReinitAllContextsKeepsStateAndContextsUnbindThemselves)
{
    // Counted relative to the start, as definitions made elsewhere may still be alive.
    const uint32_t before = SFXDefinition::GetLiveCount();
    auto* first = new SFXDefinition();
    auto* second = new SFXDefinition();
    EXPECT_EQ(SFXDefinition::GetLiveCount(), before + 2);
    // One keyed element each, so that a time shows in the states.
    for (SFXDefinition* d : {first, second})
    {
        auto* light = new SFXPointLightElementDefinition();
        light->Range.AddKey(Vector(1, 2, 0, 0), -1, 0.0f);
        // The last key lies at 10 s, so the 2 s played below leave the effects unfinished and
        // their time plain to see.
        light->Range.AddKey(Vector(3, 4, 0, 0), -1, 10.0f);
        d->ElementDefinitions.Add(light);
        d->OnAfterDeserialize(0);
    }
    {
        SFXContext a(nullptr, nullptr, 1), b(nullptr, nullptr, 1);
        // Allocated on the heap because Release deletes it. The two on the stack are never
        // released and end with the scope.
        auto* c = new SFXContext(nullptr, nullptr, 1);
        a.Init(first, Matrix::ONE, false, 0);
        b.Init(second, Matrix::ONE, false, 0);
        c->Init(second, Matrix::ONE, false, 0);
        for (SFXContext* context : {&a, &b, c})
        {
            context->Start();
            context->AdvanceTime(2.0f);
        }
        // Only the address is kept for comparison; the old element context must not be read once
        // its context has been re-initialised.
        SFXElementContext* before = a.GetElementContext(0);
        // Goes through every live definition, so one call reaches the contexts of both, and each
        // play time is carried into the new element contexts.
        SFXDefinition::ReinitAllContexts();
        for (SFXContext* context : {&a, &b, c})
        {
            ASSERT_NE(context->GetElementContext(0), nullptr);
            EXPECT_FLOAT_EQ(context->GetElementContext(0)->GetState(0).PlayTime, 2.0f) << "kept";
        }
        EXPECT_NE(a.GetElementContext(0), before) << "new element contexts";
        // Re-initialising through the definition carries no state over, so the 2 s fall back to 0.
        first->ReinitOwnContexts();
        EXPECT_FLOAT_EQ(a.GetElementContext(0)->GetState(0).PlayTime, 0.0f) << "not kept";
        EXPECT_EQ(second->GetFirstContext(), &b);
        EXPECT_EQ(second->GetLastContext(), c);
        // Taken right before the release, so the drop of one can only come from this context.
        const int32_t live = SFXContext::GetLiveCount();
        c->Release();
        EXPECT_EQ(second->GetLastContext(), &b) << "a released context leaves its definition";
        EXPECT_EQ(SFXContext::GetLiveCount(), live - 1) << "deleted at once without a render thread";
    }
    // The contexts on the stack have ended with the scope and emptied both lists, so the
    // definitions can be deleted with nothing bound to them.
    EXPECT_EQ(first->GetFirstContext(), nullptr);
    EXPECT_EQ(second->GetLastContext(), nullptr);
    delete first;
    delete second;
    EXPECT_EQ(SFXDefinition::GetLiveCount(), before);
}

// A fresh debris description writes and reads back equal in both forms, and
// a stored one keeps what it was given.
TEST(PhysicalEffect, DefaultsSurviveASaveAndALoad)
{
    PhysicalEffectTemplate fresh;
    const uint32_t size = fresh.SolidSerialize(nullptr, 0);
    std::string bytes(size, '\0');
    ASSERT_EQ(fresh.SolidSerialize(&bytes[0], 0), size);
    PhysicalEffectTemplate loaded;
    // Two fields are spoiled on purpose. If the reader skipped values that equal their defaults, 9
    // and false would remain and the comparison would fail.
    loaded.Definition.Speed = 9.0f;
    loaded.Definition.WithUnits = false;
    ASSERT_EQ(loaded.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0), size);
    EXPECT_TRUE(PhysicalEffect::BuildPropertyManager()->ObjectsEqual(&fresh.Definition, &loaded.Definition));
    // The defaults are also checked as plain numbers, since two equal objects would not reveal
    // that a default had changed.
    EXPECT_EQ(loaded.Definition.Speed, 2.0f);
    EXPECT_EQ(loaded.Definition.Density, 7000.0f);

    // Changed only after the binary check, which needed the untouched defaults. The XML round trip
    // now carries an enum, a string and a float that differ from them.
    fresh.Definition.ShapeDef = PHYSICALSHAPE_CUSTOM_MESH;
    fresh.Definition.MeshTemplatePath.Set("Props/Shard");
    fresh.Definition.ElementLifetimeVar = 0.5f;
    TiXmlElement xml("Template");
    fresh.WriteXML(&xml, 0);
    PhysicalEffectTemplate fromXml;
    fromXml.ReadXML(&xml, 0);
    EXPECT_TRUE(PhysicalEffect::BuildPropertyManager()->ObjectsEqual(&fresh.Definition, &fromXml.Definition));
    EXPECT_STREQ(fromXml.Definition.MeshTemplatePath.GetTextSafe(), "Props/Shard");
    EXPECT_EQ(fromXml.GetType(), uint32_t(ENTITY_PHYSICALEFFECT));
    EXPECT_STREQ(fromXml.GetEntityClassName(), "PhysicalEffectEntity");
}
