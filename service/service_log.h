// The service's log lines on standard error: plain text, or with
// --log-format json one JSON object a line, each with its time and level.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace kelvix::service {

enum LogFormat { LOG_TEXT, LOG_JSON };
enum LogLevel { LEVEL_INFO, LEVEL_WARN, LEVEL_ERROR };

// "info", "warn" or "error".
const char* LevelName(LogLevel level);
// when as 2026-12-13T07:22:02Z.
std::string LogTime(std::time_t when);
// A JSON string of at most max bytes of text: quote, backslash and every
// byte outside printable ASCII escaped, so a line is valid JSON whatever the
// text held.
std::string JsonLogText(std::string_view text, std::size_t max);

// One line, LF ended: textPrefix and message as they are, or
// {"time":...,"level":...,"message":...} (without the prefix).
std::string LogLine(LogFormat format, LogLevel level, std::string_view textPrefix, std::string_view message,
                    std::time_t when);

}  // namespace kelvix::service
