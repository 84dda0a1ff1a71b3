// The three providers' set of the API tests.
#include "tests/service/api/api_fixtures.h"

#include <gtest/gtest.h>

#include "service/providers/provider_erapi.h"
#include "service/providers/provider_oxr.h"
#include "service/rates/seed_json.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

// Takes the set by value and stamps every quote of that copy with the provider name, so the merge
// can tell the sources apart while the parsed set stays unmarked.
RateSet Marked(RateSet set, const char* provider)
{
    for (CurrencyQuote& q : set.quotes)
        q.provider = provider;
    return set;
}

}  // namespace

RateSet ThreeProviderSet()
{
    RateSet oxr, erapi, ecb;
    std::string error;
    long long next = 0;
    // These are EXPECT rather than ASSERT because gtest's ASSERT macros only return from void
    // functions. A failed parse therefore reports the parser's error text, and the function still
    // returns a merge.
    EXPECT_TRUE(ParseOxrLatest(SourceFile("service/seeds/oxr-latest-2025-06-25.json"), oxr, error)) << error;
    EXPECT_TRUE(
        ParseErApiLatest(SourceFile("tests/fixtures/providers/erapi-latest-USD-2025-06-26.json"), erapi, next, error))
        << error;
    EXPECT_TRUE(ParseSeed(SourceFile("service/seeds/frankfurter-latest-USD-2025-12-17.json"), {}, ecb, error)) << error;
    return MergeRateSets(MergeRateSets(Marked(oxr, "oxr"), Marked(erapi, "erapi")), Marked(ecb, "ecb"));
}

}  // namespace kelvix::service::test
