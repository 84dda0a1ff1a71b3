// What the service answers for a request target: the currency page, the
// quote CSV or a 404, whether the target is in origin form ("/path?query")
// or absolute form ("http://host:port/path?query", as sent to a proxy).
#pragma once

#include <string>
#include <string_view>

#include "service/rate_store.h"

namespace kelvix::service {

struct ServiceReply {
  int status = 404;
  std::string body;
  const char *contentType = "text/plain";
};

// Splits a target into path and query (without the '?'). An absolute-form
// target loses its scheme and authority; an absolute URL without a path has
// the path "/". Nonzero on success; 0 for other forms ("*", "host:port").
int SplitTarget(std::string_view target, std::string_view &path, std::string_view &query);

// The reply for a GET of target with the given rates.
ServiceReply AnswerRequest(const RateSnapshot &rates, std::string_view target);

}  // namespace kelvix::service
