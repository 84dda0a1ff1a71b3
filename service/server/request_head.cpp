// Request head checks: sizes in bytes received, every byte accounted for,
// field names and values, Host, bodies and methods.
#include "service/server/request_head.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelvix::service {
namespace {

std::uintptr_t Address(const char* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// The library cuts the head's strings out where they stand: the separators it
// consumed (the spaces of the request line, each colon, the line ends) are
// overwritten with NULs and the optional white space before a value is left
// as it was. So the strings, their NULs, that white space and one or two
// bytes per line end (CR LF or a lone LF) must fill exactly the bytes
// received. Anything more is bytes the strings do not show: a NUL received
// inside a value or the target ends the string early and hides the rest, and
// an empty field name ends the head early. A string outside the buffer (the
// library copies a folded line elsewhere) fails too.
bool EveryByteAccountedFor(const RequestHead& h)
{
    const std::uintptr_t begin = Address(h.method), end = begin + h.bytes;
    auto inside = [&](const char* p) { return Address(p) >= begin && Address(p) <= end; };
    auto lineEnd = [](std::uintptr_t gap) { return gap == 1 || gap == 2; };
    if (h.bytes == 0 || !inside(h.target) || !inside(h.version))
        return false;
    if (Address(h.target) != begin + std::strlen(h.method) + 1 ||
        Address(h.version) != Address(h.target) + h.targetText.size() + 1)
        return false;
    std::uintptr_t at = Address(h.version) + std::strlen(h.version);
    for (const HeadField& f : h.fields) {
        if (!inside(f.name) || !inside(f.value) || Address(f.name) < at || !lineEnd(Address(f.name) - at))
            return false;
        const char* colon = f.name + std::strlen(f.name);
        if (Address(f.value) <= Address(colon) || Address(f.value) > end)
            return false;
        for (const char* p = colon + 1; p != f.value; ++p) {
            if (*p != ' ' && *p != '\t')
                return false;
        }
        at = Address(f.value) + std::strlen(f.value);
    }
    // The last line's end and the empty line that closes the head.
    return at <= end && end - at >= 2 && end - at <= 4;
}

bool IsTokenChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(std::string_view text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (c == 0 || !IsTokenChar(c))
            return false;
    }
    return true;
}

// Visible ASCII, spaces, tabs and bytes above 127; no other control byte.
bool IsFieldValue(std::string_view text)
{
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return false;
    }
    return true;
}

// Visible ASCII and bytes above 127: no space, no control byte.
bool IsTargetText(std::string_view text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// HTTP/1.1 and any later 1.x need a Host field; HTTP/1.0 does not.
bool NeedsHost(std::string_view version)
{
    return version != "HTTP/1.0";
}

HeadVerdict Refuse(int status, const char* why)
{
    return {status, why, false};
}

}  // namespace

HeadVerdict CheckQueryShape(std::string_view target, const QueryLimits& limits)
{
    std::size_t question = target.find('?');
    if (question == std::string_view::npos)
        return {};
    std::string_view query = target.substr(question + 1);
    std::size_t keys = 0;
    while (!query.empty()) {
        std::size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        std::size_t equals = pair.find('=');
        std::size_t keyBytes = std::min(equals, pair.size());
        if (++keys > limits.maxKeys)
            return Refuse(414, "Too many query keys.\n");
        if (keyBytes > limits.maxKeyBytes)
            return Refuse(414, "Query key too long.\n");
        if (equals != std::string_view::npos && pair.size() - equals - 1 > limits.maxValueBytes)
            return Refuse(414, "Query value too long.\n");
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
    return {};
}

HeadVerdict CheckRequestHead(const RequestHead& h, const HeadLimits& limits)
{
    std::size_t lineBytes = std::strlen(h.method) + h.targetText.size() + std::strlen(h.version) + 4;
    if (lineBytes > limits.maxBytes)
        return Refuse(414, "Request target too long.\n");
    if (h.fields.size() > limits.maxFields || h.bytes > limits.maxBytes)
        return Refuse(431, "Request header too large.\n");
    if (!EveryByteAccountedFor(h) || !IsTargetText(h.targetText))
        return Refuse(400, "Malformed request.\n");
    int hosts = 0;
    bool body = false, expect = false;
    for (const HeadField& f : h.fields) {
        if (!IsToken(f.name) || !IsFieldValue(f.value))
            return Refuse(400, "Malformed request header.\n");
        if (strcasecmp(f.name, "Content-Length") == 0) {
            if (!IsDigits(f.value))
                return Refuse(400, "Malformed Content-Length.\n");
            body = body || std::string_view(f.value).find_first_not_of('0') != std::string_view::npos;
        }
        body = body || strcasecmp(f.name, "Transfer-Encoding") == 0;
        hosts += strcasecmp(f.name, "Host") == 0;
        expect = expect || strcasecmp(f.name, "Expect") == 0;
    }
    if (hosts > 1 || (hosts == 0 && NeedsHost(h.version)))
        return Refuse(400, "One Host field is required.\n");
    if (body)
        return Refuse(413, "Request bodies are not accepted.\n");
    if (std::strcmp(h.method, "GET") != 0 && std::strcmp(h.method, "HEAD") != 0)
        return Refuse(405, "Only GET and HEAD are served.\n");
    return {0, "", expect};
}

}  // namespace kelvix::service
