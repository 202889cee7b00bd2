// native_ports.h - the two ways a Linux process reaches the I/O ports: the x86 in/out
// instructions after ioperm (iopl for ports above 0x3FF), and the /dev/port device with
// pread/pwrite at the port's offset. BRDLIB_PORT_ACCESS=auto|ioperm|devport chooses
// (auto: ioperm, then /dev/port); BRDLIB_PORT_DEVICE names the device file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace brd::native {

/// One back end. Each primitive is one access of its width; a run of words is one
/// access per word, all at the one port. A port the back end cannot reach reads 0 and
/// takes no write.
class PortAccess {
public:
  virtual ~PortAccess() = default;
  /// "ioperm" or "/dev/port" (the device's path).
  virtual std::string name() const = 0;
  /// Makes [base, base + length) reachable; 0, or the errno of the refusal.
  virtual int grant(uint32_t base, uint32_t length) = 0;
  /// `width` is 1, 2 or 4 bytes.
  virtual uint32_t read(uint32_t port, unsigned width) = 0;
  virtual void write(uint32_t port, unsigned width, uint32_t value) = 0;
  virtual void read_words(uint32_t port, uint16_t *buffer, uint16_t count) = 0;
  virtual void write_words(uint32_t port, const uint16_t *buffer, uint16_t count) = 0;
};

/// The port instructions: null and the errno where the process may not use them (or
/// the processor has none).
std::unique_ptr<PortAccess> open_ioperm(int *error);
/// The port device at `path`: null and the errno where it cannot be opened for reading
/// and writing.
std::unique_ptr<PortAccess> open_devport(const char *path, int *error);

struct PortChoice {
  std::unique_ptr<PortAccess> access; // null: none could be had
  std::string reason;                 // then: which back ends failed, with their errno texts
};
/// The back end the environment asks for.
PortChoice choose_port_access();

/// The device file of the /dev/port back end: BRDLIB_PORT_DEVICE, default /dev/port.
std::string port_device_path();

} // namespace brd::native
