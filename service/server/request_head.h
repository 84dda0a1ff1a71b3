// The checks a request head must pass before it is answered, over the head as
// libmicrohttpd leaves it: its strings cut out in place in the connection's
// read buffer, in the order received. Every byte the client sent is accounted
// for, so a NUL that would hide bytes from the string view, bare CR, a field
// name that is not a token or a length that is not plain digits is refused
// with one 400, whatever the library made of it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kelvix::service {

struct HeadField {
    const char* name;
    const char* value;
};

struct RequestHead {
    const char* method = "";      // the library's strings, in its read buffer
    const char* target = "";      // where the target was received (the library changes it in place later)
    std::string_view targetText;  // the target as received, copied before that
    const char* version = "";
    std::vector<HeadField> fields;  // in the order received
    std::size_t bytes = 0;          // the head as received: request line, fields, empty line
};

struct HeadLimits {
    std::size_t maxBytes;   // request line and fields together
    std::size_t maxFields;  // field lines
};

struct HeadVerdict {
    int status = 0;             // 0: answer the request; else refuse it with this status and close
    const char* why = "";       // a short text for the refusal's body
    bool answerAtOnce = false;  // an Expect field: answer before the library offers "100 Continue"
};

// 414 or 431 for a head over the limits (counted in bytes received), 400 for a
// malformed one, 413 for one announcing a body (Content-Length above 0, any
// Transfer-Encoding), 405 for a method other than GET and HEAD.
HeadVerdict CheckRequestHead(const RequestHead& head, const HeadLimits& limits);

struct QueryLimits {
    std::size_t maxKeys;        // key=value pairs (or bare keys) after the '?'
    std::size_t maxKeyBytes;    // one key, as received
    std::size_t maxValueBytes;  // one value, as received
};

// 414 for a target whose query has more keys, or a longer key or value, than
// the limits allow: checked on the target as received, before the library
// takes the query apart (each key costs it a record in the connection's
// fixed memory, and running out of it closes the connection unanswered).
HeadVerdict CheckQueryShape(std::string_view target, const QueryLimits& limits);

}  // namespace kelvix::service
