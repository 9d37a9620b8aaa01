/*
 * Validates the host's settings for the online services and stores them. The environment and a
 * settings file both lead into Set, the one place here that checks a value and writes a member.
 * ReadFile loads the bytes and hands them to ReadText, which splits them into lines. Reading only
 * changes this object; Apply then passes the members on, so it has to follow the reads. A refusal
 * stops the reader at once, but settings accepted before it stay in place.
 */
#include "iPhone/OnlineSettings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/InputStream.h"
#include "iPhone/BrenilAnalytics.h"
#include "iPhone/PushNotifications.h"

namespace
{
const size_t MAX_FILE_SIZE = 64 * 1024;
const size_t MAX_VALUE_LENGTH = 512;

// A host name or address, optionally with a port: nothing that a URL would
// read as user information, a path, a query or a second authority.
bool IsServer(const std::string& value)
{
    // The split is at the first colon, so a second one lands in the port and fails its digit
    // check; "::1" is refused for its empty host.
    const size_t colon = value.find(':');
    const std::string host = value.substr(0, colon);
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.')
        return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    if (colon == std::string::npos)
        return true;
    const std::string port = value.substr(colon + 1);
    if (port.empty() || port.size() > 5)
        return false;
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    // At most five digits arrive here, so the conversion cannot overflow; "99999" passes the
    // length check and is refused by the range.
    const long number = std::strtol(port.c_str(), nullptr, 10);
    return number >= 1 && number <= 65535;
}

// True for an empty string as well; the length rules are left to the table entries in Set.
bool IsHex(const std::string& value)
{
    for (char c : value)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Suffixes are hashed after the text they sign: printable ASCII only, so the
// value in a file and the bytes hashed are the same.
bool IsPrintable(const std::string& value)
{
    // Bytes from 0x80 up are refused whether char is signed (negative, below 0x21) or unsigned
    // (above 0x7e).
    for (char c : value)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

// Text of nothing but white space gives an empty string. The casts matter because isspace is
// undefined for negative values other than EOF.
std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}
}  // namespace

bool OnlineSettings::Set(const std::string& name, const std::string& value, std::string& error)
{
    struct Field
    {
        const char* Name;
        std::string OnlineSettings::*Member;
        bool (*Valid)(const std::string&);
        const char* Expected;
    };
    static const Field fields[] = {
        {"AnalyticsServer", &OnlineSettings::AnalyticsServer, IsServer, "a host name or address, with :port or not"},
        {"AnalyticsSuffix", &OnlineSettings::AnalyticsSuffix, IsPrintable, "printable characters without spaces"},
        {"PushServer", &OnlineSettings::PushServer, IsServer, "a host name or address, with :port or not"},
        {"PushKey", &OnlineSettings::PushKey, [](const std::string& v) { return v.size() == 16 && IsHex(v); },
         "16 hexadecimal digits"},
        {"PushRegisterSuffix", &OnlineSettings::PushRegisterSuffix, IsPrintable,
         "printable characters without spaces"},
        {"PushRemoveSuffix", &OnlineSettings::PushRemoveSuffix, IsPrintable, "printable characters without spaces"},
        {"PushToken", &OnlineSettings::PushToken, [](const std::string& v) { return v.size() % 2 == 0 && IsHex(v); },
         "hexadecimal digits, two a byte"},
    };
    for (const Field& field : fields)
    {
        if (name != field.Name)
            continue;
        // An empty value skips the validators, since IsServer and the 16-digit key check would
        // refuse it and the setting could not be cleared.
        if (!value.empty() && (value.size() > MAX_VALUE_LENGTH || !field.Valid(value)))
        {
            error = name + ": " + field.Expected + " expected";
            return false;
        }
        this->*field.Member = value;
        return true;
    }
    // The name can be a long stretch of a file's line, so only its first 64 characters go into the
    // message.
    error = "unknown setting " + name.substr(0, 64);
    return false;
}

bool OnlineSettings::ReadEnvironment(std::string& error)
{
    // Variable and setting names do not always match: OSTRAK_PUSH_SUFFIX fills PushRegisterSuffix.
    static const char* const variables[][2] = {
        {"OSTRAK_ANALYTICS_SERVER", "AnalyticsServer"}, {"OSTRAK_ANALYTICS_SUFFIX", "AnalyticsSuffix"},
        {"OSTRAK_PUSH_SERVER", "PushServer"},           {"OSTRAK_PUSH_KEY", "PushKey"},
        {"OSTRAK_PUSH_SUFFIX", "PushRegisterSuffix"},   {"OSTRAK_PUSH_REMOVE_SUFFIX", "PushRemoveSuffix"},
        {"OSTRAK_PUSH_TOKEN", "PushToken"},
    };
    for (const auto& variable : variables)
    {
        const char* value = std::getenv(variable[0]);
        if (value && !Set(variable[1], value, error))
        {
            // Wraps the message from Set, for example "OSTRAK_PUSH_KEY (PushKey: 16 hexadecimal
            // digits expected)".
            error = std::string(variable[0]) + " (" + error + ")";
            return false;
        }
    }
    return true;
}

bool OnlineSettings::ReadFile(const std::string& path, std::string& error)
{
    // A named pipe or a device in the file's place is refused, not waited on.
    FILE* file = OpenRegularFileForReading(path.c_str());
    if (!file)
    {
        error = "cannot open " + path + " (not a regular file)";
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t count = 0;
    // Reading goes on until the text exceeds the limit, not just reaches it, so that ReadText can
    // tell a file of exactly 64 KiB from a larger one without the whole file being loaded.
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() <= MAX_FILE_SIZE)
        text.append(buffer, count);
    std::fclose(file);
    return ReadText(text, path, error);
}

bool OnlineSettings::ReadText(const std::string& text, const std::string& path, std::string& error)
{
    if (text.size() > MAX_FILE_SIZE)
    {
        error = path + ": larger than 64 KiB";
        return false;
    }
    if (text.find('\0') != std::string::npos)
    {
        error = path + ": not a text file";
        return false;
    }
    size_t start = 0;
    // With "<=", text ending in a newline gets one last empty pass, which is skipped; a last line
    // without a newline sets start to size + 1 and ends the loop.
    for (int line = 1; start <= text.size(); ++line)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Trimming also drops the '\r' of CRLF line ends.
        const std::string content = Trim(text.substr(start, end - start));
        start = end + 1;
        if (content.empty() || content[0] == '#')
            continue;
        const size_t equals = content.find('=');
        std::string why = "\"Name = value\" expected";
        // Only the first '=' separates, so a suffix may itself contain '=' or '#'. The preset text
        // in why survives when there is no '='; otherwise a failing Set replaces it.
        if (equals == std::string::npos || !Set(Trim(content.substr(0, equals)), Trim(content.substr(equals + 1)), why))
        {
            error = path + ":" + std::to_string(line) + ": " + why;
            return false;
        }
    }
    return true;
}

// Empty settings are passed on as empty strings, and PushToken is not among the values handed
// over.
void OnlineSettings::Apply() const
{
    BrenilAnalytics::SetServer(AnalyticsServer.c_str(), AnalyticsSuffix.c_str());
    PushNotifications::SetServer(PushServer.c_str(), PushKey.c_str(), PushRegisterSuffix.c_str(),
                                 PushRemoveSuffix.c_str());
}
