// pty_line.cpp - a pseudo-terminal's master side served on a thread, stopped through
// a pipe that the thread polls beside the terminal.
#include "pty_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

std::string failed(const char *what) {
  return std::string("cannot make the serial line: ") + what + ": " + std::strerror(errno);
}

void close_all(std::initializer_list<int> fds) {
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
}

// The slave side opened and made raw; -1 when it cannot be.
int open_slave(int master, std::string *terminal, std::string *error) {
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    *error = failed("unlockpt");
    return -1;
  }
  int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    *error = failed(name);
    return -1;
  }
  termios tio{};
  if (tcgetattr(slave, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
  }
  *terminal = name;
  return slave;
}

} // namespace

std::unique_ptr<PtyLine> PtyLine::open(LinePeer &peer, std::string *error) {
  error->clear();
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) {
    *error = failed("posix_openpt");
    return nullptr;
  }
  std::string terminal;
  int slave = open_slave(master, &terminal, error);
  int stop[2] = {-1, -1};
  if (slave >= 0 && pipe2(stop, O_CLOEXEC) != 0) *error = failed("pipe");
  // Replies are written without blocking, so that a stop is never held up by a full
  // line.
  if (stop[0] >= 0 && fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0)
    *error = failed("fcntl");
  if (!error->empty()) {
    close_all({master, slave, stop[0], stop[1]});
    return nullptr;
  }
  std::unique_ptr<PtyLine> line(new PtyLine(peer, master, slave, stop, std::move(terminal)));
  try {
    line->thread_ = std::thread(&PtyLine::run, line.get());
  } catch (const std::system_error &e) {
    *error = std::string("cannot make the serial line: ") + e.what();
    return nullptr;
  }
  return line;
}

PtyLine::PtyLine(LinePeer &peer, int master, int slave, const int stop[2], std::string terminal)
    : peer_(peer), master_(master), slave_(slave), stop_read_(stop[0]), stop_write_(stop[1]),
      terminal_(std::move(terminal)) {}

PtyLine::~PtyLine() {
  if (thread_.joinable()) {
    char byte = 1;
    while (::write(stop_write_, &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  close_all({master_, slave_, stop_read_, stop_write_});
}

void PtyLine::wait_for_stop() {
  pollfd stop{stop_read_, POLLIN, 0};
  while (::poll(&stop, 1, -1) < 0 && errno == EINTR) {
  }
}

void PtyLine::run() {
  std::vector<uint8_t> reply;
  uint8_t chunk[256];
  for (;;) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {stop_read_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    errno = 0;
    ssize_t n = (fds[0].revents & POLLIN) ? ::read(master_, chunk, sizeof chunk) : -1;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return wait_for_stop(); // the line is gone (never, while the slave is held)
    reply.clear();
    peer_.receive(chunk, static_cast<size_t>(n), reply);
    if (!send(reply)) return;
  }
}

// False when the line was stopped before the reply was out.
bool PtyLine::send(const std::vector<uint8_t> &reply) {
  size_t done = 0;
  while (done < reply.size()) {
    ssize_t n = ::write(master_, reply.data() + done, reply.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return true; // dropped, as on a dead line
    pollfd fds[2] = {{master_, POLLOUT, 0}, {stop_read_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return true;
    if (fds[1].revents) return false;
  }
  return true;
}

} // namespace sim
