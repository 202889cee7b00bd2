// native_platform_test.cpp - the native platform without boards: the driver missing
// where no port back end can be had (and why, on standard error), the /dev/port back
// end end to end against a regular file, the kernel's table of port holders, and PCI
// cards from a fake sysfs tree and from this machine's.
#include "native_fixture.h"

#include "core/registry.h"
#include "hw/platform/native_ioports.h"
#include "hw/platform/native_pci.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using brdtest::FakePciCard;
using brdtest::NativeTest;
using brdtest::ScopedEnv;

std::string last_text() {
  return brd::last_error_text();
}

class NativeOpen : public NativeTest {};

// This kernel refuses the port instructions and has no /dev/port: brdInit fails as
// where the driver is not installed, with one line naming both back ends.
TEST_F(NativeOpen, WithoutAnyBackEndTheDriverIsNotInstalledAndTheReasonNamesBoth) {
  int probe_error = 0;
  if (brd::native::open_ioperm(&probe_error)) GTEST_SKIP() << "this process may use ioperm";
  ScopedEnv access("BRDLIB_PORT_ACCESS", nullptr);
  std::string missing = dir_.file("no-such-port-device");
  ScopedEnv device("BRDLIB_PORT_DEVICE", missing.c_str());
  install();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(brdInit(BRDLIB_HEADER_VERSION), 17);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(last_text(), "BRDLIB driver is not installed");
  EXPECT_EQ(err, "brdlib: BRDLIB driver is not installed: no port access (ioperm: " +
                     std::string(std::strerror(probe_error)) + "; " + missing +
                     ": No such file or directory)\n");
}

TEST_F(NativeOpen, TheReasonNamesOnlyTheBackEndAskedFor) {
  static const struct {
    const char *access;
    const char *reason; // after "no port access (", with @ for the device path
  } cases[] = {
      {"devport", "@: No such file or directory"},
      {"dma", "BRDLIB_PORT_ACCESS=dma is none of auto, ioperm, devport"},
  };
  std::string missing = dir_.file("absent");
  ScopedEnv device("BRDLIB_PORT_DEVICE", missing.c_str());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.access);
    ScopedEnv access("BRDLIB_PORT_ACCESS", c.access);
    install();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(brdInit(BRDLIB_HEADER_VERSION), 17);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string reason = c.reason;
    if (size_t at = reason.find('@'); at != std::string::npos) reason.replace(at, 1, missing);
    EXPECT_EQ(err, "brdlib: BRDLIB driver is not installed: no port access (" + reason + ")\n");
    brdFree();
  }
  int probe_error = 0;
  if (brd::native::open_ioperm(&probe_error)) return; // ioperm alone would open
  ScopedEnv access("BRDLIB_PORT_ACCESS", "ioperm");
  install();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(brdInit(BRDLIB_HEADER_VERSION), 17);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "brdlib: BRDLIB driver is not installed: no port access (ioperm: " +
                std::string(std::strerror(probe_error)) + ")\n");
}

TEST_F(NativeOpen, QuietKeepsTheReasonBack) {
  ScopedEnv access("BRDLIB_PORT_ACCESS", "devport");
  ScopedEnv device("BRDLIB_PORT_DEVICE", dir_.file("absent").c_str());
  ScopedEnv quiet("BRDLIB_QUIET", "1");
  install();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(brdInit(BRDLIB_HEADER_VERSION), 17);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(NativeOpen, TheDevicePortBackEndOpensWithTheLibrarysVersion) {
  use_stand_ins();
  brd::NativePlatform &p = install();
  ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0) << last_text();
  EXPECT_EQ(p.port_access_name(), port_file_);
  uint32_t version = 0;
  EXPECT_TRUE(p.driver_version(brd::NativePlatform::kDriverHandle, &version));
  EXPECT_EQ(version, uint32_t{BRDLIB_HEADER_VERSION});
}

