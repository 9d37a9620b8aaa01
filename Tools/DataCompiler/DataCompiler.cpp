// BrenilDataCompiler: turns the readable form of a data set into the files
// the engine reads on the device. It links the engine, so every object is
// written by the engine's own reflection serialisers.
//
//   BrenilDataCompiler SOURCE OUTPUT
//
// SOURCE holds one folder per mount ("common", "scenes", "templates", ...).
// Each file becomes, under the same relative path in OUTPUT:
//   templates/<path>.template.xml  -> templates/<path>.BinaryTemplate, and all
//                                     of them together templates/TemplateInfo.Bin
//   scenes/<name>.scene.xml        -> scenes/<name>.BinaryScene and scenes/<name>.ResList
//   <path>.xml with root <Object Class="C" [SolidFlags="16"]>
//                                  -> <path> (the ".xml" dropped): a solid file of C
//   common/Fonts/Fonts.json        -> common/Fonts.Config: the UI font table
//                                     (the font compiler makes the fonts)
//   anything else                  -> copied unchanged
// A template file: <Template GUID="..." Type="0" [Class="EntityTemplate"]>
// with the template's <Properties ClassName=...> elements; a mesh template may
// name its mesh file, converted by Tools/MeshConverter: Mesh="Barrel.obj"
// (relative to the template file) [ShaderOptions="LIGHTMAP"] [Texture="name"]
// [Scroll="u v"] [Presets="Ghost r g b a; ..."] (further shader presets: the
// first preset's draw calls tinted); the file's animations go to
// OUTPUT/animations. A scene file:
// <Scene> with <Layers>, <Root>, <Entity Template="dir/Name"
// [Variations="0xFFFFFFFF"]>, <Set>, <TileMap Width Height Origin TileSize>
// (rows of '.' walkable and '#' blocked), <Sequences> (below) and <Preload
// Array="Textures" Name="..." [Parameter] [Flags]> elements; objects inside
// them in the XML form of reflected properties. <Sequences> holds <Sequence>
// elements with <Track> elements with <Action Class="SequenceAction...">
// elements; each one's properties are its attributes (Class aside) and its
// <Prop Name="..." Value="..."/> children (for names with spaces), set from
// their text. The sequences are stored sorted by name, ignoring case.
// Every mistake found is one line "FILE[:LINE]: error: ..." on standard error
// (a Lua script's syntax is checked by the interpreter's own compiler; an XML
// record's class levels, property names and values against the reflection).
// Exit status 0 when every file compiled and the engine's readers logged no error
// while reading them (an item name the item table lacks, for one).

#include <json/json.h>
#include <tinyxml.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <typeinfo>
#include <vector>

#include "Core/ClassFactory.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/GameConsoleErrors.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIXml.h"
#include "Core/SimpleGUIDSeed.h"
#include "Engine/Scene/BinaryScene.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntitySet.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Behaviour/TileMap.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/UI/UIFontTable.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Visits/OstrakDialogueSystem.h"
#include "Tools/MeshConverter/MeshConverter.h"

namespace fs = std::filesystem;

