// The request log: one line per request, "GET /path 200 171 93us" or one JSON
// object, in printable ASCII whatever bytes the request held.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace kelvix::service {

enum LogFormat { LOG_TEXT, LOG_JSON };

struct LoggedRequest {
    std::string_view method;
    std::string_view path;  // without the query
    int status = 0;
    std::size_t bodyBytes = 0;
    long long micros = 0;  // from the request line to the last byte sent
    std::time_t when = 0;  // the JSON form's time
};

// The request's line, LF ended.
std::string RequestLogLine(LogFormat format, const LoggedRequest& request);

}  // namespace kelvix::service
