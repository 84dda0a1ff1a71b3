// Two instances of the program against the same providers on loopback,
// started at different moments, hearing the providers in different orders,
// one of them restarted: every answer (the page, the quotes, the histories)
// and its entity tag is the same on both.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/service/feed_server.h"
#include "tests/service/fixtures.h"
#include "tests/service/service_program.h"

namespace kelvix::service::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const PATHS[] = {"/ecb.xml", "/oxr/latest.json", "/erapi/latest/USD"};

std::string IsoDay(long long seconds)
{
    std::time_t t = std::time_t(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// The three providers' answers, built from the recorded ones and dated to
// now: ecb and oxr quote yesterday 4:00pm (one moment: the provider order
// decides), erapi today's midnight with JPY 10% off (the others outvote it).
struct Answers {
    std::string ecb, oxr, erapi;
    Answers()
    {
        long long today = std::time(nullptr) / 86400 * 86400;
        long long yesterday4pm = today - 86400 + 16 * 3600;
        json oxrDoc = json::parse(SourceFile("service/seeds/oxr-latest-2025-06-25.json"));
        oxrDoc["timestamp"] = yesterday4pm;
        oxr = oxrDoc.dump();
        const json& rates = oxrDoc["rates"];
        double eur = rates["EUR"].get<double>();
        ecb = "<?xml version=\"1.0\"?><gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
              "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\"><Cube><Cube time='" +
            IsoDay(yesterday4pm) + "'>";
        for (const char* code : {"USD", "JPY", "BGN", "CZK", "DKK", "GBP", "HUF", "PLN", "RON", "SEK", "CHF",
                                 "ISK", "NOK", "TRY", "AUD", "BRL", "CAD", "CNY", "HKD", "IDR", "ILS", "INR",
                                 "KRW", "MXN", "MYR", "NZD", "PHP", "SGD", "THB", "ZAR"})
            ecb += std::string("<Cube currency='") + code + "' rate='" + Number(rates[code].get<double>() / eur) + "'/>";
        ecb += "</Cube></Cube></gesmes:Envelope>";
        json erapiDoc = json::parse(SourceFile("tests/fixtures/providers/erapi-latest-USD-2025-06-26.json"));
        erapiDoc["time_last_update_unix"] = today + 1;
        erapiDoc["time_next_update_unix"] = today + 86400 + 1;
        erapiDoc["rates"]["JPY"] = erapiDoc["rates"]["JPY"].get<double>() * 1.1;
        erapi = erapiDoc.dump();
    }
};

// Starts an instance on dir's data folder with the providers answering
// after the delays given (ecb, oxr, erapi), and waits until every provider's
// answer has been applied.
bool StartInstance(ServiceProgram& program, FeedServer& feed, const Answers& answers, const fs::path& dir,
                   const std::array<int, 3>& delays, bool restart)
{
    const std::string bodies[] = {answers.ecb, answers.oxr, answers.erapi};
    for (int i = 0; i < 3; ++i)
        feed.Set(PATHS[i], {200, bodies[i], "", delays[std::size_t(i)]});
    fs::path config = dir.string() + ".json", key = dir.string() + ".key";
    std::ofstream(key) << "test-key\n";
    std::ofstream(config) << R"({"providers": [{"name": "ecb", "url": ")" << feed.Url(PATHS[0])
                          << R"("}, {"name": "oxr", "url": ")" << feed.Url(PATHS[1]) << R"(", "key_file": ")"
                          << key.string() << R"("}, {"name": "erapi", "url": ")" << feed.Url(PATHS[2]) << R"("}]})";
    if (!StartServiceProgram(program, KELVIX_SERVICE_PROGRAM, dir,
                             {"--listen", "127.0.0.1:0", "--data-dir", (dir / "data").string(), "--config",
                              config.string()},
                             0, {}, restart))
        return false;
    httplib::Client client("127.0.0.1", program.port);
    for (int tries = 0; tries < 200; ++tries) {
        auto status = client.Get("/status");
        if (status && status->status == 200) {
            json page = json::parse(status->body);
            bool all = page["providers"].size() == 3;
            for (const json& p : page["providers"])
                all = all && !p["last_success"].is_null();
            if (all)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(InstancesAlike, EveryAnswerAndTagIsTheSameWhateverTheStartOrderAndFetchTimes)
{
    FeedServer feed;
    const Answers answers;
    const fs::path base = fs::path(::testing::TempDir()) / "kelvix-alike";
    fs::remove_all(base);
    fs::create_directories(base);

    // a hears erapi's outlier last; b first (served alone, then outvoted), and
    // a second later; b is then restarted, hearing oxr first.
    ServiceProgram a, b;
    ASSERT_TRUE(StartInstance(a, feed, answers, base / "a", {0, 250, 500}, false)) << ServiceProgramLog(a);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(StartInstance(b, feed, answers, base / "b", {500, 250, 0}, false)) << ServiceProgramLog(b);
    EXPECT_NE(ServiceProgramLog(b).find("held back JPY of erapi"), std::string::npos) << ServiceProgramLog(b);
    EXPECT_EQ(StopServiceProgram(b), 0);
    ASSERT_TRUE(StartInstance(b, feed, answers, base / "b", {500, 0, 250}, true)) << ServiceProgramLog(b);

    httplib::Client clientA("127.0.0.1", a.port), clientB("127.0.0.1", b.port);
    json status = json::parse(clientA.Get("/status")->body);
    std::string symbols;
    for (const json& q : status["quotes"]) {
        symbols += (symbols.empty() ? "" : ",") + ("USD" + q["code"].get<std::string>() + "=X");
        // What the rules chose: JPY from ecb (erapi outvoted; ecb before oxr
        // at one moment), the euro from erapi (the latest).
        if (q["code"] == "JPY")
            EXPECT_EQ(q["provider"], "ecb");
        if (q["code"] == "EUR")
            EXPECT_EQ(q["provider"], "erapi");
    }
    const std::string targets[] = {"/currency?u",
                                   "/d/quotes.csv?s=" + symbols + "&f=sl1d1t1ba&e=.csv",
                                   "/history.csv?s=EURJPY&d=30",
                                   "/history.csv?s=USDGBP&d=30",
                                   "/history.csv?s=CHFBTC&d=30",
                                   "/history.csv?s=EURUSD&d=3650"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target.substr(0, 40));
        auto fromA = clientA.Get(target), fromB = clientB.Get(target);
        ASSERT_TRUE(fromA && fromB);
        EXPECT_EQ(fromA->status, 200);
        EXPECT_EQ(fromA->body, fromB->body);
        EXPECT_EQ(fromA->get_header_value("ETag"), fromB->get_header_value("ETag"));
    }
    // EURJPY: yesterday alone (erapi's JPY of today is no one's day), on both.
    auto eurjpy = clientB.Get("/history.csv?s=EURJPY&d=30");
    ASSERT_TRUE(eurjpy);
    EXPECT_EQ(std::count(eurjpy->body.begin(), eurjpy->body.end(), '\n'), 1) << eurjpy->body;
    EXPECT_EQ(eurjpy->body.substr(0, 10), IsoDay(std::time(nullptr) - 86400));
}

}  // namespace
}  // namespace kelvix::service::test
