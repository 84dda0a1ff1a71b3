// The bundled names list, read once and kept as plain ASCII names by code.
#include "service/rates/common_names.h"

#include <map>

#include "service/rates/bundled_snapshot.h"
#include "service/rates/iso_names.h"
#include "service/json_doc.h"

namespace kelvix::service {
namespace {

const std::map<std::string, std::string, std::less<>>& CommonNames()
{
    // The map is built by this initialiser on the first call only, and the language makes that
    // initialisation happen once even when threads call it concurrently; every later call gets the
    // same map.
    static const auto names = [] {
        std::map<std::string, std::string, std::less<>> byCode;
        nlohmann::json list = ParseJsonNoRepeats(BundledNamesJson());
        if (list.is_object()) {
            for (const auto& [code, name] : list.items()) {
                // An entry is kept only when its key passes IsCurrencyCode and its value is a
                // string that is still non-empty after SanitiseName; a dropped code falls back to
                // its ISO name.
                if (IsCurrencyCode(code) && name.is_string() && !SanitiseName(name.get<std::string>()).empty())
                    byCode[code] = SanitiseName(name.get<std::string>());
            }
        }
        return byCode;
    }();
    return names;
}

}  // namespace

std::string CommonCurrencyName(std::string_view code)
{
    auto found = CommonNames().find(code);
    // std::less<> lets find take the string_view without building a string.
    return found != CommonNames().end() ? found->second : IsoCurrencyName(code);
}

int AdoptCommonNames(RateSet& set)
{
    int changed = 0;
    for (CurrencyQuote& q : set.quotes) {
        // Only a name equal to the code or to the ISO name is replaced; any other name is left as
        // it is.
        if (q.name != q.code && q.name != IsoCurrencyName(q.code))
            continue;
        std::string common = CommonCurrencyName(q.code);
        if (common != q.name) {
            q.name = std::move(common);
            ++changed;
        }
    }
    return changed;
}

}  // namespace kelvix::service
