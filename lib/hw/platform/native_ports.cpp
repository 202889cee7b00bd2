// native_ports.cpp - the ioperm and /dev/port back ends and the choice between them.
#include "native_ports.h"

#include <bitset>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#define BRDLIB_HAVE_PORT_INSTRUCTIONS 1
#endif

namespace brd::native {
namespace {

constexpr uint32_t kPorts = 0x10000;
constexpr uint32_t kIopermLast = 0x3FF; // ports ioperm grants; above, iopl

bool is_set(const char *value) {
  return value && *value;
}

#ifdef BRDLIB_HAVE_PORT_INSTRUCTIONS
// The kernel keeps I/O permission per thread: a range granted on one thread is not
// granted on a thread made before. Each thread asks for what it touches, once.
struct ThreadGrants {
  std::bitset<kPorts> ports;
  bool all = false; // iopl(3) given
};

ThreadGrants &thread_grants() {
  thread_local std::unique_ptr<ThreadGrants> grants = std::make_unique<ThreadGrants>();
  return *grants;
}

int grant_here(uint32_t base, uint32_t length) {
  if (length == 0) return 0;
  if (base >= kPorts || length > kPorts - base) return EINVAL;
  ThreadGrants &g = thread_grants();
  if (g.all) return 0;
  uint32_t last = base + length - 1;
  // Above 0x3FF iopl, as older kernels grant no more through ioperm; where iopl is
  // refused (kernels that have dropped it) ioperm takes the range as a newer kernel does.
  if (last > kIopermLast && iopl(3) == 0) {
    g.all = true;
    return 0;
  }
  bool granted = true;
  for (uint32_t p = base; p <= last && granted; ++p)
    granted = g.ports[p];
  if (granted) return 0;
  if (ioperm(base, length, 1) != 0) return errno;
  for (uint32_t p = base; p <= last; ++p)
    g.ports[p] = true;
  return 0;
}

class IopermAccess : public PortAccess {
public:
  std::string name() const override { return "ioperm"; }
  int grant(uint32_t base, uint32_t length) override { return grant_here(base, length); }

  uint32_t read(uint32_t port, unsigned width) override {
    if (grant_here(port, width) != 0) return 0;
    auto p = static_cast<unsigned short>(port);
    switch (width) {
    case 1:
      return inb(p);
    case 2:
      return inw(p);
    default:
      return inl(p);
    }
  }
  void write(uint32_t port, unsigned width, uint32_t value) override {
    if (grant_here(port, width) != 0) return;
    auto p = static_cast<unsigned short>(port);
    switch (width) {
    case 1:
      outb(static_cast<unsigned char>(value), p);
      break;
    case 2:
      outw(static_cast<unsigned short>(value), p);
      break;
    default:
      outl(value, p);
      break;
    }
  }
  void read_words(uint32_t port, uint16_t *buffer, uint16_t count) override {
    if (grant_here(port, 2) != 0) {
      std::memset(buffer, 0, sizeof(uint16_t) * count);
      return;
    }
    insw(static_cast<unsigned short>(port), buffer, count);
  }
  void write_words(uint32_t port, const uint16_t *buffer, uint16_t count) override {
    if (grant_here(port, 2) != 0) return;
    outsw(static_cast<unsigned short>(port), buffer, count);
  }
};
#endif

// /dev/port is a file whose byte at offset N is port N. The bytes of a wider value
// are little-endian, as on the bus.
class DevPortAccess : public PortAccess {
public:
  DevPortAccess(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~DevPortAccess() override { ::close(fd_); }
  std::string name() const override { return path_; }
  int grant(uint32_t, uint32_t) override { return 0; } // the device reaches every port

  uint32_t read(uint32_t port, unsigned width) override {
    uint8_t bytes[4] = {};
    if (::pread(fd_, bytes, width, static_cast<off_t>(port)) != static_cast<ssize_t>(width))
      return 0;
    uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i)
      value |= uint32_t{bytes[i]} << (8 * i);
    return value;
  }
  void write(uint32_t port, unsigned width, uint32_t value) override {
    uint8_t bytes[4];
    for (unsigned i = 0; i < width; ++i)
      bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    (void)!::pwrite(fd_, bytes, width, static_cast<off_t>(port));
  }
  void read_words(uint32_t port, uint16_t *buffer, uint16_t count) override {
    for (uint16_t i = 0; i < count; ++i)
      buffer[i] = static_cast<uint16_t>(read(port, 2));
  }
  void write_words(uint32_t port, const uint16_t *buffer, uint16_t count) override {
    for (uint16_t i = 0; i < count; ++i)
      write(port, 2, buffer[i]);
  }

private:
  int fd_;
  std::string path_;
};

} // namespace

std::unique_ptr<PortAccess> open_ioperm(int *error) {
#ifdef BRDLIB_HAVE_PORT_INSTRUCTIONS
  // Asking for one port and giving it back touches no port: it tells whether the
  // process may have any.
  constexpr unsigned long kProbe = 0x80;
  if (ioperm(kProbe, 1, 1) != 0) {
    *error = errno;
    return nullptr;
  }
  ioperm(kProbe, 1, 0);
  *error = 0;
  return std::make_unique<IopermAccess>();
#else
  *error = ENOSYS; // no port instructions on this processor
  return nullptr;
#endif
}

std::unique_ptr<PortAccess> open_devport(const char *path, int *error) {
  int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  *error = 0;
  return std::make_unique<DevPortAccess>(fd, path);
}

std::string port_device_path() {
  const char *path = std::getenv("BRDLIB_PORT_DEVICE");
  return is_set(path) ? path : "/dev/port";
}

PortChoice choose_port_access() {
  PortChoice choice;
  const char *mode = std::getenv("BRDLIB_PORT_ACCESS");
  std::string wanted = is_set(mode) ? mode : "auto";
  bool ioperm_allowed = wanted == "auto" || wanted == "ioperm";
  bool devport_allowed = wanted == "auto" || wanted == "devport";
  if (!ioperm_allowed && !devport_allowed) {
    choice.reason = "BRDLIB_PORT_ACCESS=" + wanted + " is none of auto, ioperm, devport";
    return choice;
  }
  int error = 0;
  if (ioperm_allowed) {
    choice.access = open_ioperm(&error);
    if (choice.access) return choice;
    choice.reason = std::string("ioperm: ") + std::strerror(error);
  }
  if (devport_allowed) {
    std::string path = port_device_path();
    choice.access = open_devport(path.c_str(), &error);
    if (choice.access) {
      choice.reason.clear();
      return choice;
    }
    if (!choice.reason.empty()) choice.reason += "; ";
    choice.reason += path + ": " + std::strerror(error);
  }
  return choice;
}

} // namespace brd::native
