// The XML reader over arbitrary text, for a class with every kind and for an
// inline class. Whatever loads must write a document that loads again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tinyxml.h>

#include "Core/RTTIXml.h"
#include "ReflectionFuzzClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    FuzzObject object;
    if (RTTIXml::LoadObjectFromText(&object, text.c_str(), "fuzz"))
    {
        TiXmlDocument document;
        TiXmlElement* root = new TiXmlElement("FuzzObject");
        object.GetPropertyManager()->WritePropertiesToXML(&object, root, 0);
        document.LinkEndChild(root);
        TiXmlPrinter printer;
        document.Accept(&printer);
        FuzzObject again;
        if (!RTTIXml::LoadObjectFromText(&again, printer.CStr(), "written"))
            __builtin_trap();
    }

    FuzzInline point;
    RTTIXml::LoadObjectFromText(&point, text.c_str(), "fuzz");
    return 0;
}