namespace
{
int gErrors = 0;

void Error(const std::string& where, const std::string& what)
{
    std::fprintf(stderr, "%s: error: %s\n", where.c_str(), what.c_str());
    ++gErrors;
}

// Enumerated properties are read as numbers; a source file may instead name
// the value by the caption the tools show ("Face", "USER_DATA_01"). Each such
// name under a <Properties ClassName="..."> level is replaced by its number
// before the engine's reader sees it (which would read any name as 0); a
// name the property's table lacks is an error.
void ResolveEnumNames(TiXmlElement* element, const std::string& where, const RTTIPropertyManager* manager = nullptr)
{
    if (std::strcmp(element->Value(), "Properties") == 0)
        manager = RTTI::FindManager(element->Attribute("ClassName") ? element->Attribute("ClassName") : "");
    if (manager && std::strcmp(element->Value(), "Prop") == 0)
    {
        const RTTIProperty* property = manager->FindPropertyInHierarchy(element->Attribute("Name"));
        const char* value = element->Attribute("Value");
        const auto* names = property ? static_cast<const char* const*>(property->GetExtraData()) : nullptr;
        // Only the plain number kinds: a class's own kind may read names itself.
        const bool enumerated = property && names && (property->GetFlags() & PROP_HASVALUENAMES) &&
                                (typeid(*property) == typeid(RTTIPropertyUnsigned) ||
                                 typeid(*property) == typeid(RTTIPropertyUnsignedChar));
        uint32_t number = 0;
        const char* cursor = value;
        if (enumerated && value && *value && !RTTIText::ReadUnsigned(cursor, number))
        {
            int index = -1;
            for (int i = 0; names[i] && index < 0; ++i)
                if (strcasecmp(names[i], value) == 0)
                    index = i;
            if (index < 0)
                Error(where + ":" + std::to_string(element->Row()),
                      std::string("property \"") + element->Attribute("Name") + "\" has no value named \"" + value +
                          "\"");
            else
                element->SetAttribute("Value", index);
        }
    }
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        ResolveEnumNames(child, where, manager);
}

// Whether a value set from text is what its kind reads whole: the engine's
// number kinds stop at the first character they do not take ("1.5x" reads
// as 1.5, "Hevy" and "true" as 0) and let the rest go. Their numbers are
// blank separated, up to the kind's count; an empty value stays allowed (it
// reads as 0). Kinds of a class's own (value names of its own) read their
// text themselves and are not looked at.
bool IsWholeValue(const RTTIProperty& property, const char* text)
{
    enum Read
    {
        FLOATS,
        INTS,
        UNSIGNED,
    };
    static const struct
    {
        const std::type_info& Kind;
        int Count;
        Read Numbers;
    } kinds[] = {
        {typeid(RTTIPropertyFloat), 1, FLOATS},         {typeid(RTTIPropertyInt), 1, INTS},
        {typeid(RTTIPropertyUnsigned), 1, UNSIGNED},    {typeid(RTTIPropertyUnsignedShort), 1, INTS},
        {typeid(RTTIPropertyChar), 1, INTS},            {typeid(RTTIPropertyUnsignedChar), 1, INTS},
        {typeid(RTTIPropertyBool), 1, INTS},            {typeid(RTTIPropertyVector), 4, FLOATS},
        {typeid(RTTIPropertyVector3), 3, FLOATS},       {typeid(RTTIPropertyQuaternion), 4, FLOATS},
        {typeid(RTTIPropertyBoundingBox), 8, FLOATS},   {typeid(RTTIPropertyMatrix), 16, FLOATS},
        // Four bytes and a multiplier, or float components.
        {typeid(RTTIPropertyColor), 5, FLOATS},
    };
    const auto* kind = std::find_if(std::begin(kinds), std::end(kinds),
                                    [&](const auto& k) { return typeid(property) == k.Kind; });
    if (kind == std::end(kinds))
        return true;
    const char* p = text;
    for (int read = 0;; ++read)
    {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p)
            return true;
        float f = 0.0f;
        int32_t i = 0;
        uint32_t u = 0;
        const bool ok = kind->Numbers == FLOATS     ? RTTIText::ReadFloat(p, f)
                        : kind->Numbers == UNSIGNED ? RTTIText::ReadUnsigned(p, u)
                                                    : RTTIText::ReadInt(p, i);
        if (read == kind->Count || !ok || (*p && !std::isspace(static_cast<unsigned char>(*p))))
            return false;
    }
}

// "file:line": where an element stands in its file.
std::string At(const std::string& path, const TiXmlNode* node)
{
    return path + ":" + std::to_string(node->Row());
}

// The engine's XML reader skips a <Properties> level of a class it does
// not know and a <Prop> its class level lacks, and reads a value in part:
// each is a mistake of the data, named with its file and line.
void CheckProperties(const TiXmlElement* element, const std::string& path)
{
    if (std::strcmp(element->Value(), "Properties") == 0)
    {
        const char* className = element->Attribute("ClassName");
        const RTTIPropertyManager* manager = className ? RTTI::FindManager(className) : nullptr;
        if (!manager)
            Error(At(path, element), std::string("no class named \"") + (className ? className : "") + "\"");
        for (const TiXmlElement* prop = manager ? element->FirstChildElement("Prop") : nullptr; prop;
             prop = prop->NextSiblingElement("Prop"))
        {
            const char* name = prop->Attribute("Name");
            const RTTIProperty* property = name ? manager->FindProperty(name) : nullptr;
            const char* value = prop->Attribute("Value");
            if (!property)
                Error(At(path, prop), std::string("class ") + manager->ClassName + " has no property \"" +
                                          (name ? name : "") + "\"");
            else if (value && property->StringBasedProperty() && !IsWholeValue(*property, value))
                Error(At(path, prop), std::string("property \"") + name + "\" of class " + manager->ClassName +
                                          ": \"" + value + "\" is not a value of its kind");
        }
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        CheckProperties(child, path);
}

// Reads and parses an XML file; nesting deeper than the engine parses is
// refused with the file, line and column where it goes too deep.
bool LoadXmlFile(TiXmlDocument& doc, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
    {
        Error(path, "cannot read the file");
        return false;
    }
    int row = 0, column = 0;
    if (RTTIXml::FindTooDeepElement(text.c_str(), row, column))
    {
        Error(path + ":" + std::to_string(row) + ":" + std::to_string(column),
              "elements nested more than " + std::to_string(RTTIXml::MaxElementDepth) + " deep");
        return false;
    }
    doc.Parse(text.c_str());
    if (doc.Error())
    {
        Error(path + ":" + std::to_string(doc.ErrorRow()) + ":" + std::to_string(doc.ErrorCol()), doc.ErrorDesc());
        return false;
    }
    if (doc.RootElement())
    {
        ResolveEnumNames(doc.RootElement(), path);
        CheckProperties(doc.RootElement(), path);
    }
    return true;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == Lower(tail);
}

// Little-endian byte buffer of an output file.
struct Bytes
{
    std::vector<char> Data;

    void U32(uint32_t v) { Raw(&v, 4); }
    void U8(uint8_t v) { Raw(&v, 1); }
    void F32(float v) { Raw(&v, 4); }
    void Raw(const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        Data.insert(Data.end(), c, c + n);
    }
    // The object's binary form through the engine's writer.
    uint32_t Object(RTTIPropertiesBase& object, uint32_t flags)
    {
        const uint32_t size = object.SolidSerialize(nullptr, flags);
        const size_t at = Data.size();
        Data.resize(at + size);
        if (size)
            object.SolidSerialize(Data.data() + at, flags);
        return size;
    }
    // u32 size, then the object's binary form.
    void SizedObject(RTTIPropertiesBase& object, uint32_t flags)
    {
        const size_t at = Data.size();
        U32(0);
        const uint32_t size = Object(object, flags);
        std::memcpy(Data.data() + at, &size, 4);
    }
};

bool WriteFile(const fs::path& path, const std::vector<char>& data)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out)
    {
        Error(path.string(), "cannot write");
        return false;
    }
    return true;
}

