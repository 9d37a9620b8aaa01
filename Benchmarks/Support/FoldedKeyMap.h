// The standard-library reference of the engine's name lookups: a
// std::unordered_map keyed by folded text (lower case, '\\' as '/'). A key
// arrives as the engine gets it, a C string, and is folded into a buffer on
// the stack, so that a lookup costs no heap copy of the key.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

class FoldedKeyMap
{
public:
    void Add(const char* text, int value)
    {
        std::string& key = Keys.emplace_back(text);
        for (char& c : key)
            c = Fold(c);
        Map[std::string_view(key)] = value;
    }

    // The value of the folded text; null when it is absent or longer than
    // any key can be.
    int* Find(const char* text)
    {
        char folded[256];
        size_t length = 0;
        for (; text[length]; ++length)
        {
            if (length == sizeof(folded))
                return nullptr;
            folded[length] = Fold(text[length]);
        }
        const auto found = Map.find(std::string_view(folded, length));
        return found == Map.end() ? nullptr : &found->second;
    }

private:
    // ASCII folding, as the engine's names fold.
    static char Fold(char c)
    {
        if (c == '\\')
            return '/';
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }

    std::deque<std::string> Keys;  // a deque: keys stay where the map's views point
    std::unordered_map<std::string_view, int> Map;
};
