// The loopback provider: httplib on a free port, one handler for every path.
#include "tests/service/feed_server.h"

#include <chrono>

namespace kelvix::service::test {

FeedServer::FeedServer()
{
    // The ".*" pattern sends every path to this one handler.
    http.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto sequence = sequences.find(request.path);
            // A sequence takes precedence over a fixed answer and is given the number of earlier
            // hits, so the first request gets answerOf(0). An unset path default-constructs an
            // Answer: a 200 with an empty body.
            answer = sequence != sequences.end() ? sequence->second(hits[request.path]) : answers[request.path];
            // An absent app_id parameter is recorded as an empty string.
            lastQuery[request.path] = request.get_param_value("app_id");
            ++hits[request.path];
        }
        // The delay runs outside the lock, so a slow answer does not hold up Set, Hits or other
        // requests.
        if (answer.delayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        response.status = answer.status;
        if (!answer.retryAfter.empty())
            response.set_header("Retry-After", answer.retryAfter);
        response.set_content(answer.body, "application/json");
    });
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    // The loop waits until the server listens, so requests made straight after construction cannot
    // arrive too early.
    while (port > 0 && !http.is_running())  // a port not bound is never listened on
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FeedServer::~FeedServer()
{
    // stop ends listen_after_bind, which lets the join return.
    http.stop();
    thread.join();
}

void FeedServer::Set(const std::string& path, Answer answer)
{
    std::lock_guard<std::mutex> lock(mutex);
    answers[path] = std::move(answer);
}

void FeedServer::SetSequence(const std::string& path, std::function<Answer(int)> answerOf)
{
    std::lock_guard<std::mutex> lock(mutex);
    sequences[path] = std::move(answerOf);
}

int FeedServer::Hits(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    return hits[path];
}

std::string FeedServer::LastKey(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    return lastQuery[path];
}

}  // namespace kelvix::service::test
