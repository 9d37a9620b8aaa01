// ClassFactory: the classes that polymorphic data can create by their exact
// (case-sensitive) name. Filled before main, only read afterwards.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

class RTTIPropertiesBase;

class ClassFactory
{
public:
    // Receives the class id and returns a new object.
    typedef RTTIPropertiesBase* (*CreatorFunction)(int32_t classId);

    struct Entry
    {
        char* ClassName;      // owned, null for an empty name; shared by both lists
        char* BaseClassName;  // owned
        CreatorFunction Creator;
        int32_t Id;  // registration index
    };

    // Copies both names and returns the class id (its registration index). A
    // duplicate name is reported and still inserted, after the existing one.
    static int32_t RegisterClass(const char* className, const char* baseClassName, CreatorFunction creator);
    // A new object of the class with exactly this name, or null.
    static RTTIPropertiesBase* CreateObject(const char* className);
    // Index in ClassesByName, or -1.
    static int32_t FindClass(const char* className);
    // Index of the first registration with exactly this name, or -1.
    static int32_t GetClassId(const char* className);
    // Frees every entry and both lists (also done at exit).
    static void Shutdown();

    // Sorted byte-wise by ClassName.
    static const DynArray<Entry>& GetClassesByName();
    // In registration order; a class's id is its index here.
    static const DynArray<Entry>& GetClassesInOrder();
};