bool ParseGUID(const char* text, SimpleGUID& out)
{
    return text && out.FromString(text);
}

// A GUID that stays the same from one compile to the next: FNV-1a of the text.
SimpleGUID StableGUID(const std::string& text)
{
    SimpleGUID g;
    uint64_t h[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    for (int k = 0; k < 2; ++k)
        for (char c : text + (k ? "#" : ""))
            h[k] = (h[k] ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    std::memcpy(g.Bytes, h, 16);
    return g;
}

uint32_t ParseUnsigned(const char* text, uint32_t fallback)
{
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0)) : fallback;
}

// ---------------------------------------------------------------------------
// Templates

struct CompiledTemplate
{
    std::string Path;  // relative to the templates folder, without extension, '/' separated
    std::unique_ptr<EntityTemplate> Template;
};

std::vector<CompiledTemplate> gTemplates;

EntityTemplate* FindTemplate(const std::string& path)
{
    for (CompiledTemplate& t : gTemplates)
        if (Lower(t.Path) == Lower(path))
            return t.Template.get();
    return nullptr;
}

// Lists of owned objects of any registered class (kind 9) have no XML form
// in the engine. The data set writes them as <Entry Class="..."> elements
// holding the object's own <Properties>; the compiler fills them, in templates
// and in a scene's entities alike, after the engine's XML read, also
// inside the records of object lists (kind 7).
void ReadPolyObjectLists(RTTIPropertiesBase& object, TiXmlElement* element, const std::string& where, int depth = 0)
{
    if (depth > 32)
        return Error(where, "object lists nested too deeply");
    for (TiXmlElement* level = element->FirstChildElement("Properties"); level;
         level = level->NextSiblingElement("Properties"))
    {
        const char* levelName = level->Attribute("ClassName");
        for (const RTTIPropertyManager* m = object.GetPropertyManager(); m && levelName; m = m->GetParent())
        {
            if (strcasecmp(m->ClassName, levelName) != 0)
                continue;
            for (TiXmlElement* prop = level->FirstChildElement("Prop"); prop; prop = prop->NextSiblingElement("Prop"))
            {
                const char* propName = prop->Attribute("Name");
                const RTTIProperty* property = nullptr;
                for (const RTTIProperty* p : m->Properties)
                    if (propName && p->GetName() && std::strcmp(p->GetName(), propName) == 0)
                        property = p;
                const uint32_t kind = property ? property->GetType() : 0;
                if (kind != PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECT_POINTERS &&
                    kind != PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS)
                    continue;
                // Both kinds hold a DynArray of pointers to objects whose
                // first base is RTTIPropertiesBase.
                auto& array = *static_cast<DynArray<RTTIPropertiesBase*>*>(property->GetAddress(&object));
                if (kind == PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECT_POINTERS)
                {
                    int index = 0;
                    for (TiXmlElement* entry = prop->FirstChildElement("Entry"); entry && index < array.Size();
                         entry = entry->NextSiblingElement("Entry"), ++index)
                        if (array[index])
                            ReadPolyObjectLists(*array[index], entry, where, depth + 1);
                    continue;
                }
                for (TiXmlElement* entry = prop->FirstChildElement("Entry"); entry;
                     entry = entry->NextSiblingElement("Entry"))
                {
                    const char* className = entry->Attribute("Class");
                    RTTIPropertiesBase* created = className ? ClassFactory::CreateObject(className) : nullptr;
                    if (!created)
                    {
                        Error(where, std::string("cannot create an object of class ") +
                                         (className ? className : "(none)") + " for " + propName);
                        continue;
                    }
                    created->ReadXML(entry, 0);
                    ReadPolyObjectLists(*created, entry, where, depth + 1);
                    array.Add(created);
                }
            }
        }
    }
}

