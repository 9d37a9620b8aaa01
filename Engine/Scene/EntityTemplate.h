// EntityTemplate: the shared, read-only definition from which entities are
// created. A template is a reflected object (its properties come from its
// binary data) and a resource of class 4 (its second base), named by its path
// in the template directory. It counts two kinds of references: resource
// references (who needs it loaded, under the resource mutex) and entity
// references (live entities using it, game thread only).
//
// Binary template data: 16-byte GUID, u32 entity type, u32 layout signature
// of the template class, u32 S and S bytes of reflected properties, then the
// class's own block. A "BinaryTemplate" file holds one; an optimised pack
// holds many, each behind its u32 length.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/HDRColor.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Engine/Scene/Resource.h"

class Entity;
class EntityRenderingContext;
class EntityTemplateStub;
class FileReader;
class FileWriter;
struct Matrix;

// Reads template data from a file without passing a byte budget: the whole
// file, or inside an optimised pack one record at a time. A read that would
// pass the budget reads nothing and fails; a stream that delivers less than it
// promised fails the reader for good.
class TemplateBinaryReader
{
public:
    // At most `size` bytes of the reader's stream, from where it stands.
    TemplateBinaryReader(FileReader& reader, uint32_t size);

    bool Read(void* buffer, uint32_t length);
    bool ReadU32(uint32_t& value) { return Read(&value, 4); }
    bool Skip(uint32_t length);
    // What is left of the open record, else of the whole budget.
    uint32_t GetRemaining() const { return RecordOpen ? RecordRemaining : Remaining; }
    // The open record's length, else the whole budget.
    uint32_t GetSize() const { return RecordOpen ? RecordSize : Size; }
    bool IsFailed() const { return Failed; }

    // Reads the next record's u32 length and confines reading to it. A length
    // past the budget is reported and fails the reader (the record is empty).
    bool BeginRecord();
    // Skips what the record's reader left, so the next record starts right.
    void EndRecord();

private:
    bool ReadRaw(void* buffer, uint32_t length);

    FileReader& Reader;
    uint32_t Size;
    uint32_t Remaining;
    uint32_t RecordSize = 0;
    uint32_t RecordRemaining = 0;
    bool RecordOpen = false;
    bool Failed = false;
};

// The open optimised template pack while its batch loads (set by the game
// thread around the batch, read by the loader thread).
extern TemplateBinaryReader* GOptimizedTemplateReader;

// Version of the binary template data this engine writes and reads.
constexpr uint32_t TEMPLATE_DATA_VERSION = 61;

class EntityTemplate : public RTTIPropertiesBase, public Resource
{
    RTTI_DECLARE_CLASS(EntityTemplate)

public:
    static const char* const InitializationPassCountNames[];
    static const char* const FaceCameraModeNames[];
    static const char* const MinimumQualityLevelNames[];
    static const char* const VisibleInTacticalExtendedNames[];

    EntityTemplate();
    // Reports live entity references; frees the owned texts.
    ~EntityTemplate() override;
    EntityTemplate(const EntityTemplate&) = delete;
    EntityTemplate& operator=(const EntityTemplate&) = delete;

    // An edited property is applied again to the entities made from this template.
    void OnPropertyChanged(const char* propertyName) override;

    virtual const char* GetClassName() const { return "EntityTemplate"; }
    uint32_t GetResourceClass() const override { return RESOURCECLASS_TEMPLATE; }
    virtual uint32_t GetType() const { return Type; }
    virtual void ReservedHook1() {}
    virtual bool IsMeshTemplate() const { return false; }
    virtual bool IsParticleTemplate() const { return false; }
    // A new entity of the template's entity class (a plain Entity here).
    virtual Entity* CreateEntity();
    virtual const char* GetEntityClassName() const { return "Entity"; }
    virtual void ReservedHook2() {}
    // Requests the templates and resources this one refers to.
    virtual void LoadDependencies() {}
    // ORs the flags into the template's resource flags (and, in classes that
    // hold resources of their own, into theirs).
    virtual void AddResourceFlags(uint32_t flags);
    // Draws the template's shape for a preview or a debug view; true when drawn.
    virtual bool RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags);
    virtual bool RenderShapeInTemplateColour(const Matrix& world, uint32_t flags);
    virtual EntityRenderingContext* CreatePreviewContext() { return nullptr; }
    virtual void DestroyPreviewContext(EntityRenderingContext* context);
    virtual bool RenderPreview(const Matrix& world, uint32_t flags, EntityRenderingContext* context);
    // The static Lua function "IsLoadedClientSide" of the template's Lua class
    // (or its entity class); false when the call fails.
    virtual bool IsLoadedClientSide();
    // Asks the file system to open the "BinaryTemplate" file ahead (not for
    // pack templates).
    void Preheat() override;
    // Reads the template from its "BinaryTemplate" file, or from the current
    // record of the open pack for names beginning with '#'. Classes that read
    // more call this first and go on only when it succeeded.
    virtual bool LoadBinary();
    virtual bool PreheatsNextResource() const { return true; }
    // Keeps the data version and the data's size; classes read their own
    // block after calling it. False fails the load.
    virtual bool ReadBinaryData(TemplateBinaryReader& reader, uint32_t dataVersion);
    virtual void WriteBinaryData(FileWriter& writer) { (void)writer; }

    // The resource part: loading is LoadBinary; templates are never reloaded.
    uint32_t GetParameter() const override { return Type; }
    bool Load() override { return LoadBinary(); }

    // Entity references (game thread). At the last release of a template
    // with RESOURCEFLAG_UNLOADWITHLASTENTITY its stub unloads it.
    void AddRef() { ++ReferenceCount; }
    void Release();
    int32_t GetEntityReferenceCount() const { return ReferenceCount; }
    // Resource references, under the resource mutex.
    void AddResourceReference() { Resource::AddRef(); }
    void ReleaseResourceReference() { Resource::Release(); }

    // A stub is only ever set once and cleared, never replaced.
    void SetStub(EntityTemplateStub* stub);
    EntityTemplateStub* GetStub() const { return Stub; }

    // The layout signature of the template's class, stored with its data.
    uint32_t GetSerializationMagicNumber() const;

    const SimpleGUID& GetGUID() const { return GUID; }

    SimpleGUID GUID;
    uint32_t Type = 0;
    int32_t ReferenceCount = 0;
    EntityTemplateStub* Stub = nullptr;
    char* LuaClass = nullptr;      // owned
    void* OwnedRecord = nullptr;   // CountedMalloc; unused by the base
    HDRColor WireframeColor = HDRColor(0, 0, 0, 255, 1.0f);
    BoundingBox4 StaticBoundingBox = BoundingBox4(Vector(-1.0f, -1.0f, -1.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f));
    uint32_t FaceCameraMode = 0;
    float FaceCameraOffset = 0.0f;
    float SortOffset = 0.0f;
    uint32_t InitializationPassCount = 0;
    uint8_t MinimumQualityLevel = 0;
    bool VisibleInCombatView = true;
    bool VisibleInTacticalView = false;
    bool ActivatesTriggers = false;
    uint8_t VisibleInTacticalExtended = 0;
    uint32_t DataVersion = 0;

private:
    // Header, property block and class block from the reader.
    bool ReadTemplateData(TemplateBinaryReader& reader);
};
