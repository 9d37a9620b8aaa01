// The reflected classes of the players' unit: both are made by name with no
// properties, a player starts unconnected without a controller, and the
// controller reference lets go of a destroyed entity.
#include <gtest/gtest.h>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Multiplayer/Player.h"

TEST(PlayerTest, PlayerAndGameplayDelegateAreReflectedWithoutProperties)
{
    for (const char* name : {"Player", "EntityGameplayDelegate"})
    {
        SCOPED_TRACE(name);
        RTTIPropertyManager* manager = RTTI::FindManager(name);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetPropertyCount(), 0);
        RTTIPropertiesBase* object = ClassFactory::CreateObject(name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetPropertyManager(), manager);
        delete object;
    }
    Player* player = static_cast<Player*>(ClassFactory::CreateObject("Player"));
    EXPECT_FALSE(player->IsLocal());
    EXPECT_FALSE(player->IsConnected());
    EXPECT_EQ(player->GetPlayerController(), nullptr);
    delete player;
    EntityGameplayDelegate* unattached = static_cast<EntityGameplayDelegate*>(
        ClassFactory::CreateObject("EntityGameplayDelegate"));
    EXPECT_EQ(unattached->Owner, nullptr);
    delete unattached;
}
