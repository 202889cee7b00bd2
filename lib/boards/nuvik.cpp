// nuvik.cpp - the NUVIK module (43): a board on a serial line instead of the bus,
// driven by one request frame per command and, for the two reads, one reply frame.
// Its initialisation opens the line, which every NUVIK board of the library shares,
// and fills a slot that registers nothing but has its context and lock.
#include "board_init.h"
#include "board_list.h"
#include "board_release.h"
#include "descriptor.h"

#include "core/registry.h"
#include "hw/platform/platform.h"
#include "hw/serial_port.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>

namespace brd {
namespace {

// Frames, both ways: "22", command, payload length, payload.
constexpr uint8_t kSync = 0x32;
constexpr size_t kHeader = 4;
constexpr size_t kMaxPayload = 4;
constexpr size_t kReplySize = kHeader + 1; // every reply is read as its header and one byte
constexpr size_t kReplyLengthAt = 3;
constexpr uint8_t kFlagged = 0xFF; // reply length of a failed command

// Commands of the board's firmware.
constexpr uint8_t kWriteEeprom = 0x03;
constexpr uint8_t kReadEeprom = 0x05;
constexpr uint8_t kSetPortConfig = 0x07;
constexpr uint8_t kOutputByte = 0x09;
constexpr uint8_t kInputByte = 0x0B;
constexpr uint8_t kPwmConfig = 0x0F;
constexpr uint8_t kWatchdogEnable = 0x17;

constexpr uint8_t kPorts = 2;
constexpr SerialPort::ReadTimeout kReadTimeout{.per_byte_ms = 1, .base_ms = 1000};

// Results. A failed transaction, a bad argument among them, records no message.
constexpr BRDERROR kFailed = 34;
constexpr BRDERROR kNoLine = 255; // the line cannot be opened; no message either

// The library's one serial line. Its lock keeps a request and its reply together
// when NUVIK boards on two handles are used at once (a board lock covers one handle),
// and keeps the line from being opened again or closed under a transaction. Never
// destroyed: a thread still running at exit may reach it.
struct Link {
  std::mutex mutex;
  SerialPort port;
};
Link &serial_link() {
  static Link *const line = new Link;
  return *line;
}

bool any_nuvik_in_use() {
  for (uint16_t handle = 0; handle < kMaxBoards; ++handle) {
    const BoardInfo *board = board_info(handle);
    if (slot_in_use(board) && board->Config.BoardType == BRD_NUVIK) return true;
  }
  return false;
}

// The frame is written in one piece; it is traced once it is on the line.
bool send(SerialPort &port, uint8_t command, std::initializer_list<uint8_t> payload) {
  uint8_t frame[kHeader + kMaxPayload] = {kSync, kSync, command,
                                          static_cast<uint8_t>(payload.size())};
  std::copy(payload.begin(), payload.end(), frame + kHeader);
  size_t size = kHeader + payload.size();
  if (!port.write(frame, size)) return false;
  platform().serial_traffic(true, frame, size);
  return true;
}

BRDERROR request(uint8_t command, std::initializer_list<uint8_t> payload) {
  Link &line = serial_link();
  std::lock_guard lock(line.mutex);
  return send(line.port, command, payload) ? 0 : kFailed;
}

// A reply that came after its request had given up is dropped first, so that it is
// not taken for the answer to this one.
BRDERROR query(uint8_t command, std::initializer_list<uint8_t> payload, uint8_t *value) {
  Link &line = serial_link();
  std::lock_guard lock(line.mutex);
  line.port.discard_input();
  if (!send(line.port, command, payload)) return kFailed;
  uint8_t reply[kReplySize] = {};
  size_t got = 0;
  bool whole = line.port.read(reply, kReplySize, &got);
  if (got) platform().serial_traffic(false, reply, got);
  if (!whole || reply[kReplyLengthAt] == kFlagged) return kFailed;
  *value = reply[kHeader];
  return 0;
}

uint8_t low(uint32_t address) {
  return static_cast<uint8_t>(address);
}
uint8_t high(uint32_t address) {
  return static_cast<uint8_t>(address >> 8);
}

BRDERROR set_port_config(BoardInfo *, void *record) {
  const auto *dio = static_cast<const BRDDIOPARAMS *>(record);
  if (dio->Port >= kPorts || dio->Config > 1) return kFailed;
  return request(kSetPortConfig, {dio->Port, dio->Config});
}

BRDERROR output_byte(BoardInfo *, void *record) {
  const auto *dio = static_cast<const BRDDIOPARAMS *>(record);
  if (dio->Port >= kPorts) return kFailed;
  return request(kOutputByte, {dio->Port, dio->Value});
}

BRDERROR input_byte(BoardInfo *, void *record) {
  auto *dio = static_cast<BRDDIOPARAMS *>(record);
  if (dio->Port >= kPorts) return kFailed;
  uint8_t value = 0;
  if (BRDERROR rc = query(kInputByte, {dio->Port}, &value)) return rc;
  dio->Value = value;
  return 0;
}

BRDERROR read_eeprom(BoardInfo *, void *record) {
  auto *at = static_cast<BRDADDRDATA *>(record);
  uint8_t value = 0;
  if (BRDERROR rc = query(kReadEeprom, {low(at->Address), high(at->Address)}, &value)) return rc;
  at->Data = value;
  return 0;
}

BRDERROR write_eeprom(BoardInfo *, void *record) {
  const auto *at = static_cast<const BRDADDRDATA *>(record);
  return request(kWriteEeprom, {low(at->Address), high(at->Address), at->Data});
}

// Only the low byte of the first timer goes to the board.
BRDERROR watchdog_enable(BoardInfo *, void *record) {
  const auto *wd = static_cast<const BRDWDPARAMS *>(record);
  if (wd->Options != 0) return kFailed;
  return request(kWatchdogEnable, {low(wd->Timer16)});
}

// The record's first four bytes, passed through as they are.
BRDERROR pwm_config(BoardInfo *, void *record) {
  uint8_t bytes[4];
  std::memcpy(bytes, record, sizeof bytes);
  return request(kPwmConfig, {bytes[0], bytes[1], bytes[2], bytes[3]});
}

constexpr BoardResources kResources{.isa = BoardResources::Isa::Nothing, .family = 43};

// The slot is freed as on any board; the line stays open while a NUVIK board is.
BRDERROR release(uint16_t handle) {
  BRDERROR rc = simple_release(handle);
  Link &line = serial_link();
  std::lock_guard lock(line.mutex);
  if (!any_nuvik_in_use()) line.port.close();
  return rc;
}

// Nothing on the bus to check: any base address and interrupt level.
constexpr BoardModule kNuvik{
    .base_low = 0, .base_high = 0xFFFF, .irq = {kAnyLevel}, .release = release};

// The line first (opened again, should it be open), then the slot.
BRDERROR init(BoardInfo *, void *record) {
  Link &line = serial_link();
  std::lock_guard lock(line.mutex);
  std::string device = platform().serial_device();
  switch (line.port.open(device.c_str(), kReadTimeout)) {
  case SerialPort::OpenResult::NoDevice:
    return kNoLine;
  case SerialPort::OpenResult::Refused:
    return kFailed;
  case SerialPort::OpenResult::Done:
    break;
  }
  BRDERROR rc = init_board(kNuvik, kResources, static_cast<BRDINITPARAMS *>(record));
  if (rc && !any_nuvik_in_use()) line.port.close();
  return rc;
}

} // namespace

constexpr auto kNuvikTable = command_table(std::array<Command, 9>{{
    {BRDCMD_INITBOARD, init},
    {BRDCMD_FREEBOARD, free_command},
    {BRDCMD_DIOINPUTBYTE, input_byte},
    {BRDCMD_DIOOUTPUTBYTE, output_byte},
    {BRDCMD_DIOSETPORTCONFIG, set_port_config},
    {BRDCMD_GETEEPROM, read_eeprom},
    {BRDCMD_SETEEPROM, write_eeprom},
    {BRDCMD_WATCHDOGENABLE, watchdog_enable},
    {BRDCMD_PWMCONFIG, pwm_config},
}});
static_assert(codes_unique(kNuvikTable));

constexpr BoardDescriptor kNuvikBoard{
    .type = BRD_NUVIK,
    .macros = {"BRD_NUVIK"},
    .router = RouterKind::Routed,
    .module = &kNuvik,
    .commands = kNuvikTable,
    .io = kResources,
    .conversions =
        conversions_both({.cls = AdClass::Bits16, .fixed_10v = true, .gain_shift = true}),
    .fpga_revision = true};

} // namespace brd