// A raw board's ports through the /dev/port back end: one pread or pwrite of the
// primitive's width at the port's offset, little-endian; a run of words stays at its
// one port.
class DevPortEndToEnd : public NativeTest {
protected:
  void SetUp() override {
    NativeTest::SetUp();
    use_stand_ins();
    setenv("BRDLIB_QUIET", "1", 1); // the raw board's interrupt cannot be polled
    install();
    ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0) << last_text();
    BRDINITPARAMS params{};
    params.BaseAddress = 0x300;
    params.IntLevel = 5;
    params.RangeLength = 16;
    ASSERT_EQ(brdInitBoard(BRDTYPE_RAW, &params, &handle_), 0) << last_text();
  }
  BRDHANDLE handle_ = 0;
};

TEST_F(DevPortEndToEnd, WritesLandAtThePortsOffsetWithTheirWidthLittleEndian) {
  static const struct {
    BRDERROR (*write)(uint32_t, uint32_t);
    uint32_t port, value;
    std::vector<uint8_t> bytes; // at the port, and the byte after stays 0
  } cases[] = {
      {brdOutp, 0x301, 0x1A5, {0xA5}},
      {brdOutpw, 0x302, 0xAB1234, {0x34, 0x12}},
      {brdOutpl, 0x308, 0x89ABCDEF, {0xEF, 0xCD, 0xAB, 0x89}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.port);
    ASSERT_EQ(c.write(c.port, c.value), 0);
    std::vector<uint8_t> expected = c.bytes;
    expected.push_back(0);
    EXPECT_EQ(port_bytes(c.port, expected.size()), expected);
  }
  EXPECT_EQ(port_bytes(0x300, 1), std::vector<uint8_t>{0}); // nothing before
}

TEST_F(DevPortEndToEnd, ReadsTakeThePortsBytesWithTheirWidth) {
  put_port_bytes(0x304, {0x11, 0x22, 0x33, 0x44, 0x55});
  uint8_t b = 0;
  uint16_t w = 0;
  uint32_t l = 0;
  ASSERT_EQ(brdInp(0x305, &b), 0);
  ASSERT_EQ(brdInpw(0x305, &w), 0);
  ASSERT_EQ(brdInpl(0x304, &l), 0);
  EXPECT_EQ(b, 0x22);
  EXPECT_EQ(w, 0x3322);
  EXPECT_EQ(l, 0x44332211u);
  uint8_t reg = 0;
  ASSERT_EQ(brdRegisterRead(handle_, 6, &reg), 0); // base-relative
  EXPECT_EQ(reg, 0x33);
}

TEST_F(DevPortEndToEnd, WordRunsStayAtTheirOnePort) {
  uint16_t out[3] = {0x0102, 0x0304, 0x0506};
  ASSERT_EQ(brdOutpws(0x30A, out, 3), 0);
  // Every word went to 0x30A: the last one is what the port holds, 0x30C is untouched.
  EXPECT_EQ(port_bytes(0x30A, 4), (std::vector<uint8_t>{0x06, 0x05, 0, 0}));
  put_port_bytes(0x30A, {0xCD, 0xAB, 0x77, 0x77});
  uint16_t in[3] = {};
  ASSERT_EQ(brdInpws(0x30A, in, 0x10003), 0); // the count's low 16 bits: 3 words
  for (uint16_t word : in)
    EXPECT_EQ(word, 0xABCD);
}