void CompileTemplate(const fs::path& source, const fs::path& root, const fs::path& output)
{
    std::string relative = fs::relative(source, root).generic_string();
    relative = relative.substr(0, relative.size() - std::strlen(".template.xml"));
    TiXmlDocument doc;
    if (!LoadXmlFile(doc, source.string()))
        return;
    TiXmlElement* element = doc.RootElement();
    if (!element || std::strcmp(element->Value(), "Template") != 0)
        return Error(source.string(), "the root element must be <Template>");
    SimpleGUID guid;
    if (!ParseGUID(element->Attribute("GUID"), guid) || guid.IsZero())
        return Error(source.string(), "<Template> needs a GUID");
    const uint32_t type = ParseUnsigned(element->Attribute("Type"), ENTITY_NULL);
    const char* className = element->Attribute("Class");
    if (!className)
        className = TemplateRegister::GetInstance().GetClassName(type);
    RTTIPropertiesBase* object = className ? ClassFactory::CreateObject(className) : nullptr;
    auto* entityTemplate = dynamic_cast<EntityTemplate*>(object);
    if (!entityTemplate)
    {
        delete object;
        return Error(source.string(), std::string("no template class for type ") + std::to_string(type));
    }
    CompiledTemplate compiled{relative, std::unique_ptr<EntityTemplate>(entityTemplate)};
    entityTemplate->SetName(("Templates/" + relative).c_str());
    entityTemplate->GUID = guid;
    entityTemplate->Type = type;
    entityTemplate->ReadXML(element, 0);
    ReadPolyObjectLists(*entityTemplate, element, source.string());
    if (const char* mesh = element->Attribute("Mesh"))
    {
        auto* meshTemplate = dynamic_cast<MeshTemplate*>(entityTemplate);
        if (!meshTemplate)
            return Error(source.string(), "Mesh needs a MeshTemplate");
        MeshConversionSettings settings;
        if (const char* options = element->Attribute("ShaderOptions"))
            settings.ShaderOptions = options;
        if (const char* texture = element->Attribute("Texture"))
            settings.Texture = texture;
        if (const char* scroll = element->Attribute("Scroll"))
            std::sscanf(scroll, "%f %f", &settings.ScrollU, &settings.ScrollV);
        // "Name r g b a; Name r g b a": further presets tinting the first.
        if (const char* presets = element->Attribute("Presets"))
        {
            std::string list = presets;
            size_t start = 0;
            while (start < list.size())
            {
                const size_t end = std::min(list.find(';', start), list.size());
                const std::string entry = list.substr(start, end - start);
                start = end + 1;
                char name[64] = {};
                TintedShaderPreset preset;
                if (std::sscanf(entry.c_str(), " %63s %f %f %f %f", name, &preset.Tint[0], &preset.Tint[1],
                                &preset.Tint[2], &preset.Tint[3]) != 5)
                    return Error(source.string(), "Presets wants \"Name r g b a\" entries: " + entry);
                preset.Name = name;
                settings.ExtraPresets.push_back(preset);
            }
        }
        settings.AnimationDirectory = (output / "animations").string();
        fs::create_directories(settings.AnimationDirectory);
        std::string error;
        if (!ConvertMeshFile((source.parent_path() / mesh).string(), settings, *meshTemplate, error))
            return Error(source.string(), error);
    }

    // GUID, type, layout signature, property block, then the class's own
    // block, which the class writes itself through a file writer.
    Bytes head;
    head.Raw(guid.Bytes, 16);
    head.U32(type);
    head.U32(entityTemplate->GetSerializationMagicNumber());
    head.SizedObject(*entityTemplate, 0);
    const fs::path target = output / "templates" / (relative + ".BinaryTemplate");
    fs::create_directories(target.parent_path());
    FileWriter writer(target.string().c_str(), nullptr, nullptr, 0);
    if (!writer.IsOpen())
        return Error(target.string(), "cannot reopen");
    writer.Write(head.Data.data(), static_cast<uint32_t>(head.Data.size()));
    entityTemplate->WriteBinaryData(writer);
    gTemplates.push_back(std::move(compiled));
}

struct DirectoryNode
{
    std::string Name;
    std::map<std::string, DirectoryNode> Children;                 // by lower-case name
    std::vector<std::pair<std::string, SimpleGUID>> Stubs;         // file name, GUID
};

void WriteNode(Bytes& out, DirectoryNode& node)
{
    if (node.Name.empty())
        out.U32(0);
    else
    {
        out.U32(static_cast<uint32_t>(node.Name.size() + 1));
        out.Raw(node.Name.c_str(), node.Name.size() + 1);
    }
    std::sort(node.Stubs.begin(), node.Stubs.end(),
              [](const auto& a, const auto& b) { return strcasecmp(a.first.c_str(), b.first.c_str()) < 0; });
    out.U32(static_cast<uint32_t>(node.Stubs.size()));
    for (const auto& stub : node.Stubs)
        out.Raw(stub.second.Bytes, 16);
    out.U32(static_cast<uint32_t>(node.Children.size()));
    for (auto& child : node.Children)
        WriteNode(out, child.second);
}

