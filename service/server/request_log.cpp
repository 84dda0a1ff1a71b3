// Request log lines: raw request bytes never reach the log as they are.
#include "service/server/request_log.h"

#include <cstdio>

namespace kelvix::service {
namespace {

// Printable ASCII only, cut short: the log never carries raw request bytes.
std::string LogText(std::string_view text, std::size_t max)
{
    std::string out;
    for (char c : text.substr(0, max))
        out += (c > 0x20 && c < 0x7F) ? c : '?';
    return out;
}

// A JSON string of at most max bytes: quote, backslash and every byte outside
// printable ASCII escaped, so a line is valid JSON whatever the request held.
std::string JsonText(std::string_view text, std::size_t max)
{
    std::string out = "\"";
    for (unsigned char c : text.substr(0, max)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
    }
    return out + "\"";
}

}  // namespace

std::string RequestLogLine(LogFormat format, const LoggedRequest& r)
{
    if (format == LOG_TEXT)
        return LogText(r.method, 16) + " " + LogText(r.path, 200) + " " + std::to_string(r.status) + " " +
            std::to_string(r.bodyBytes) + " " + std::to_string(r.micros) + "us\n";
    std::tm fields{};
    gmtime_r(&r.when, &fields);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return std::string("{\"time\":\"") + stamp + "\",\"method\":" + JsonText(r.method, 16) +
        ",\"path\":" + JsonText(r.path, 200) + ",\"status\":" + std::to_string(r.status) +
        ",\"bytes\":" + std::to_string(r.bodyBytes) + ",\"us\":" + std::to_string(r.micros) + "}\n";
}

}  // namespace kelvix::service
