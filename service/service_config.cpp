// Configuration file parsing and the reading of provider keys.
#include "service/service_config.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "service/server/address_limits.h"
#include "service/rates/data_folder.h"
#include "service/rates/rate_set.h"
#include "service/json_doc.h"

namespace kelvix::service {
namespace {

using nlohmann::json;

// Returns 0 so an int-returning parser can fail with one statement: return Fail(error, ...).
int Fail(std::string& error, std::string why)
{
    error = std::move(why);
    return 0;
}

// Every key of object is one of allowed; else error names the first other one.
bool OnlyKnownKeys(const json& object, std::initializer_list<const char*> allowed, const std::string& where,
                   std::string& error)
{
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return key == k; })) {
            // The key is cut to 32 bytes so a huge key cannot swell the message.
            error = "unknown key \"" + key.substr(0, 32) + "\" in " + where;
            return false;
        }
    }
    return true;
}

// A string member of at most maxLength bytes, left empty when absent.
bool TextMember(const json& object, const char* key, std::size_t maxLength, std::string& out, std::string& error)
{
    const json* value = Member(object, key);
    // An absent key succeeds and leaves out as it was, which keeps the field's default because
    // ParseServiceConfig resets the whole config first.
    if (!value)
        return true;
    // A present value must be a non-empty string of at most maxLength bytes; null, a number or ""
    // are refused, not taken as absent.
    if (!value->is_string() || value->get_ref<const std::string&>().empty() ||
        value->get_ref<const std::string&>().size() > maxLength) {
        error = std::string("\"") + key + "\" must be a text of 1 to " + std::to_string(maxLength) + " bytes";
        return false;
    }
    out = value->get<std::string>();
    return true;
}

// A credential's name as systemd's LoadCredential= takes it: a file name.
bool IsCredentialName(const std::string& name)
{
    return !name.empty() && name.size() <= 64 && name != "." && name != ".." &&
        std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        });
}