// "Templates/TemplateInfo.Bin": the stubs in GUID order, then the tree.
void WriteCatalogue(const fs::path& output)
{
    std::vector<const CompiledTemplate*> byGUID;
    for (const CompiledTemplate& t : gTemplates)
        byGUID.push_back(&t);
    std::sort(byGUID.begin(), byGUID.end(), [](const CompiledTemplate* a, const CompiledTemplate* b) {
        return a->Template->GUID.Compare(b->Template->GUID) < 0;
    });
    Bytes out;
    out.U32(static_cast<uint32_t>(byGUID.size()));
    DirectoryNode root;
    root.Name = "Templates";
    const RTTIPropertyManager* stubManager = EntityTemplateStub::GetPropertyManager();
    for (size_t i = 0; i < byGUID.size(); ++i)
    {
        const CompiledTemplate& t = *byGUID[i];
        if (i && t.Template->GUID == byGUID[i - 1]->Template->GUID)
            Error(t.Path, "duplicated template GUID");
        const size_t slash = t.Path.rfind('/');
        const std::string fileName = slash == std::string::npos ? t.Path : t.Path.substr(slash + 1);
        EntityTemplateStub stub;
        RTTIOwnedText::Assign(stub.FileName, fileName.c_str());
        stub.GUID = t.Template->GUID;
        stub.Type = t.Template->Type;
        const uint32_t size = stubManager->WriteBinary(nullptr, &stub, 0);
        out.U32(size);
        const size_t at = out.Data.size();
        out.Data.resize(at + size);
        stubManager->WriteBinary(out.Data.data() + at, &stub, 0);

        DirectoryNode* node = &root;
        std::string rest = t.Path;
        for (size_t cut; (cut = rest.find('/')) != std::string::npos; rest = rest.substr(cut + 1))
        {
            const std::string part = rest.substr(0, cut);
            DirectoryNode& child = node->Children[Lower(part)];
            child.Name = part;
            node = &child;
        }
        node->Stubs.emplace_back(fileName, t.Template->GUID);
    }
    WriteNode(out, root);
    WriteFile(output / "templates" / "TemplateInfo.Bin", out.Data);
}

// ---------------------------------------------------------------------------
// Scenes

bool ReadTileMap(const TiXmlElement* element, Bytes& out, const std::string& where)
{
    const uint32_t width = ParseUnsigned(element->Attribute("Width"), 0);
    const uint32_t height = ParseUnsigned(element->Attribute("Height"), 0);
    float origin[4] = {0, 0, 0, 1};
    if (const char* text = element->Attribute("Origin"))
        std::sscanf(text, "%f %f %f %f", &origin[0], &origin[1], &origin[2], &origin[3]);
    double tileSize = 0;
    element->Attribute("TileSize", &tileSize);
    std::string tiles;
    for (const char* p = element->GetText() ? element->GetText() : ""; *p; ++p)
        if (*p == '.' || *p == '#')
            tiles += *p == '.' ? '\1' : '\0';
    if (width == 0 || height == 0 || width > TileMap::MaxTilesPerAxis || height > TileMap::MaxTilesPerAxis ||
        tiles.size() != static_cast<size_t>(width) * height || !(tileSize > 0))
    {
        Error(where, "<TileMap> needs Width x Height tiles ('.' or '#') and a positive TileSize");
        return false;
    }
    out.U32(TileMap::TileMapFileMagic);
    out.U32(TileMap::TileMapFileVersion);
    out.U32(width);
    out.U32(height);
    for (float f : origin)
        out.F32(f);
    out.F32(static_cast<float>(tileSize));
    out.Raw(tiles.data(), tiles.size());
    return true;
}

ResourceArray* ArrayByName(ResourceList& list, const char* name)
{
    struct
    {
        const char* Name;
        ResourceArray ResourceList::*Array;
    } const arrays[] = {{"Textures", &ResourceList::Textures},   {"Shaders", &ResourceList::Shaders},
                        {"Templates", &ResourceList::Templates}, {"Fonts", &ResourceList::Fonts},
                        {"Sounds", &ResourceList::Sounds},       {"StreamableSounds", &ResourceList::StreamableSounds},
                        {"Animations", &ResourceList::Animations}, {"Voices", &ResourceList::Voices},
                        {"Videos", &ResourceList::Videos}};
    for (const auto& a : arrays)
        if (name && strcasecmp(name, a.Name) == 0)
            return &(list.*a.Array);
    return nullptr;
}

void AddEntry(ResourceArray& array, const char* name, uint32_t parameter, uint32_t flags)
{
    for (const ResourceEntry& e : array.Resources)
        if (e.Name == name)
            return;
    ResourceEntry entry;
    entry.Name = NameString(name);
    entry.Parameter = parameter;
    entry.Flags = flags;
    array.Resources.Add(entry);
}

// Sets an object's properties from the element's attributes and <Prop> children.
void ReadPropertiesFromText(RTTIPropertiesBase& object, const TiXmlElement* element, const std::string& where)
{
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        if (std::strcmp(a->Name(), "Class") != 0 && !object.SetPropertyFromString(a->Name(), a->Value()))
            Error(where, std::string("<") + element->Value() + "> has no property " + a->Name());
    for (const TiXmlElement* p = element->FirstChildElement("Prop"); p; p = p->NextSiblingElement("Prop"))
    {
        const char* name = p->Attribute("Name");
        if (!name || !object.SetPropertyFromString(name, p->Attribute("Value") ? p->Attribute("Value") : ""))
            Error(where, std::string("<") + element->Value() + "> has no property " + (name ? name : "(none)"));
    }
}

