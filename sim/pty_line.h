// pty_line.h - the far end of a serial line, on the master side of a pseudo-terminal:
// a thread of its own hands what arrives to a peer and sends back what it answers.
// The library opens the slave side as it would open a serial port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sim {

/// What answers on the line.
class LinePeer {
public:
  virtual ~LinePeer() = default;
  /// `count` bytes arrived; what to send back is appended to `reply`. Called on the
  /// line's thread.
  virtual void receive(const uint8_t *bytes, size_t count, std::vector<uint8_t> &reply) = 0;
};

class PtyLine {
public:
  /// Opens a pseudo-terminal (raw, so nothing is echoed before the library sets the
  /// line up) and serves `peer`, which must outlive the line, on a thread of its own.
  /// Null when no pseudo-terminal or thread can be had; `*error` says why.
  static std::unique_ptr<PtyLine> open(LinePeer &peer, std::string *error);
  /// Stops the thread and waits for it, then closes the terminal.
  ~PtyLine();
  PtyLine(const PtyLine &) = delete;
  PtyLine &operator=(const PtyLine &) = delete;

  /// The slave side's path (/dev/pts/N).
  const std::string &terminal() const { return terminal_; }

private:
  PtyLine(LinePeer &peer, int master, int slave, const int stop[2], std::string terminal);
  void run();
  void wait_for_stop();
  bool send(const std::vector<uint8_t> &reply);

  LinePeer &peer_;
  int master_;
  int slave_; // held open, so that the master never sees the line hung up
  int stop_read_;
  int stop_write_;
  std::string terminal_;
  std::thread thread_;
};

} // namespace sim
