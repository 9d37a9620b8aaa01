#include "Engine/Multiplayer/MultiplayerPropertyContainer.h"

int32_t MultiplayerPropertyContainer::AddProperty(uint8_t type, uint8_t flags)
{
    if (!BR_CHECK(uint32_t(Properties.Size()) < MAX_ENTITY_MULTIPLAYER_PROPS))
        return -1;
    Properties.Add(MultiplayerProperty(type, flags));
    return Properties.Size() - 1;
}

int32_t MultiplayerPropertyContainer::AddFloat(uint8_t type, uint8_t flags, float value)
{
    const int32_t index = AddProperty(type, flags);
    if (index >= 0)
    {
        SetFloat(uint32_t(index), value);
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
    // Until the container plays samples back, a set value shows at once.
    MultiplayerProperty& property = Properties[int(index)];
    property.SetFloat(value, false);
    property.SetCurrentFromServer();
    return true;
}

bool MultiplayerPropertyContainer::SetAnim(uint32_t index, const ReplicatedAnim& anim)
{
    if (index >= uint32_t(Properties.Size()) || Properties[int(index)].Type != MPPROPTYPE_ANIM)
        return false;
    MultiplayerProperty& property = Properties[int(index)];
    property.SetAnim(anim);
    property.SetCurrentFromServer();
    return true;
}

float MultiplayerPropertyContainer::GetFloat(uint32_t index) const
{
    return index < uint32_t(Properties.Size()) && IsFloatType(Properties[int(index)].Type) &&
                   Properties[int(index)].CurrValueValid
               ? Properties[int(index)].GetFloat()
                                                                                             : 0.0f;
}

ReplicatedAnim MultiplayerPropertyContainer::GetAnim(uint32_t index) const
{
    return index < uint32_t(Properties.Size()) && Properties[int(index)].Type == MPPROPTYPE_ANIM &&
                   Properties[int(index)].CurrValueValid
               ? Properties[int(index)].GetAnim()
               : ReplicatedAnim();
}

void MultiplayerPropertyContainer::Serialize(MultiplayerPropertyData& data, uint64_t& serverOwned,
                                             uint64_t& breakLerp, bool ownerIsLocal)
{
    serverOwned = ~uint64_t(0);
    breakLerp = 0;
    data.Clear();
    for (int32_t i = 0; i < Properties.Size(); ++i)
    {
        MultiplayerProperty& property = Properties[i];
        const bool jumps = property.Serialize(data);
        property.ServerValue.BreakLerp = false;
        if (!ownerIsLocal && (property.Flags & MPPROPFLAG_OWNEDBYCLIENT))
            serverOwned &= ~(uint64_t(1) << i);
        if (jumps)
            breakLerp |= uint64_t(1) << i;
    }
}

bool MultiplayerPropertyContainer::Deserialize(MultiplayerPropertyData& data, uint64_t dirty, uint64_t breakLerp,
                                               int64_t time, bool create)
{
    data.ResetRead();
    MultiplayerProperty* propAnim = PropAnimID < uint32_t(Properties.Size()) ? &Properties[PropAnimID] : nullptr;
    for (int32_t i = 0; i < Properties.Size(); ++i)
    {
        if (!(dirty & (uint64_t(1) << i)))
            continue;
        if (!Properties[i].Deserialize(propAnim, data, (breakLerp >> i) & 1, time, create))
            return false;
    }
    return data.FinishRead();
}