// The scene's sequence block: u32 size and the sequence system's data (size
// 0 without sequences, which leaves the running ones alone).
void WriteSequences(const TiXmlElement* element, Bytes& out, const std::string& where)
{
    if (!element)
    {
        out.U32(0);
        return;
    }
    SequenceSystem sequences;
    for (const TiXmlElement* s = element->FirstChildElement("Sequence"); s; s = s->NextSiblingElement("Sequence"))
    {
        auto* sequence = new Sequence();
        ReadPropertiesFromText(*sequence, s, where);
        for (const TiXmlElement* t = s->FirstChildElement("Track"); t; t = t->NextSiblingElement("Track"))
        {
            auto* track = new SequenceTrack();
            ReadPropertiesFromText(*track, t, where);
            sequence->Tracks.Add(track);
            for (const TiXmlElement* a = t->FirstChildElement("Action"); a; a = a->NextSiblingElement("Action"))
            {
                const char* className = a->Attribute("Class");
                RTTIPropertiesBase* object = className ? ClassFactory::CreateObject(className) : nullptr;
                auto* action = dynamic_cast<SequenceAction*>(object);
                if (!action)
                {
                    delete object;
                    Error(where, std::string("no sequence action class ") + (className ? className : "(none)"));
                    continue;
                }
                ReadPropertiesFromText(*action, a, where);
                track->Actions.Add(action);
            }
        }
        if (sequence->Name.IsEmpty() || !sequences.AddSequence(sequence))
        {
            Error(where, std::string("a sequence needs a name of its own: ") + sequence->Name.GetTextSafe());
            delete sequence;
        }
    }
    // The engine finds sequences by a binary search over their names.
    std::stable_sort(sequences.Sequences.begin(), sequences.Sequences.end(), [](const Sequence* a, const Sequence* b) {
        return RTTICompareNoCase(a->Name.GetTextSafe(), b->Name.GetTextSafe()) < 0;
    });
    out.SizedObject(sequences, 0);
}

void CompileScene(const fs::path& source, const fs::path& output)
{
    const std::string where = source.string();
    std::string name = source.filename().string();
    name = name.substr(0, name.size() - std::strlen(".scene.xml"));
    TiXmlDocument doc;
    if (!LoadXmlFile(doc, where))
        return;
    TiXmlElement* scene = doc.RootElement();
    if (!scene || std::strcmp(scene->Value(), "Scene") != 0)
        return Error(where, "the root element must be <Scene>");

    gEntityManager.NewScene();
    if (TiXmlElement* layers = scene->FirstChildElement("Layers"))
        gEntityManager.GetLayerSystem()->ReadXML(layers, 0);
    SceneEntity* root = gEntityManager.GetSceneRoot();
    if (TiXmlElement* rootElement = scene->FirstChildElement("Root"))
        root->ReadXML(rootElement, 0);

    // Entities: created first, references resolved once all exist.
    struct Record
    {
        Entity* Ent;
        EntityTemplate* Template;
        uint32_t Mask;
    };
    std::vector<Record> records;
    ResourceList preload;
    const bool opened = EngineRTTIExtensions::BeginGUIDDeserialization();
    int index = 0;
    for (TiXmlElement* e = scene->FirstChildElement("Entity"); e; e = e->NextSiblingElement("Entity"), ++index)
    {
        const char* path = e->Attribute("Template");
        EntityTemplate* entityTemplate = path ? FindTemplate(path) : nullptr;
        if (!entityTemplate)
        {
            Error(where, std::string("unknown template ") + (path ? path : "(none)"));
            continue;
        }
        // Compounds are stored without their children, which the engine
        // creates from the template when it loads the scene.
        Entity* entity = gEntityManager.CreateEntity(entityTemplate, nullptr, Matrix::ONE,
                                                     ENTITYCREATION_DONOTCREATERENDERINGCONTEXT |
                                                         ENTITYCREATION_NOGUIDGENERATION | 0x80);
        if (!entity)
        {
            Error(where, "entity not created");
            continue;
        }
        entity->ReadXML(e, 0);
        ReadPolyObjectLists(*entity, e, where);
        if (entity->GetGUID().IsZero())
            entity->SetGUID(StableGUID(name + "#" + std::to_string(index)));
        records.push_back({entity, entityTemplate, ParseUnsigned(e->Attribute("Variations"), 0xFFFFFFFFu)});
        AddEntry(preload.Templates, ("templates/" + std::string(entityTemplate->GetName() + 10)).c_str(), 0, 0);
    }
    if (opened)
        EngineRTTIExtensions::EndGUIDDeserialization();

    for (TiXmlElement* s = scene->FirstChildElement("Set"); s; s = s->NextSiblingElement("Set"))
    {
        EntitySet* set = gEntityManager.CreateEntitySet();
        set->ReadXML(s, 0);
    }
    for (TiXmlElement* p = scene->FirstChildElement("Preload"); p; p = p->NextSiblingElement("Preload"))
    {
        ResourceArray* array = ArrayByName(preload, p->Attribute("Array"));
        if (!array || !p->Attribute("Name"))
            Error(where, "<Preload> needs a known Array and a Name");
        else
            AddEntry(*array, p->Attribute("Name"), ParseUnsigned(p->Attribute("Parameter"), 0),
                     ParseUnsigned(p->Attribute("Flags"), 0));
    }

    // The two u32 fields the reader skips hold the lengths of the blocks after them.
    Bytes out;
    Bytes layers;
    layers.Object(*gEntityManager.GetLayerSystem(), 0);
    out.U32(static_cast<uint32_t>(layers.Data.size()));
    out.Raw(layers.Data.data(), layers.Data.size());
    Bytes rootBlock;
    rootBlock.Object(*root, SERIALIZATIONFLAG_CLASSLEVELONLY);
    out.U32(static_cast<uint32_t>(rootBlock.Data.size()));
    out.Raw(rootBlock.Data.data(), rootBlock.Data.size());
    out.U32(static_cast<uint32_t>(records.size()));
    for (const Record& r : records)
    {
        out.Raw(r.Template->GUID.Bytes, 16);
        out.U32(r.Mask);
        out.SizedObject(*r.Ent, 0);
    }
    out.U32(static_cast<uint32_t>(gEntityManager.GetEntitySetCount()));
    for (int i = 0; i < gEntityManager.GetEntitySetCount(); ++i)
        out.SizedObject(*gEntityManager.GetEntitySet(i), 0);
    if (TiXmlElement* tiles = scene->FirstChildElement("TileMap"))
    {
        out.U8(1);
        ReadTileMap(tiles, out, where);
    }
    else
        out.U8(0);
    WriteSequences(scene->FirstChildElement("Sequences"), out, where);
    WriteFile(output / "scenes" / (name + ".BinaryScene"), out.Data);

    Bytes list;
    list.SizedObject(preload, 0);
    WriteFile(output / "scenes" / (name + ".ResList"), list.Data);
}

