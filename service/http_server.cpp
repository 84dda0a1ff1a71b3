// Bounded cpp-httplib server. The library parses HTTP; this file supplies the
// transport it reads through (buffered, with deadlines), the worker pool with
// load shedding, the routes and the request log.
#include "service/http_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "service/service_routes.h"

namespace kelvix::service {
namespace {

using Clock = std::chrono::steady_clock;

thread_local bool t_shedConnection = false;  // set while an overflow connection is refused
thread_local Clock::time_point t_requestStart;
thread_local bool t_requestRouted = false;  // the library parsed the request and routed it

// Fixed pool of workers with a bounded queue. A connection beyond the bound
// is refused at once on the accepting thread (see process_and_close_socket).
class BoundedPool final : public httplib::TaskQueue {
 public:
  BoundedPool(int workers, int maxPending) : maxPending_(std::size_t(maxPending)) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (jobs_.size() < maxPending_) {
        jobs_.push_back(std::move(fn));
        ready_.notify_one();
        return;
      }
    }
    t_shedConnection = true;
    fn();
    t_shedConnection = false;
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread &t : threads_) t.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }
  std::size_t maxPending_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// Socket transport for the library: reads are buffered, and every wait is
// bounded both by the I/O time-out and by the current request's deadline.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(int sock, int ioTimeoutMs) : sock_(sock), ioTimeoutMs_(ioTimeoutMs) {}
  void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }
  bool HasBuffered() const { return begin_ < end_; }

  bool is_readable() const override { return HasBuffered() || Wait(POLLIN); }
  bool is_writable() const override { return Wait(POLLOUT); }

  ssize_t read(char *ptr, size_t size) override {
    if (!HasBuffered()) {
      if (!Wait(POLLIN)) return -1;
      ssize_t n;
      do n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = std::size_t(n);
    }
    std::size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return ssize_t(n);
  }

  ssize_t write(const char *ptr, size_t size) override {
    if (!Wait(POLLOUT)) return -1;
    ssize_t n;
    do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string &ip, int &port) const override { Address(false, ip, port); }
  void get_local_ip_and_port(std::string &ip, int &port) const override { Address(true, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  bool Wait(short events) const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    int timeout = int(std::min<long long>(left, ioTimeoutMs_));
    if (timeout <= 0) return false;
    pollfd p{sock_, events, 0};
    int r;
    do r = ::poll(&p, 1, timeout);
    while (r < 0 && errno == EINTR);
    return r > 0;
  }
  void Address(bool local, std::string &ip, int &port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int r = local ? ::getsockname(sock_, reinterpret_cast<sockaddr *>(&addr), &len)
                  : ::getpeername(sock_, reinterpret_cast<sockaddr *>(&addr), &len);
    char text[INET6_ADDRSTRLEN] = "";
    port = -1;
    if (r == 0 && addr.ss_family == AF_INET) {
      auto *in = reinterpret_cast<sockaddr_in *>(&addr);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (r == 0 && addr.ss_family == AF_INET6) {
      auto *in6 = reinterpret_cast<sockaddr_in6 *>(&addr);
      ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
      port = ntohs(in6->sin6_port);
    }
    ip = text;
  }

  int sock_;
  int ioTimeoutMs_;
  Clock::time_point deadline_ = Clock::now();
  char buffer_[4096];
  std::size_t begin_ = 0, end_ = 0;
};

// The library's server with its connection loop replaced by one that uses
// DeadlineStream, so that no connection holds a worker beyond its bounds.
class BoundedServer final : public httplib::Server {
 public:
  explicit BoundedServer(const ServerLimits &limits) : limits_(limits) {}

 private:
  bool process_and_close_socket(socket_t sock) override {
    bool ok = false;
    if (t_shedConnection) {
      static const char busy[] =
          "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      ok = ::send(sock, busy, sizeof busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
    } else {
      // Headers and body go out in separate writes: without TCP_NODELAY the
      // second waits for the client's delayed acknowledgement (~40 ms).
      int on = 1;
      ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      DeadlineStream stream(sock, limits_.ioTimeoutMs);
      for (int left = limits_.keepAliveMaxRequests; left > 0 && is_running(); --left) {
        if (!stream.HasBuffered() && !WaitForRequest(sock)) break;
        t_requestStart = Clock::now();
        stream.SetDeadline(t_requestStart + std::chrono::milliseconds(limits_.requestDeadlineMs));
        bool closed = false;
        t_requestRouted = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        // A request the library refused unparsed (too long, malformed) may
        // leave junk behind it: end the connection rather than read on.
        if (!ok || closed || !t_requestRouted) break;
      }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }

  // Waits for the next request's first byte in short slices, so that a stop
  // is noticed promptly.
  bool WaitForRequest(int sock) {
    for (int waited = 0; waited < limits_.keepAliveIdleMs && is_running(); waited += 100) {
      pollfd p{sock, POLLIN, 0};
      int r = ::poll(&p, 1, 100);
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return false;
    }
    return false;
  }

  ServerLimits limits_;
};

// Printable ASCII only, cut short: the log never carries raw request bytes.
std::string LogText(std::string_view text, std::size_t max) {
  std::string out;
  for (char c : text.substr(0, max)) out += (c > 0x20 && c < 0x7F) ? c : '?';
  return out;
}

}  // namespace

struct ServiceServer {
  BoundedServer http;
  RateStore &store;
  std::FILE *log;
  ServiceServer(RateStore &s, const ServerLimits &limits, std::FILE *l) : http(limits), store(s), log(l) {}
};

namespace {

void Serve(ServiceServer &server, const httplib::Request &req, httplib::Response &res) {
  std::shared_ptr<const RateSnapshot> rates = CurrentRates(server.store);
  ServiceReply reply = AnswerRequest(*rates, req.target);
  res.status = reply.status;
  res.set_content(std::move(reply.body), reply.contentType);
}

void LogRequest(ServiceServer &server, const httplib::Request &req, const httplib::Response &res) {
  if (!server.log) return;
  std::string_view path, query;
  if (!SplitTarget(req.target, path, query)) path = req.target;
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t_requestStart).count();
  std::string line = LogText(req.method, 16) + " " + LogText(path, 200) + " " + std::to_string(res.status) + " " +
                     std::to_string(res.body.size()) + " " + std::to_string(micros) + "us\n";
  std::fwrite(line.data(), 1, line.size(), server.log);
  std::fflush(server.log);
}

}  // namespace

