/*
 * Builds a small UI tree from a recipe when the component joins its host, hangs it on a named
 * child entity and removes the whole owner once the message is old enough. OnAddToHost does the
 * set-up and keeps a pointer to the text element inside the tree; HandleEvent then adds up the age
 * on each update event. Age is counted in room walk durations when that setting is positive, so
 * the message's life scales with it.
 */
#include "Ostrak/Components/OstrakWorldMessageComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/Entity.h"
#include "Engine/UI/InGameUIEntity.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

RTTI_IMPLEMENT_CLASS(OstrakWorldMessageConfig, OstrakComponentConfig, "A short message placed in the world")

void OstrakWorldMessageConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakWorldMessageConfig C;
    m->AddFloatProperty("LivingTime", &C::LivingTime, 0, nullptr, "Age at which the message's entity goes");
    m->AddNameStringProperty("UIEntityName", &C::UIEntityName, 0, nullptr, "The child that shows the message");
    m->AddNameStringProperty("RecipeName", &C::RecipeName, 0, nullptr, "UI recipe template of the message");
    m->AddNameStringProperty("SubRecipeName", &C::SubRecipeName, 0, nullptr, "Recipe inside that template");
    m->AddNameStringProperty("MessageElementName", &C::MessageElementName, 0, nullptr,
                             "Element that carries the message text");
}

OstrakComponent* OstrakWorldMessageConfig::CreateComponent() { return new OstrakWorldMessageComponent(this); }

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakWorldMessageComponent, OstrakComponent, "Shows a message, then goes")

void OstrakWorldMessageComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakWorldMessageComponent::OstrakWorldMessageComponent(OstrakWorldMessageConfig* config)
    : OstrakComponent(config), MessageConfig(config)
{
    // The ageing in HandleEvent runs on this event.
    EventList.Add(OSTRAK_EVENT_UPDATE);
}

void OstrakWorldMessageComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    Entity* owner = host ? host->GetOwnerEntity() : nullptr;
    if (!owner || !MessageConfig)
        return;
    Entity* child = owner->GetChildByName(MessageConfig->UIEntityName.GetTextSafe());
    // Gives null both when the child is missing and when it is of another kind; the two cases are
    // handled together below.
    auto* ui = dynamic_cast<InGameUIEntity*>(child);
    UIElement* root = UIElement::CreateFromRecipe(MessageConfig->RecipeName.GetTextSafe(),
                                                  MessageConfig->SubRecipeName.GetTextSafe());
    if (!root)
        return;
    // Points into the tree and does not own it, so it must be cleared whenever the tree is
    // released, as happens below.
    MessageElement = root->FindElementByNameString(MessageConfig->MessageElementName);
    // Empties whatever text the recipe came with.
    if (auto* text = dynamic_cast<UITextBase*>(MessageElement))
        text->SetText("");
    if (!ui)
    {
        // Nothing shows the message: the tree would have no owner.
        MessageElement = nullptr;
        root->Release();
        return;
    }
    // Places the root at the middle of the UI area: a Size of 200 by 100 gives the position 100,
    // 50.
    if (auto* kind = dynamic_cast<InGameUITemplate*>(ui->GetTemplate()))
        root->SetPosition(kind->Size * 0.5f);
    ui->SetUIElement(root, 0.0f, 0.0f);
    ui->RaiseFlags(ENTITYFLAG_POSTFSE, false);
}

void OstrakWorldMessageComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    OstrakComponent::HandleEvent(host, eventId, data, result);
    if (eventId != OSTRAK_EVENT_UPDATE || !MessageConfig)
        return;
    const double walk = gOstrakMainParams.RoomWalkDuration;
    const double step = gGame.GameTimer.GetElapsedGameTime();
    // With a walk duration of 2, a step of 0.5 adds 0.25, so a LivingTime of 3 lasts 6 units of
    // game time. A duration of 0 or less would spoil the division, so the plain step is added
    // instead.
    Age += walk > 0.0 ? step / walk : step;
    // A LivingTime of 0 or less is reached on the first update.
    if (Age < double(MessageConfig->LivingTime))
        return;
    // The entity that hosts the component is removed, not just the child showing the text.
    auto* owner = dynamic_cast<OstrakGameEntity*>(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
    if (owner && gOstrakScene)
        gOstrakScene->ScheduleKill(owner);
}