// ---------------------------------------------------------------------------
// Other objects and plain files

void CompileObject(const fs::path& source, const fs::path& target)
{
    TiXmlDocument doc;
    if (!LoadXmlFile(doc, source.string()))
        return;
    TiXmlElement* element = doc.RootElement();
    const char* className = element ? element->Attribute("Class") : nullptr;
    std::unique_ptr<RTTIPropertiesBase> object(className ? ClassFactory::CreateObject(className) : nullptr);
    if (!object)
        return Error(source.string(), std::string("cannot create an object of class ") +
                                          (className ? className : "(none)"));
    object->ReadXML(element, 0);
    ReadPolyObjectLists(*object, element, source.string());
    Bytes out;
    out.SizedObject(*object, ParseUnsigned(element->Attribute("SolidFlags"), 0));
    WriteFile(target, out.Data);
}

// The font list: each face with its outline width and sizes becomes one
// definition of the UI font table (face lower-cased, sizes ascending).
void CompileFontList(const fs::path& source, const fs::path& target)
{
    std::ifstream in(source);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root.isObject() || !root["Faces"].isArray())
        return Error(source.string(), "not a font list " + errors);
    UIFontTable table;
    for (const Json::Value& face : root["Faces"])
    {
        std::string name = face["Font"].asString();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; });
        std::vector<int> sizes;
        for (const Json::Value& size : face["Supported sizes"])
            if (size.isInt() && size.asInt() > 0 && size.asInt() <= 255)
                sizes.push_back(size.asInt());
        std::sort(sizes.begin(), sizes.end());
        sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
        table.FontDefinitions.Add(UIFontDefinition());
        UIFontDefinition& definition = table.FontDefinitions.Last();
        definition.Font = NameString(name.c_str());
        definition.OutlineWidth = face["Outline width"].asUInt();
        for (int size : sizes)
            definition.SupportedSizes.Add(static_cast<uint8_t>(size));
    }
    Bytes out;
    out.SizedObject(table, 0);
    WriteFile(target, out.Data);
}

// The string table's "Dialogues/" rows become "Dialogues.bin" beside it: the
// ids' "/" parts are the groups, in order of first appearance, and the game's
// own derivation and writer make the file.
void CompileDialogues(const fs::path& source, const fs::path& targetDirectory)
{
    std::ifstream in(source);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root.isObject() || !root["Strings"].isArray())
        return Error(source.string(), "not a string table " + errors);
    GameStringGroup tree;
    for (const Json::Value& row : root["Strings"])
    {
        const std::string id = row["Id"].asString();
        if (id.rfind("Dialogues/", 0) != 0)
            continue;
        GameStringGroup* group = &tree;
        size_t start = 0;
        for (size_t slash = id.find('/'); slash != std::string::npos; slash = id.find('/', start))
        {
            const NameString part(id.substr(start, slash - start).c_str());
            GameStringGroup* next = nullptr;
            for (GameStringGroup* child : group->Groups)
                if (child->Id == part)
                    next = child;
            if (!next)
            {
                next = new GameStringGroup();
                next->Id = part;
                group->Groups.Add(next);
            }
            group = next;
            start = slash + 1;
        }
        GameString* string = new GameString();
        string->Id = NameString(id.substr(start).c_str());
        group->Strings.Add(string);
    }
    OstrakDialogueSystem dialogues;
    dialogues.CollectDialoguesFrom(tree);
    fs::create_directories(targetDirectory);
    if (!FileSystem::MountDirectory("DialoguesOutput", targetDirectory.string().c_str()))
        return Error(targetDirectory.string(), "cannot be written");
    FileWriter writer(OstrakDialogueSystem::GetFileName(), nullptr, "DialoguesOutput", 0);
    if (!dialogues.SaveToWriter(writer))
        Error(source.string(), "Dialogues.bin not written");
}