std::unique_ptr<ServiceServer> CreateServiceServer(RateStore &store, const ServerLimits &limits, std::FILE *log) {
  std::unique_ptr<ServiceServer> server(new ServiceServer(store, limits, log));
  ServiceServer *s = server.get();
  s->http.new_task_queue = [limits] { return new BoundedPool(limits.workers, limits.maxPending); };
  s->http.set_payload_max_length(64 * 1024);
  // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which
  // would let a second service bind the same port and take half the requests.
  s->http.set_socket_options([](socket_t sock) {
    int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  s->http.set_keep_alive_max_count(std::size_t(limits.keepAliveMaxRequests));
  s->http.set_keep_alive_timeout(std::max(1, limits.keepAliveIdleMs / 1000));
  s->http.Get("/currency", [s](const httplib::Request &req, httplib::Response &res) { Serve(*s, req, res); });
  s->http.Get("/d/quotes.csv", [s](const httplib::Request &req, httplib::Response &res) { Serve(*s, req, res); });
  // Absolute-form targets ("http://host/path?query", as a proxy client sends
  // them) do not match the routes above; answer them here the same way.
  s->http.set_pre_routing_handler([s](const httplib::Request &req, httplib::Response &res) {
    t_requestRouted = true;
    if (req.target.empty() || req.target[0] == '/') return httplib::Server::HandlerResponse::Unhandled;
    if (req.method != "GET" && req.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
    Serve(*s, req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  s->http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
    if (res.body.empty())
      res.set_content(res.status == 404 ? "Not found.\n" : "Request refused.\n", "text/plain");
  });
  s->http.set_logger([s](const httplib::Request &req, const httplib::Response &res) { LogRequest(*s, req, res); });
  return server;
}

void DestroyServiceServer(ServiceServer *server) { delete server; }

int BindServiceServer(ServiceServer &server, const std::string &host, int port) {
  if (port == 0) return server.http.bind_to_any_port(host);
  return server.http.bind_to_port(host, port) ? port : -1;
}

int RunServiceServer(ServiceServer &server) { return server.http.listen_after_bind(); }

void StopServiceServer(ServiceServer &server) { server.http.stop(); }

}  // namespace kelvix::service
