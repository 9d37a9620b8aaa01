// UIFontTable: the faces the game's fonts exist for, with their outline
// widths and the pixel sizes compiled for each, read once at engine start
// from the solid file "common/Fonts.Config". Text elements pick their font
// size from it. Written on the game thread at start and shutdown only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

class UIFontDefinition : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(UIFontDefinition)

public:
    UIFontDefinition() = default;
    ~UIFontDefinition() override;

    NameString Font;
    uint32_t OutlineWidth = 0;
    DynArray<uint8_t> SupportedSizes;  // ascending
};

class UIFontTable : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(UIFontTable)

public:
    static constexpr const char* FILE_NAME = "Fonts.Config";
    static constexpr const char* FILE_DIRECTORY = "common";

    UIFontTable() = default;
    ~UIFontTable() override;

    // Reads "common/Fonts.Config" into the global table and lists it on the
    // console; a missing file leaves the table as it is, silently.
    static bool LoadConfig();
    // Empties the global table (engine shutdown).
    static void Close();

    // The first definition of that face (any case) and outline width, or null.
    const UIFontDefinition* Find(const NameString& face, uint32_t outlineWidth) const;

    DynArray<UIFontDefinition> FontDefinitions;
};

extern UIFontTable gUIFontTable;
