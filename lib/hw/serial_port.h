// serial_port.h - one serial line of the host: opened at 9600 baud 8N1, raw, without
// flow control, with DTR and RTS raised; whole writes and reads with a time-out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brd {

class SerialPort {
public:
  enum class OpenResult : uint8_t {
    Done,
    NoDevice, // the device cannot be opened (missing, no access)
    Refused,  // it opened, but would not take the line settings (not a terminal)
  };

  /// How long a read waits at most: `per_byte_ms` for each byte asked for, plus `base_ms`.
  struct ReadTimeout {
    uint32_t per_byte_ms = 0;
    uint32_t base_ms = 0;
  };

  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort &) = delete;
  SerialPort &operator=(const SerialPort &) = delete;

  /// Closes what is open, then opens the terminal device at `path` (an existing device
  /// only) and sets the line up. After a failure nothing is open.
  OpenResult open(const char *path, ReadTimeout timeout);
  void close();
  bool is_open() const { return fd_ >= 0; }

  /// Writes all `count` bytes; false when the port is not open or the write fails.
  bool write(const uint8_t *bytes, size_t count);
  /// Reads exactly `count` bytes within the read time-out; false when fewer came (how
  /// many did is left in `*got`), the port is not open or the read fails.
  bool read(uint8_t *bytes, size_t count, size_t *got);
  /// Drops whatever was received and not read yet (a reply that came too late).
  void discard_input();

private:
  int fd_ = -1;
  ReadTimeout timeout_{};
};

} // namespace brd
