// The request log: one line per request, "GET /path 200 171 93us 127.0.0.1"
// or one JSON object, in printable ASCII whatever bytes the request held.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "service/service_log.h"

namespace kelvix::service {

struct LoggedRequest {
    std::string_view method;
    std::string_view path;  // without the query
    int status = 0;
    std::size_t bodyBytes = 0;
    long long micros = 0;     // from the request line to the last byte sent
    std::time_t when = 0;     // the JSON form's time
    std::string_view client;  // the client's address; empty when unknown
};

// The request's line, LF ended. A 5xx answer is logged at the error level.
std::string RequestLogLine(LogFormat format, const LoggedRequest& request);

}  // namespace kelvix::service
