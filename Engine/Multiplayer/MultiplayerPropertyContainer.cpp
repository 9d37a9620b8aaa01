#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"

int32_t MultiplayerPropertyContainer::AddProperty(uint8_t type, uint8_t flags)
{
    if (!BR_CHECK(uint32_t(Properties.Size()) < MAX_ENTITY_MULTIPLAYER_PROPS))
        return -1;
    MultiplayerProperty property;
    property.Type = type;
    property.Flags = flags;
    Properties.Add(property);
    return Properties.Size() - 1;
}

int32_t MultiplayerPropertyContainer::AddFloat(uint8_t type, uint8_t flags, float value)
{
    const int32_t index = AddProperty(type, flags);
    if (index >= 0)
    {
        Properties[index].Float = value;
        if (type == MPPROPTYPE_FLOAT_ANIM_PROGRESS)
            PropAnimProgressID = static_cast<uint8_t>(index);
    }
    return index;
}

int32_t MultiplayerPropertyContainer::AddAnim(uint8_t flags)
{
    const int32_t index = AddProperty(MPPROPTYPE_ANIM, flags);
    if (index >= 0)
        PropAnimID = static_cast<uint8_t>(index);
    return index;
}

bool MultiplayerPropertyContainer::SetFloat(uint32_t index, float value)
{
    if (index >= uint32_t(Properties.Size()) || !IsFloatType(Properties[int(index)].Type))
        return false;
    Properties[int(index)].Float = value;
    return true;
}

bool MultiplayerPropertyContainer::SetAnim(uint32_t index, const ReplicatedAnim& anim)
{
    if (index >= uint32_t(Properties.Size()) || Properties[int(index)].Type != MPPROPTYPE_ANIM)
        return false;
    Properties[int(index)].Anim = anim;
    return true;
}

float MultiplayerPropertyContainer::GetFloat(uint32_t index) const
{
    return index < uint32_t(Properties.Size()) && IsFloatType(Properties[int(index)].Type) ? Properties[int(index)].Float
                                                                                             : 0.0f;
}

ReplicatedAnim MultiplayerPropertyContainer::GetAnim(uint32_t index) const
{
    return index < uint32_t(Properties.Size()) && Properties[int(index)].Type == MPPROPTYPE_ANIM
               ? Properties[int(index)].Anim
               : ReplicatedAnim();
}
