// HTTP caching of the service's answers: entity tags, HTTP dates, the
// conditional request checks (If-None-Match, If-Modified-Since) and the
// freshness lifetime that follows the providers' schedule.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "service/rates/rate_set.h"

namespace kelvix::service {

// Freshness bounds of an answer: a cache may keep it at least a minute and
// at most an hour; a service that fetches nothing uses a fixed lifetime.
constexpr long MIN_MAX_AGE = 60;
constexpr long MAX_MAX_AGE = 3600;
constexpr long OFFLINE_MAX_AGE = 600;

// 64-bit FNV-1a, continued from seed: stable across builds and instances, so
// two instances serving the same set give the same tags.
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull);

// Identity of a rate set: every code, name, rate, date and time.
std::uint64_t RateSetTag(const RateSet& set);

// A 64-bit hash of bytes read eight at a time (little-endian), stable across
// builds and instances like HashBytes and several times faster on long texts.
std::uint64_t HashWords(std::string_view bytes, std::uint64_t seed);

// A strong entity tag ("\"16 hex digits\"") for an answer body of a set.
std::string AnswerTag(std::uint64_t setTag, std::string_view body);

// IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT") of seconds since 1970.
std::string FormatHttpDate(std::time_t when);
// Reads the three HTTP date forms (IMF-fixdate, RFC 850, asctime); nonzero
// with when set on success, 0 for anything else.
int ParseHttpDate(std::string_view text, std::time_t& when);

// If-None-Match against the current tag with the weak comparison: "*" or a
// list holding the tag (with or without W/). A malformed list matches nothing.
bool NoneMatchHits(std::string_view ifNoneMatch, std::string_view etag);

// Whether a GET or HEAD with these header values (empty when absent) gets
// 304: If-None-Match decides when present; otherwise a valid
// If-Modified-Since not before lastModified and after earlierModified (the
// latest date an earlier content had: a date not after it may come from a
// copy of that content, changed within the same second).
bool AnswerNotModified(std::string_view ifNoneMatch, std::string_view ifModifiedSince, std::string_view etag,
                       std::time_t lastModified, std::time_t earlierModified = 0);

// Seconds an answer stays fresh at now when the served rates may change next
// at nextChange (the soonest next fetch of a provider), within
// MIN_MAX_AGE..MAX_MAX_AGE; OFFLINE_MAX_AGE when nothing is scheduled
// (nextChange 0).
long AnswerMaxAge(std::time_t now, std::time_t nextChange);

}  // namespace kelvix::service
