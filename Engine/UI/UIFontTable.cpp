#include "Engine/UI/UIFontTable.h"

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIRegistration.h"

RTTI_IMPLEMENT_CLASS(UIFontDefinition, RTTIPropertiesBase, "One font face of the UI with its compiled sizes")

void UIFontDefinition::RegisterProperties(RTTIPropertyManager* m)
{
    typedef UIFontDefinition D;
    m->AddNameStringProperty("Font", &D::Font, 0, nullptr, "Face name");
    m->AddEnumProperty("Outline width", &D::OutlineWidth, 0, nullptr, "Outline width in pixels, 0 for a plain face");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsignedChar>>(
        "Supported sizes", &D::SupportedSizes, 0, nullptr, "Pixel sizes compiled for the face, ascending");
}

UIFontDefinition::~UIFontDefinition() { GameConsole::Print(0, 0, "UIFontDefinition destruct"); }

RTTI_IMPLEMENT_CLASS(UIFontTable, RTTIPropertiesBase, "The faces and sizes of the UI fonts")

void UIFontTable::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<UIFontDefinition>>(
        "Font definitions", &UIFontTable::FontDefinitions, 0, nullptr, "The faces");
}

UIFontTable gUIFontTable;

UIFontTable::~UIFontTable() { GameConsole::Print(0, 0, "UIFontTable destruct"); }

bool UIFontTable::LoadConfig()
{
    FileReader reader;
    if (!reader.Open(FILE_NAME, nullptr, FILE_DIRECTORY, 0))
        return false;
    if (!gUIFontTable.SolidDeserializeFromFileReader(reader, 0))
        return false;
    GameConsole::Print(1, 3, "=== Available fonts BEGIN ===");
    for (const UIFontDefinition& definition : gUIFontTable.FontDefinitions)
    {
        GameConsole::Print(1, 2, "[%s] (outline = %u)", definition.Font.GetTextSafe(), definition.OutlineWidth);
        for (uint8_t size : definition.SupportedSizes)
            GameConsole::Print(1, 2, "%u", static_cast<unsigned>(size));
    }
    GameConsole::Print(1, 3, "=== Available fonts END ===");
    return true;
}

void UIFontTable::Close() { gUIFontTable.FontDefinitions.Reset(); }

const UIFontDefinition* UIFontTable::Find(const NameString& face, uint32_t outlineWidth) const
{
    for (const UIFontDefinition& definition : FontDefinitions)
        if (definition.OutlineWidth == outlineWidth && definition.Font.EqualsNoCase(face))
            return &definition;
    return nullptr;
}
