// native_fixture.h - the native platform on stand-ins made in a temporary folder: a
// regular file for the port device (the /dev/port back end), a table of port holders
// in the kernel's format, and a sysfs tree with PCI cards. The environment names them
// while the test runs.
#pragma once

#include "core/errors.h"
#include "hw/platform/native_platform.h"

#include "brdlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace brdtest {

/// Sets (or, with null, removes) an environment variable for one scope.
class ScopedEnv {
public:
  ScopedEnv(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
  std::string name_, old_;
  bool had_ = false;
};

/// A temporary folder removed with the object.
class TempDir {
public:
  TempDir() {
    static int serial = 0;
    path_ = ::testing::TempDir() + "brdlib_native_" + std::to_string(getpid()) + "_" +
            std::to_string(serial++);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  /// Writes `text` to the file `name` (folders made as needed); returns its path.
  std::string write(const std::string &name, const std::string &text) const {
    std::string p = file(name);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

private:
  std::string path_;
};

/// A PCI card of the fake sysfs tree.
struct FakePciCard {
  std::string name; // "0000:00:04.0"
  uint16_t vendor, device;
  uint32_t io = 0, io_length = 0x100;
  uint32_t memory = 0, memory_length = 0x1000;
  uint32_t irq = 0;
};

/// The native platform in use, its port device a file of 64 KiB of zeros.
class NativeTest : public ::testing::Test {
protected:
  static constexpr size_t kPortSpace = 0x10000;

  void SetUp() override {
    port_file_ = dir_.write("port", std::string(kPortSpace, '\0'));
    ioports_file_ = dir_.write("ioports", "");
    std::filesystem::create_directories(dir_.file("sys/bus/pci/devices"));
  }
  void TearDown() override {
    brdFree();
    brd::install_platform(nullptr);
  }

  /// Installs a NativePlatform made now, so that it reads the settings of the test.
  brd::NativePlatform &install() {
    auto made = std::make_unique<brd::NativePlatform>();
    brd::NativePlatform &p = *made;
    brd::install_platform(std::move(made));
    return p;
  }

  void add_card(const FakePciCard &card) {
    std::string d = "sys/bus/pci/devices/" + card.name + "/";
    char line[128];
    std::snprintf(line, sizeof line, "0x%04x\n", card.vendor);
    dir_.write(d + "vendor", line);
    std::snprintf(line, sizeof line, "0x%04x\n", card.device);
    dir_.write(d + "device", line);
    dir_.write(d + "irq", std::to_string(card.irq) + "\n");
    std::string resource;
    auto range = [&](uint64_t start, uint64_t length, uint64_t flags) {
      std::snprintf(line, sizeof line, "0x%016llx 0x%016llx 0x%016llx\n",
                    static_cast<unsigned long long>(start),
                    static_cast<unsigned long long>(length ? start + length - 1 : 0),
                    static_cast<unsigned long long>(flags));
      resource += line;
    };
    // BAR 0 memory (when any), BAR 1 I/O, the rest empty: the kernel's layout.
    range(card.memory, card.memory ? card.memory_length : 0, card.memory ? 0x40200 : 0);
    range(card.io, card.io ? card.io_length : 0, card.io ? 0x40101 : 0);
    for (int i = 2; i < 13; ++i)
      range(0, 0, 0);
    dir_.write(d + "resource", resource);
    if (card.memory) dir_.write(d + "resource0", std::string(card.memory_length, '\0'));
  }

  /// The port file's bytes at [port, port + n).
  std::vector<uint8_t> port_bytes(uint32_t port, size_t n) {
    std::ifstream in(port_file_, std::ios::binary);
    in.seekg(port);
    std::vector<uint8_t> bytes(n);
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(n));
    return bytes;
  }
  void put_port_bytes(uint32_t port, const std::vector<uint8_t> &bytes) {
    std::fstream f(port_file_, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(port);
    f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  TempDir dir_;
  std::string port_file_, ioports_file_;
  ScopedEnv access_{"BRDLIB_PORT_ACCESS", "devport"};
  ScopedEnv device_{"BRDLIB_PORT_DEVICE", nullptr};
  ScopedEnv ioports_{"BRDLIB_IOPORTS", nullptr};
  ScopedEnv sysfs_{"BRDLIB_SYSFS_ROOT", nullptr};
  ScopedEnv quiet_{"BRDLIB_QUIET", nullptr};

  /// Points the settings at the stand-ins (after SetUp made them).
  void use_stand_ins() {
    setenv("BRDLIB_PORT_DEVICE", port_file_.c_str(), 1);
    setenv("BRDLIB_IOPORTS", ioports_file_.c_str(), 1);
    setenv("BRDLIB_SYSFS_ROOT", dir_.file("sys").c_str(), 1);
  }
};

} // namespace brdtest
