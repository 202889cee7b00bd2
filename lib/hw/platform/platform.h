// platform.h - the driver platform: everything the library needs from below it
// (port transfers, the clock and sleep; driver connection, card registration and
// interrupts are added beside them). Two implementations: the simulated machine
// and native Linux port I/O.
#pragma once

#include <cstdint>
#include <memory>

namespace brd {

class Platform {
public:
  virtual ~Platform() = default;

  // Port transfers: exactly one bus access of the stated width per value.
  virtual uint8_t in8(uint32_t port) = 0;
  virtual uint16_t in16(uint32_t port) = 0;
  virtual uint32_t in32(uint32_t port) = 0;
  virtual void out8(uint32_t port, uint8_t value) = 0;
  virtual void out16(uint32_t port, uint16_t value) = 0;
  virtual void out32(uint32_t port, uint32_t value) = 0;
  /// `count` words, all from the one port (a FIFO data register).
  virtual void ins16(uint32_t port, uint16_t *buffer, uint16_t count) = 0;
  /// `count` words, all to the one port.
  virtual void outs16(uint32_t port, const uint16_t *buffer, uint16_t count) = 0;

  /// Elapsed milliseconds from a fixed origin, wrapping at 2^32.
  virtual uint32_t time_ms() = 0;
  virtual void sleep_ms(uint32_t ms) = 0;
};

namespace detail {
extern Platform *g_platform;
Platform &make_default_platform();
} // namespace detail

/// The platform in use; made from the environment (BRDLIB_PLATFORM) on first use.
inline Platform &platform() {
  Platform *p = detail::g_platform;
  return p ? *p : detail::make_default_platform();
}

/// Replaces the platform in use (tests install their own). Not to be called while
/// another thread uses the library.
void install_platform(std::unique_ptr<Platform> platform);

} // namespace brd
