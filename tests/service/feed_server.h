// A provider on loopback for the rate service's tests: one answer per path,
// changed between fetches or given in turn, with the key each request carried.
#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace kelvix::service::test {

struct Answer {
    int status = 200;
    std::string body;
    std::string retryAfter;
    int delayMs = 0;
};

struct FeedServer {
    httplib::Server http;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::map<std::string, std::function<Answer(int)>> sequences;
    std::map<std::string, std::string> lastQuery;  // the app_id of each path's last request
    std::map<std::string, int> hits;               // requests of each path

    FeedServer();
    ~FeedServer();
    void Set(const std::string& path, Answer answer);
    // Answers the path's requests in turn: request n (from 0) gets answerOf(n).
    void SetSequence(const std::string& path, std::function<Answer(int)> answerOf);
    int Hits(const std::string& path);
    std::string LastKey(const std::string& path);
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

}  // namespace kelvix::service::test
