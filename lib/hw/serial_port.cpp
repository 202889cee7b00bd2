// serial_port.cpp - the host's serial line through termios: raw 9600 8N1, the modem
// lines up, and reads bounded by a deadline on the wall clock.
#include "serial_port.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace brd {
namespace {

using Clock = std::chrono::steady_clock;

// Raw 8 data bits, no parity, 1 stop bit, the receiver on, modem status ignored, no
// hardware or software flow control; a read returns what has come (the deadline is
// kept by poll, not by the driver's VTIME).
bool line_settings(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, B9600) != 0 || cfsetospeed(&tio, B9600) != 0) return false;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// DTR and RTS asserted. A line without modem control (a pseudo-terminal) has none to
// raise, which is no failure.
bool raise_modem_lines(int fd) {
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (ioctl(fd, TIOCMBIS, &lines) == 0) return true;
  return errno == ENOTTY || errno == EINVAL;
}

// Waits for `events` on `fd`; -1 waits without end. True when they came.
bool wait_for(int fd, short events, int timeout_ms) {
  for (;;) {
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (p.revents & events);
  }
}

int ms_until(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

SerialPort::~SerialPort() {
  close();
}

SerialPort::OpenResult SerialPort::open(const char *path, ReadTimeout timeout) {
  close();
  // Non-blocking, so that the open does not wait for a carrier and the reads and
  // writes wait in poll, where the deadline is kept.
  int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OpenResult::NoDevice;
  if (!line_settings(fd) || !raise_modem_lines(fd)) {
    ::close(fd);
    return OpenResult::Refused;
  }
  fd_ = fd;
  timeout_ = timeout;
  return OpenResult::Done;
}

void SerialPort::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

bool SerialPort::write(const uint8_t *bytes, size_t count) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && wait_for(fd_, POLLOUT, -1)) continue;
    return false;
  }
  return true;
}

bool SerialPort::read(uint8_t *bytes, size_t count, size_t *got) {
  *got = 0;
  if (fd_ < 0) return false;
  uint64_t wait_ms = uint64_t{timeout_.per_byte_ms} * count + timeout_.base_ms;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  while (*got < count) {
    if (!wait_for(fd_, POLLIN, ms_until(deadline))) return false; // time-out or hang-up
    ssize_t n = ::read(fd_, bytes + *got, count - *got);
    if (n > 0) {
      *got += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return false; // end of the line or a read error
  }
  return true;
}

void SerialPort::discard_input() {
  if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

} // namespace brd
