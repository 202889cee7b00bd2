// pseudo_terminal.h - a pseudo-terminal of the test's own, the test holding the master
// side as the far end of a serial line: the library opens the slave side by its path.
// Uses only the C library and gtest.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace brdtest {

class PseudoTerminal {
public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    const char *name = nullptr;
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
      name = ptsname(master_);
    if (name)
      path_ = name;
    else
      ADD_FAILURE() << "no pseudo-terminal";
  }
  ~PseudoTerminal() { hang_up(); }
  PseudoTerminal(const PseudoTerminal &) = delete;
  PseudoTerminal &operator=(const PseudoTerminal &) = delete;

  /// The slave side's path.
  const std::string &path() const { return path_; }

  /// What came from the slave side, as far as it has come within `wait_ms` of each piece.
  std::vector<uint8_t> read(size_t count, int wait_ms) {
    std::vector<uint8_t> bytes;
    while (master_ >= 0 && bytes.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, wait_ms) <= 0) break;
      uint8_t chunk[64];
      ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - bytes.size()));
      if (n <= 0) break;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
  }

  /// Sends `bytes` to the slave side.
  void write(const std::vector<uint8_t> &bytes) {
    EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  /// Closes the master side: the slave side sees the line hung up.
  void hang_up() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

private:
  int master_ = -1;
  std::string path_;
};

} // namespace brdtest