bool IsEnvName(const std::string& name)
{
    // Only upper-case letters, digits and '_', not starting with a digit: "RATES_KEY" passes,
    // "rates_key" and "1KEY" fail.
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9') && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A key is a short token: it goes into a request address unescaped.
bool IsKeyText(const std::string& key)
{
    return !key.empty() && key.size() <= MAX_KEY_LENGTH && std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

int ParseProvider(const json& item, ProviderFileEntry& p, std::string& error)
{
    if (!item.is_object())
        return Fail(error, "\"providers\" holds something that is not an object");
    std::string name;
    // The name is read first so that the unknown-key check and every later message can say which
    // provider they concern.
    if (!TextMember(item, "name", 16, name, error))
        return 0;
    // p.provider is set before the check; on an unknown name the entry is discarded anyway because
    // the caller stops at the first failure.
    const Provider* kind = p.provider = FindProvider(name);
    if (!kind)
        return Fail(error, "unknown provider \"" + SanitiseName(name) + "\" (" + ProviderNames() + ")");
    std::string where = "provider " + name;
    if (!OnlyKnownKeys(item,
                       {"name", "url", "refresh_seconds", "key_file", "key_env", "key_credential", "history_url",
                        "full_history_url"},
                       where, error))
        return 0;
    // TextMember's message is wrapped with the provider, giving e.g. "provider X: \"url\" must be
    // a text of 1 to 2048 bytes".
    if (!TextMember(item, "url", 2048, p.url, error) || !TextMember(item, "key_file", 4096, p.keyFile, error) ||
        !TextMember(item, "key_env", 64, p.keyEnv, error) ||
        !TextMember(item, "key_credential", 64, p.keyCredential, error) ||
        !TextMember(item, "history_url", 2048, p.historyUrl, error) ||
        !TextMember(item, "full_history_url", 2048, p.fullHistoryUrl, error))
        return Fail(error, where + ": " + error);
    const std::pair<const char*, const std::string*> urls[] = {
        {"url", &p.url}, {"history_url", &p.historyUrl}, {"full_history_url", &p.fullHistoryUrl}};
    for (const auto& [key, url] : urls) {
        if (!url->empty() && url->rfind("http://", 0) != 0 && url->rfind("https://", 0) != 0)
            return Fail(error, where + ": " + key + " must be http or https");
        // A history address is accepted only for a provider kind that has a default history file
        // of its own.
        if (!url->empty() && url != &p.url && !kind->defaultHistoryUrl)
            return Fail(error, where + ": " + key + ": " + name + " publishes no history file");
    }
    if (const json* interval = Member(item, "refresh_seconds")) {
        // Bounds run from the kind's minSpacing to 9999999; a fractional value such as 60.5 fails
        // is_number_integer, and with a minSpacing of 60 a value of 30 is refused.
        if (!interval->is_number_integer() || interval->get<long long>() < kind->minSpacing ||
            interval->get<long long>() > 9999999)
            return Fail(error,
                        where + ": refresh_seconds must be a whole number from " + std::to_string(kind->minSpacing) +
                            " to 9999999");
        p.intervalSeconds = long(interval->get<long long>());
    }
    if (!p.keyEnv.empty() && !IsEnvName(p.keyEnv))
        return Fail(error, where + ": key_env is not a variable name");
    if (!p.keyCredential.empty() && !IsCredentialName(p.keyCredential))
        return Fail(error, where + ": key_credential is not a credential name (letters, digits, '-', '_' and '.')");
    // Each non-empty source adds 1, so the sum counts sources: key_file with key_env gives 2 and
    // is refused for a keyed provider, and any source at all is refused for a keyless one.
    int sources = !p.keyFile.empty() + !p.keyEnv.empty() + !p.keyCredential.empty();
    if (kind->needsKey && sources != 1)
        return Fail(error, where + " needs one of key_file, key_env or key_credential");
    if (!kind->needsKey && sources != 0)
        return Fail(error, where + " takes no key");
    return 1;
}

}  // namespace

int ParseServiceConfig(std::string_view text, ServiceConfig& config, std::string& error)
{
    // Resetting first means a failed parse, or a key the file leaves out, never keeps values from
    // an earlier call, as on a reload.
    config = ServiceConfig{};
    // The size is checked before parsing, so an oversized file is refused without being parsed.
    if (text.size() > MAX_CONFIG_BYTES)
        return Fail(error, "larger than " + std::to_string(MAX_CONFIG_BYTES) + " bytes");
    std::string why;
    std::size_t syntaxErrorAt = std::string_view::npos;
    // A discarded document with a position is a syntax error, reported as a place in the text;
    // without a position, why holds the reason.
    json doc = ParseJsonNoRepeats(text, &why, &syntaxErrorAt);
    if (doc.is_discarded() && syntaxErrorAt != std::string_view::npos)
        return Fail(error, "not JSON: syntax error at " + TextPosition(text, syntaxErrorAt));
    if (doc.is_discarded())
        return Fail(error, why);
    if (!doc.is_object())
        return Fail(error, "not a JSON object");
    if (!OnlyKnownKeys(doc,
                       {"listen", "data_dir", "offline", "connections_per_address", "front_addresses", "api_base",
                        "providers", "consensus_tolerance_percent"},
                       "the configuration", error))
        return 0;
    if (!TextMember(doc, "listen", 300, config.listen, error) ||
        !TextMember(doc, "data_dir", 4096, config.dataDir, error))
        return 0;
    if (const json* offline = Member(doc, "offline")) {
        if (!offline->is_boolean())
            return Fail(error, "\"offline\" must be true or false");
        config.offline = offline->get<bool>();
    }
    if (const json* limit = Member(doc, "connections_per_address")) {
        if (!limit->is_number_integer() || limit->get<long long>() < 1 || limit->get<long long>() > 1000)
            return Fail(error, "\"connections_per_address\" must be a whole number from 1 to 1000");
        config.connectionsPerAddress = int(limit->get<long long>());
    }
    if (const json* tolerance = Member(doc, "consensus_tolerance_percent")) {
        // Integers are accepted as well; the percent is stored as a fraction, so 2.5 becomes
        // 0.025.
        if (!tolerance->is_number() || !(tolerance->get<double>() >= 0.1 && tolerance->get<double>() <= 50))
            return Fail(error, "\"consensus_tolerance_percent\" must be a number from 0.1 to 50");
        config.consensusTolerance = tolerance->get<double>() / 100;
    }
    if (const json* fronts = Member(doc, "front_addresses")) {
        // Each entry is validated by AddressPrefixOf, but the original text is what is stored, not
        // the parsed prefix.
        if (!fronts->is_array() || fronts->size() > MAX_FRONT_ADDRESSES)
            return Fail(error,
                        "\"front_addresses\" must be a list of at most " + std::to_string(MAX_FRONT_ADDRESSES) +
                            " addresses or prefixes");
        for (const json& item : *fronts) {
            AddressPrefix prefix;
            if (!item.is_string() || !AddressPrefixOf(item.get<std::string>(), prefix))
                return Fail(error,
                            "\"front_addresses\" holds something that is not an IPv4 or IPv6 address or prefix"
                            " (ADDRESS/BITS)");
            config.frontAddresses.push_back(item.get<std::string>());
        }
    }
    if (Member(doc, "api_base")) {
        // The 3-byte limit and IsCurrencyCode together require exactly three letters.
        if (!TextMember(doc, "api_base", 3, config.apiBase, error) || !IsCurrencyCode(config.apiBase))
            return Fail(error, "\"api_base\" must be a currency code of three letters A to Z");
    }
    if (const json* providers = Member(doc, "providers")) {
        // hasProviders is set even for an empty list, so "providers": [] means no providers run,
        // while leaving the key out means the default provider.
        if (!providers->is_array() || providers->size() > 8)
            return Fail(error, "\"providers\" must be a list of at most 8");
        config.hasProviders = true;
        std::set<std::string> seen;
        for (const json& item : *providers) {
            ProviderFileEntry p;
            if (!ParseProvider(item, p, error))
                return 0;
            // Duplicates are found by the kind's name, so the same provider listed twice with
            // different addresses is still refused.
            if (!seen.insert(p.provider->name).second)
                return Fail(error, "provider " + std::string(p.provider->name) + " given twice");
            config.providers.push_back(std::move(p));
        }
    }
    return 1;
}

int ProviderSpecsFromConfig(const std::vector<ProviderFileEntry>& providers, GetEnv getenv,
                            std::vector<ProviderSettings>& configured, std::string& error)
{
    // The output is cleared first, so a failure part-way leaves only the entries built before it.
    configured.clear();
    for (const ProviderFileEntry& p : providers) {
        const Provider* kind = p.provider;
        if (!kind)
            return Fail(error, "a provider without its kind");
        const std::string name = kind->name;
        // An empty url falls back to the kind's address and an interval of 0 to the kind's
        // interval; the key starts empty and is filled below.
        ProviderSettings provider{kind,
                                  p.url.empty() ? kind->defaultUrl : p.url,
                                  {},
                                  p.intervalSeconds ? p.intervalSeconds : kind->defaultInterval,
                                  p.historyUrl, p.fullHistoryUrl};
        std::string keyPath = p.keyFile;
        // ParseProvider allows at most one key source, so a credential path replacing keyPath
        // never overrides a key_file.
        if (!p.keyCredential.empty()) {
            const char* credentials = getenv("CREDENTIALS_DIRECTORY");
            // Only an absolute CREDENTIALS_DIRECTORY is used; a relative one is treated like an
            // unset one.
            if (!credentials || credentials[0] != '/')
                return Fail(error,
                            "the key of " + name + ": credential " + p.keyCredential +
                                " was not passed (CREDENTIALS_DIRECTORY is not set: see LoadCredential=)");
            keyPath = std::string(credentials) + "/" + p.keyCredential;
        }
        if (!keyPath.empty()) {
            std::string why;
            // The cap leaves room for a key of MAX_KEY_LENGTH followed by CR and LF, which the
            // loop below strips.
            if (!ReadRegularFile(keyPath, MAX_KEY_LENGTH + 2, true, provider.key, why))
                return Fail(error,
                            "cannot read the key of " + name + " from " + keyPath + ": " +
                                (why.empty() ? "no such file" : why));
            // Only line ends at the end are removed; any other whitespace stays and then fails
            // IsKeyText.
            while (!provider.key.empty() && (provider.key.back() == '\n' || provider.key.back() == '\r'))
                provider.key.pop_back();
        } else if (!p.keyEnv.empty()) {
            const char* value = getenv(p.keyEnv.c_str());
            if (!value)
                return Fail(error, "the key of " + name + ": " + p.keyEnv + " is not set");
            provider.key = std::string(value).substr(0, MAX_KEY_LENGTH + 1);
        }
        // The message names the key's file or variable but never the key text.
        if (kind->needsKey && !IsKeyText(provider.key))
            return Fail(error,
                        "the key of " + name + " (from " + (keyPath.empty() ? p.keyEnv : keyPath) + ") is not 1 to " +
                            std::to_string(MAX_KEY_LENGTH) + " letters, digits, '-' or '_'");
        configured.push_back(std::move(provider));
    }
    return 1;
}

}  // namespace kelvix::service
