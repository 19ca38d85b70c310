#pragma once
// A TCP relay between the program and the loopback server that can stop passing anything on,
// as a server that stops answering does (its computer frozen, the network cut): the connections
// stay open, new ones are taken and never answered, until it passes again.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/Loopback.h"

namespace qvtest {

class TStallingRelay {
 public:
  explicit TStallingRelay(int serverPort) : serverPort_(serverPort) {
    listen_ = qvtest::ListenOnLoopback(port_);
    if (listen_ >= 0) thread_ = std::thread([this] { Run(); });
  }
  ~TStallingRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
  }
  int Port() const { return port_; }
  void Stall(bool on) { stalled_ = on; }
  // The connections it relays now (taken and not yet closed by either side).
  int Connections() const { return connections_; }

 private:
  // One relayed connection. Each direction has a pump of its own, so a side that is busy writing
  // never keeps the other direction from flowing (one thread for both would block on a full
  // socket buffer while the peer blocks on ours).
  struct Pair {
    int fd[2] = {-1, -1};  // program's end, server's end
    std::thread pump[2];
    std::atomic<int> running{0};
  };

  int ConnectToServer() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(serverPort_));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }
  // Passes what `from` sends on to `to` while not stalled; an end or error on either side ends
  // both directions.
  void Pump(Pair& pair, int from, int to) {
    char buf[65536];
    while (!stop_) {
      if (stalled_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      pollfd p{from, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      if (stalled_) continue;
      ssize_t n = ::read(from, buf, sizeof buf);
      if (n <= 0) break;  // closed
      const char* data = buf;
      while (n > 0) {
        const ssize_t w = ::send(to, data, size_t(n), MSG_NOSIGNAL);
        if (w <= 0) break;
        data += w;
        n -= w;
      }
      if (n != 0) break;  // could not pass it all on
    }
    ::shutdown(pair.fd[0], SHUT_RDWR);
    ::shutdown(pair.fd[1], SHUT_RDWR);
    --pair.running;
  }
  void Start(int programFd) {
    auto pair = std::make_unique<Pair>();
    pair->fd[0] = programFd;
    pair->fd[1] = ConnectToServer();
    if (pair->fd[1] < 0) {
      ::close(programFd);
      return;
    }
    // Passed on at once, as the server and its client send: the delay for small packets would
    // make every round trip of the backup program wait for an acknowledgement.
    const int on = 1;
    for (const int fd : pair->fd) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Pair& p = *pair;
    p.running = 2;
    p.pump[0] = std::thread([this, &p] { Pump(p, p.fd[0], p.fd[1]); });
    p.pump[1] = std::thread([this, &p] { Pump(p, p.fd[1], p.fd[0]); });
    pairs_.push_back(std::move(pair));
  }
  static void Finish(Pair& p) {
    for (std::thread& t : p.pump)
      if (t.joinable()) t.join();
    for (int& fd : p.fd)
      if (fd >= 0) ::close(std::exchange(fd, -1));
  }
  void Run() {
    std::vector<int> waiting;  // taken while stalled
    while (!stop_) {
      if (!stalled_) {
        for (const int fd : waiting) Start(fd);
        waiting.clear();
      }
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0)
        if (const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0) waiting.push_back(fd);
      for (auto it = pairs_.begin(); it != pairs_.end();) {
        if ((*it)->running == 0) {
          Finish(**it);
          it = pairs_.erase(it);
        } else {
          ++it;
        }
      }
      connections_ = int(pairs_.size() + waiting.size());
    }
    for (auto& pair : pairs_) {
      ::shutdown(pair->fd[0], SHUT_RDWR);
      ::shutdown(pair->fd[1], SHUT_RDWR);
      Finish(*pair);
    }
    for (const int fd : waiting) ::close(fd);
  }

  int serverPort_;
  int listen_ = -1, port_ = 0;
  std::atomic<bool> stalled_{false}, stop_{false};
  std::atomic<int> connections_{0};
  std::vector<std::unique_ptr<Pair>> pairs_;
  std::thread thread_;
};

}  // namespace qvtest