// The kernel's table of port holders, in its own format.
TEST(NativeIoports, AHolderIsALeafThatOverlapsTheRange) {
  brdtest::TempDir dir;
  std::string table = dir.write("ioports", "0000-001f : dma1\n"
                                           "0060-0060 : keyboard\n"
                                           "0000-0cf7 : PCI Bus 0000:00\n"
                                           "  0278-027a : parport0\n"
                                           "  0300-0307 : pata\n"
                                           "0d00-ffff : PCI Bus 0000:00\n"
                                           "  e000-efff : PCI Bus 0000:02\n"
                                           "    e000-e0ff : 0000:02:00.0\n"
                                           "    e100-e1ff : 0000:02:00.1\n"
                                           "      e100-e11f : e1000\n"
                                           "  f000-f0ff : PCI Bus 0000:03\n");
  static const struct {
    uint32_t base, length;
    const char *holder;
  } cases[] = {
      {0x300, 8, "pata"},          {0x308, 8, ""},       {0x270, 0x10, "parport0"},
      {0x27B, 5, ""},              {0x60, 1, "keyboard"}, {0x61, 4, ""},
      {0x10, 0x10, "dma1"},        {0xE180, 0x10, ""},   {0xE0E0, 0x20, ""},
      {0xE110, 0x20, "e1000"},     {0xF000, 0x10, ""},
      {0x300, 0, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(brd::native::ioports_holder(table, c.base, c.length), c.holder)
        << std::hex << c.base << "+" << c.length;
  // Seen without privilege every range reads 0000-0000: nothing can be told.
  std::string hidden = dir.write("hidden", "0000-0000 : dma1\n0000-0000 : pata\n");
  EXPECT_EQ(brd::native::ioports_holder(hidden, 0, 0x400), "");
  EXPECT_EQ(brd::native::ioports_holder(dir.file("absent"), 0x300, 8), "");
}

class NativeRegistration : public NativeTest {
protected:
  void open_with_table(const std::string &table) {
    dir_.write("ioports", table);
    use_stand_ins();
    setenv("BRDLIB_QUIET", "1", 1);
    install();
    ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0) << last_text();
    unsetenv("BRDLIB_QUIET");
  }
  BRDERROR init_raw(uint16_t base, uint16_t length, BRDHANDLE *handle) {
    BRDINITPARAMS params{};
    params.BaseAddress = base;
    params.RangeLength = length;
    return brdInitBoard(BRDTYPE_RAW, &params, handle);
  }
};

TEST_F(NativeRegistration, ARangeAKernelDriverHoldsIsRefusedAndTheHolderNamed) {
  open_with_table("0000-0cf7 : PCI Bus 0000:00\n  0378-037a : parport0\n");
  BRDHANDLE handle = 99;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(init_raw(0x370, 16, &handle), 19);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(last_text(), "WINDRIVER BOARD INITIALIZATION FAILURE");
  EXPECT_EQ(err, "brdlib: ports 0x370-0x37f are held by the kernel driver \"parport0\" (" +
                     ioports_file_ + ")\n");
  setenv("BRDLIB_QUIET", "1", 1); // the raw board's interrupt cannot be polled
  EXPECT_EQ(init_raw(0x380, 16, &handle), 0) << last_text(); // the bus window is free
  EXPECT_EQ(handle, 0); // the refused board left its slot free
}

// The FIFO family registers 8 bytes, its registers take 16: a driver holding the upper
// half refuses the board.
TEST_F(NativeRegistration, TheWholeSpanOfTheRegistersIsChecked) {
  open_with_table("0308-030f : sensor\n");
  BRDINITPARAMS params{};
  params.BaseAddress = 0x300;
  params.IntLevel = 5;
  BRDHANDLE handle = 99;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(brdInitBoard(BRD_KORMAN, &params, &handle), 19);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ports 0x300-0x30f are held by the kernel driver \"sensor\""),
            std::string::npos)
      << err;
}

// PCI cards from a fake sysfs tree: TESSIN's IDs in two slots; the one asked for is
// taken with its I/O base, interrupt and memory range, mapped through resource0.
class NativePci : public NativeTest {
protected:
  void SetUp() override {
    NativeTest::SetUp();
    add_card({"0000:00:02.0", 0x6D2F, 0x0800, 0xD000, 0x100, 0, 0, 10});
    add_card({"0000:00:04.0", 0x6D2F, 0x0800, 0xE000, 0x100, 0xFEB04000, 0x1000, 11});
    add_card({"0000:00:01.0", 0x8086, 0x1237, 0xC000, 0x40, 0, 0, 0});
    use_stand_ins();
    setenv("BRDLIB_QUIET", "1", 1); // TESSIN's interrupt cannot be polled
    install();
    ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0) << last_text();
  }
  BRDERROR init(uint8_t slot, uint16_t vendor, BRDINITPARAMS *block) {
    *block = BRDINITPARAMS{};
    auto *pci = reinterpret_cast<BRDPCIINITPARAMS *>(block);
    pci->SlotSelector = slot;
    pci->VendorId = vendor;
    pci->DeviceId = vendor ? 0x0800 : 0;
    BRDHANDLE handle = 0;
    return brdPCIInitBoard(BRD_TESSIN, block, &handle);
  }
};

