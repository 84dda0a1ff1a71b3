// Numbers, strings, CSV fields and error objects of the API's answers.
#include "service/api/api_text.h"

#include <charconv>
#include <cmath>

namespace kelvix::service {

void AppendNumber(double value, std::string& out)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    // Without a format or precision, to_chars writes the shortest text that
    // reads back as the same double, in the "C" form whatever the locale.
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void AppendJsonString(std::string_view text, std::string& out)
{
    static const char HEX[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c > 0x7E) {
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '"';
}

void AppendCsvField(std::string_view text, std::string& out)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

ApiAnswer ApiError(int status, const char* code, const std::string& message)
{
    ApiAnswer answer;
    answer.status = status;
    answer.body = "{\"status\":" + std::to_string(status) + ",\"code\":";
    AppendJsonString(code, answer.body);
    answer.body += ",\"message\":";
    AppendJsonString(message, answer.body);
    answer.body += "}\n";
    return answer;
}

}  // namespace kelvix::service
