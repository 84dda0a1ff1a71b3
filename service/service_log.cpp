// Log lines in the two forms.
#include "service/service_log.h"

#include <cstdio>

namespace kelvix::service {

const char* LevelName(LogLevel level)
{
    switch (level) {
    case LEVEL_WARN: return "warn";
    case LEVEL_ERROR: return "error";
    // Any value other than warn and error, LEVEL_INFO included, is "info".
    default: return "info";
    }
}

std::string LogTime(std::time_t when)
{
    std::tm fields{};
    // gmtime_r gives UTC, matching the 'Z' in the stamp.
    gmtime_r(&when, &fields);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return stamp;
}

std::string JsonLogText(std::string_view text, std::size_t max)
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

std::string LogLine(LogFormat format, LogLevel level, std::string_view textPrefix, std::string_view message,
                    std::time_t when)
{
    constexpr std::size_t MAX_MESSAGE = 4096;
    if (format == LOG_TEXT)
        return std::string(textPrefix) + std::string(message.substr(0, MAX_MESSAGE)) + "\n";
    return "{\"time\":\"" + LogTime(when) + "\",\"level\":\"" + LevelName(level) +
        "\",\"message\":" + JsonLogText(message, MAX_MESSAGE) + "}\n";
}

}  // namespace kelvix::service