// A script is copied as it is; its syntax is checked by the interpreter's
// own compiler (the script is not run), so that a mistake is an error of the
// data build with its file and line ("path:12: '=' expected near 'end'")
// rather than one line of a run's log.
void CheckScriptSyntax(const fs::path& source)
{
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lua_State* L = luaL_newstate();
    if (!L)
        return Error(source.string(), "no Lua state for the syntax check");
    // The interpreter cuts long chunk names in its messages: the chunk is
    // named briefly and the message's "chunk:line: " put back on the path.
    if (luaL_loadbuffer(L, text.data(), text.size(), "=script") != 0)
    {
        const char* message = lua_tostring(L, -1);
        std::string what = message ? message : "syntax error";
        std::string where = source.string();
        const size_t line = what.rfind("script:", 0) == 0 ? 7 : std::string::npos;
        const size_t colon = line != std::string::npos ? what.find(": ", line) : std::string::npos;
        if (colon != std::string::npos)
        {
            where += ":" + what.substr(line, colon - line);
            what = what.substr(colon + 2);
        }
        Error(where, what);
    }
    lua_close(L);
}

// The objects a file makes (behaviour-tree nodes, scene entities) draw their
// GUIDs and random ids from generators seeded by the file's place in the
// data, so that the same sources compile to the same bytes wherever and
// however often they are compiled: a played game reads those values into
// what it saves and hashes.
void SeedGeneratorsFor(const fs::path& relative)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : relative.generic_string())
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    ReseedSimpleGUIDGenerator(hash);
    std::srand(static_cast<unsigned>(hash ^ (hash >> 32)));
}

// The game loads its item table before the configurations and scenes that
// name items, whose load hooks look each name up in it: the compiler reads
// the data set's table first, so that those hooks find the items here too
// (and report only names the table lacks).
void ReadItemTable(const fs::path& source)
{
    const fs::path table = source / "common" / (std::string(gOstrakItemConfig.GetConfigName()) + ".bin.xml");
    if (!fs::is_regular_file(table))
        return;
    TiXmlDocument doc;
    if (!LoadXmlFile(doc, table.string()))
        return;
    TiXmlElement* element = doc.RootElement();
    gOstrakItemConfig.ReadXML(element, 0);
    ReadPolyObjectLists(gOstrakItemConfig, element, table.string());
}

int Compile(const fs::path& source, const fs::path& output)
{
    ReadItemTable(source);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(source))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    // Templates first: scenes refer to them.
    for (const fs::path& file : files)
    {
        const fs::path relative = fs::relative(file, source);
        if (Lower(relative.begin()->string()) == "templates" && EndsWith(file.string(), ".template.xml"))
        {
            SeedGeneratorsFor(relative);
            CompileTemplate(file, source / *relative.begin(), output);
        }
    }
    WriteCatalogue(output);
    for (const fs::path& file : files)
    {
        const fs::path relative = fs::relative(file, source);
        const std::string name = file.string();
        SeedGeneratorsFor(relative);
        // Files beside the mount folders (notes) are not data.
        if (EndsWith(name, ".template.xml") || relative.parent_path().empty())
            continue;
        if (Lower(relative.generic_string()) == "common/fonts/fonts.json")
            CompileFontList(file, output / "common" / "Fonts.Config");
        else if (EndsWith(name, ".scene.xml"))
            CompileScene(file, output);
        else if (EndsWith(name, ".xml"))
        {
            fs::path target = output / relative;
            target.replace_extension();
            CompileObject(file, target);
        }
        else
        {
            fs::create_directories((output / relative).parent_path());
            fs::copy_file(file, output / relative, fs::copy_options::overwrite_existing);
            if (Lower(relative.generic_string()) == "common/strings.json")
                CompileDialogues(file, output / "common");
            else if (EndsWith(name, ".lua"))
                CheckScriptSyntax(file);
        }
    }
    return gErrors ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
        return 2;
    }
    const fs::path source = fs::absolute(argv[1]), output = fs::absolute(argv[2]);
    if (!fs::is_directory(source))
    {
        std::fprintf(stderr, "%s: not a directory\n", argv[1]);
        return 2;
    }
    gEntityManager.Init(BoundingBox4(Vector(-1000, -25, -1000, 1), Vector(1000, 200, 1000, 1)), 50.0f);
    SeedSimpleGUIDGenerators(0x5A3E);
    const int result = Compile(source, output);
    gEntityManager.Clear();
    for (CompiledTemplate& t : gTemplates)
        t.Template->ReferenceCount = 0;
    gTemplates.clear();
    // What the engine's own readers report while they read the data (an
    // item name the item table lacks, ...) is an error of the data too.
    const uint32_t consoleErrors = GetGameConsoleErrorCount();
    std::printf("%s: %d error(s)\n", output.string().c_str(), gErrors + static_cast<int>(consoleErrors));
    return result != 0 || consoleErrors != 0 ? 1 : 0;
}