TEST_F(NativePci, ScanGoesInBusOrder) {
  brd::PciScan scan;
  brd::native::pci_scan(dir_.file("sys"), 0x6D2F, 0x0800, &scan);
  ASSERT_EQ(scan.count, 2u);
  EXPECT_EQ(scan.cards[0].slot, 2u);
  EXPECT_EQ(scan.cards[1].slot, 4u);
  EXPECT_EQ(scan.cards[1].bus, 0u);
  EXPECT_EQ(scan.cards[1].function, 0u);
}

TEST_F(NativePci, TheCardInTheSlotAskedForIsFoundWithItsResources) {
  BRDINITPARAMS block;
  ASSERT_EQ(init(4, 0, &block), 0) << last_text();
  const auto &out = *reinterpret_cast<const BRDPCIINITPARAMS *>(&block);
  EXPECT_EQ(+out.IoBase[0], 0xE000u);
  EXPECT_EQ(+out.IoBase[1], 0u);
  EXPECT_EQ(+out.Interrupt[0], 11u);
  EXPECT_EQ(+out.MemoryBase[0], 0xFEB04000u);
  EXPECT_NE(+out.MemoryMapped[0], 0u); // where resource0 is mapped in this process
  EXPECT_NE(+out.MemoryMapped[0], 0xFEB04000u);
  BoardInfo *board = brd::board_info(0);
  EXPECT_EQ(+board->Config.BaseAddress, 0xE000);
  EXPECT_EQ(+board->Config.IntLevel, 11);
}

TEST_F(NativePci, ACardNotInTheSlotOrNotThereIsRefused) {
  BRDINITPARAMS block;
  EXPECT_EQ(init(7, 0, &block), 14);
  EXPECT_EQ(last_text(), "INVALID BOARD TYPE SPECIFIED");
  EXPECT_EQ(init(4, 0x1234, &block), 2);
  EXPECT_EQ(last_text(), "BRDLIB driver unable to find PCI card");
}

// This machine's own PCI bus: the scan runs and finds no card of ours.
TEST(NativeRealSysfs, TheScanFindsNothingOfOurs) {
  brd::PciScan scan;
  scan.count = 99;
  brd::native::pci_scan("/sys", 0x6D2F, 0x0800, &scan);
  EXPECT_EQ(scan.count, 0u);
  brd::native::pci_scan("/sys", 0x6D2F, 0x0C26, &scan);
  EXPECT_EQ(scan.count, 0u);
}

} // namespace

namespace {

class NativeInterruptSetup : public brdtest::NativeTest {
protected:
  void SetUp() override {
    NativeTest::SetUp();
    use_stand_ins();
    install();
    ASSERT_EQ(brdInit(BRDLIB_HEADER_VERSION), 0) << brd::last_error_text();
  }
};

// A node named for the board's interrupt that cannot be opened: the interrupt is not
// enabled, and the node and its errno text are on standard error.
TEST_F(NativeInterruptSetup, AUioNodeThatCannotBeOpenedRefusesTheInterrupt) {
  std::string node = dir_.file("uio9");
  brdtest::ScopedEnv uio("BRDLIB_UIO_IRQ9", node.c_str());
  BRDINITPARAMS params{};
  params.BaseAddress = 0x300;
  params.IntLevel = 9;
  params.RangeLength = 8;
  BRDHANDLE handle = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(brdInitBoard(BRDTYPE_RAW, &params, &handle), 2);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(brd::last_error_text(), std::string("WD_IntEnable FAILED"));
  EXPECT_EQ(err, "brdlib: interrupt 9: " + node + ": No such file or directory\n");
}

// SCHED_FIFO where the process may have it; where it may not, one line however often
// it is asked. Either way the call succeeds.
TEST_F(NativeInterruptSetup, SystemPrioritySucceedsAndSaysAtMostOnceWhenRefused) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(brdSetSystemPriority(0), 0);
  EXPECT_EQ(brdSetSystemPriority(0), 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
  if (!err.empty()) {
    EXPECT_EQ(err.rfind("brdlib: brdSetSystemPriority: SCHED_FIFO refused (", 0), 0u);
  }
}

} // namespace
