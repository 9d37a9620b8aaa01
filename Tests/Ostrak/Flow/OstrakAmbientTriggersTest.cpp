// The ambient triggers: registration, and what game and other entities
// entering and leaving do to the director's ambience and tags.
#include <gtest/gtest.h>

#include <memory>

#include "Core/ClassFactory.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Flow/OstrakAmbientTriggers.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"

namespace
{
// The tests share the global music director, so it is reset before and after each one. The
// triggers tell entities apart by type id: the two dwellers get the game entity type, while Effect
// keeps its own and must be ignored.
class OstrakAmbientTriggersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gOstrakMusicDirector.Reset();
        FirstDweller->SetTypeId(OSTRAK_ENTITY_GAMEENTITY);
        SecondDweller->SetTypeId(OSTRAK_ENTITY_GAMEENTITY);
    }
    void TearDown() override
    {
        // Tags have their own call beside Reset, so that a tag held by a failed test doesn't raise
        // the counts of the next one.
        gOstrakMusicDirector.ClearTags();
        gOstrakMusicDirector.Reset();
    }
    std::unique_ptr<Entity> FirstDweller{new Entity()};
    std::unique_ptr<Entity> SecondDweller{new Entity()};
    std::unique_ptr<Entity> Effect{new Entity()};  // a plain engine entity
};
}  // namespace

TEST_F(OstrakAmbientTriggersTest, TemplatesRegisterAsTriggersAndMakeTheirEntities)
{
    const struct { uint32_t Type; const char* Template; const char* EntityClass; } table[] = {
        {777, "OstrakAmbientTriggerTemplate", "OstrakAmbientTriggerEntity"},
        {778, "OstrakAmbientTagTriggerTemplate", "OstrakAmbientTagTriggerEntity"}};
    for (const auto& row : table)
    {
        EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(row.Type), row.Template);
        // The parent type makes the engine treat both templates as triggers, and the cast to
        // TriggerTemplate below checks the same for the class.
        EXPECT_EQ(TemplateRegister::GetInstance().GetParentType(row.Type), uint32_t(ENTITY_TRIGGER));
        std::unique_ptr<RTTIPropertiesBase> made(ClassFactory::CreateObject(row.Template));
        auto* trigger = dynamic_cast<TriggerTemplate*>(made.get());
        ASSERT_NE(trigger, nullptr) << row.Template;
        EXPECT_EQ(trigger->Type, row.Type);
        EXPECT_STREQ(trigger->GetEntityClassName(), row.EntityClass);
        // The test owns the template and the entity made from it, so both are held in unique_ptr.
        std::unique_ptr<Entity> entity(trigger->CreateEntity());
        ASSERT_NE(dynamic_cast<TriggerEntity*>(entity.get()), nullptr);
        EXPECT_STREQ(entity->GetPropertyManager()->GetClassName(), row.EntityClass);
        EXPECT_NE(entity->GetFlags() & ENTITYFLAG_POSTFSE, 0u);
        EXPECT_NE(entity->GetGameplayDelegate(), nullptr);
    }
}

TEST_F(OstrakAmbientTriggersTest, TheFirstGameEntityLeavingFadesTheAmbience)
{
    OstrakAmbientTriggerEntity trigger;
    trigger.AmbientName = NameString("Amb_Cellar");
    EntityGameplayDelegate* d = trigger.GetGameplayDelegate();
    // Neither a plain engine entity nor a null one may start the ambience; the delegate has to
    // check for null itself.
    d->OnTriggerEntered(Effect.get());
    d->OnTriggerEntered(nullptr);
    EXPECT_TRUE(gOstrakMusicDirector.GetMainEntries().IsEmpty());
    d->OnTriggerEntered(FirstDweller.get());
    d->OnTriggerEntered(SecondDweller.get());
    EXPECT_TRUE(gOstrakMusicDirector.HasAmbience(NameString("Amb_Cellar")));
    // Two dwellers entered, yet there is one entry: the second doesn't start the same ambience
    // again.
    EXPECT_EQ(gOstrakMusicDirector.GetMainEntries().Size(), 1);
    d->OnTriggerExited(Effect.get());
    EXPECT_TRUE(gOstrakMusicDirector.HasAmbience(NameString("Amb_Cellar")));
    // The trigger doesn't count who is inside. The first game entity to leave fades the ambience,
    // and another entry brings it back.
    d->OnTriggerExited(SecondDweller.get());  // the first is still inside
    EXPECT_FALSE(gOstrakMusicDirector.HasAmbience(NameString("Amb_Cellar")));
    d->OnTriggerEntered(SecondDweller.get());
    EXPECT_TRUE(gOstrakMusicDirector.HasAmbience(NameString("Amb_Cellar")));
    d->OnTriggerCleared();
    EXPECT_FALSE(gOstrakMusicDirector.HasAmbience(NameString("Amb_Cellar")));

    OstrakAmbientTriggerEntity unnamed;
    unnamed.GetGameplayDelegate()->OnTriggerEntered(FirstDweller.get());
    // The remaining entry is the faded cellar ambience, which stays listed although HasAmbience no
    // longer reports it. A trigger without a name adds none of its own.
    EXPECT_EQ(gOstrakMusicDirector.GetMainEntries().Size(), 1);
}

TEST_F(OstrakAmbientTriggersTest, ATagTriggerHoldsItsTagOnceWhileEntered)
{
    // Two triggers with one tag: the director counts the holders, and each trigger remembers in
    // TagAdded whether it is one of them.
    OstrakAmbientTagTriggerEntity first, second;
    first.AmbientTag = second.AmbientTag = NameString("cellar");
    EntityGameplayDelegate* d = first.GetGameplayDelegate();
    d->OnTriggerCleared();  // holds nothing: nothing to remove
    d->OnTriggerEntered(Effect.get());
    EXPECT_FALSE(gOstrakMusicDirector.HasTag(NameString("cellar")));
    d->OnTriggerEntered(FirstDweller.get());
    d->OnTriggerEntered(SecondDweller.get());
    // One, not two: the tag is counted by trigger, not by entity inside.
    EXPECT_EQ(gOstrakMusicDirector.GetTagCount(NameString("cellar")), 1);
    EXPECT_TRUE(first.TagAdded);
    second.GetGameplayDelegate()->OnTriggerEntered(FirstDweller.get());
    EXPECT_EQ(gOstrakMusicDirector.GetTagCount(NameString("cellar")), 2);
    d->OnTriggerExited(Effect.get());
    EXPECT_EQ(gOstrakMusicDirector.GetTagCount(NameString("cellar")), 2);
    // Both dwellers leave, but the trigger gives back only the one tag it added. The count goes
    // from 2 to 1; a removal for each exit would bring it to 0 and take the second trigger's tag
    // as well.
    d->OnTriggerExited(FirstDweller.get());
    d->OnTriggerExited(SecondDweller.get());
    EXPECT_EQ(gOstrakMusicDirector.GetTagCount(NameString("cellar")), 1);  // the second trigger's
    // Clearing a trigger gives back its tag like an exit does, and with the last holder gone the
    // tag disappears from the director.
    second.GetGameplayDelegate()->OnTriggerCleared();
    EXPECT_FALSE(gOstrakMusicDirector.HasTag(NameString("cellar")));
    EXPECT_FALSE(second.TagAdded);
}
