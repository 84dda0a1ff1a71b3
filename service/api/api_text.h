// The API's text: numbers as the shortest text that reads back as the same
// double (never in a locale's form), JSON strings, CSV fields, and the error
// object every failed API request gets.
#pragma once

#include <string>
#include <string_view>

#include "service/api/api_answer.h"

namespace kelvix::service {

// The shortest decimal text that reads back as exactly value ("0.8531",
// "141.89", "1e-05"); "null" for a value that is not finite.
void AppendNumber(double value, std::string& out);
// text as a JSON string, quotes included; bytes outside printable ASCII,
// '"' and '\' escaped.
void AppendJsonString(std::string_view text, std::string& out);
// text as one CSV field, quoted (with its quotes doubled) when it holds a
// comma, a quote or a line break.
void AppendCsvField(std::string_view text, std::string& out);

// An error answer: {"status":N,"code":"...","message":"..."}; code is one
// of the stable codes the API documents.
ApiAnswer ApiError(int status, const char* code, const std::string& message);

}  // namespace kelvix::service
