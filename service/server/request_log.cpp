// Request log lines: raw request bytes never reach the log as they are.
#include "service/server/request_log.h"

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

}  // namespace

std::string RequestLogLine(LogFormat format, const LoggedRequest& r)
{
    std::string_view client = r.client.empty() ? std::string_view("-") : r.client;
    if (format == LOG_TEXT)
        return LogText(r.method, 16) + " " + LogText(r.path, 200) + " " + std::to_string(r.status) + " " +
            std::to_string(r.bodyBytes) + " " + std::to_string(r.micros) + "us " + LogText(client, 64) + "\n";
    return "{\"time\":\"" + LogTime(r.when) + "\",\"level\":\"" +
        LevelName(r.status >= 500 ? LEVEL_ERROR : LEVEL_INFO) + "\",\"client\":" + JsonLogText(client, 64) +
        ",\"method\":" + JsonLogText(r.method, 16) + ",\"path\":" + JsonLogText(r.path, 200) +
        ",\"status\":" + std::to_string(r.status) + ",\"bytes\":" + std::to_string(r.bodyBytes) +
        ",\"us\":" + std::to_string(r.micros) + "}\n";
}

}  // namespace kelvix::service
