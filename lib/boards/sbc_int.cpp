// sbc_int.cpp - arm and disarm hooks and the counter rate of the single-board computers
// with the 16-byte data-acquisition register set.
#include "sbc_int.h"

#include "board_regs.h"
#include "core/errors.h"
#include "sbc.h"

namespace brd::sbc {
namespace {

// Strobes of offset 0 that enable an interrupt source.
constexpr uint8_t kStrobeAd = 1;
constexpr uint8_t kStrobeType4 = 2;
constexpr uint8_t kStrobeDa = 4;
constexpr uint8_t kStrobeFifoReset = 0x10;

// Offset 4 bits.
constexpr uint8_t kEnableAd = 0x01;
constexpr uint8_t kEnableType4 = 0x02;
constexpr uint8_t kEnableDa = 0x04; // types 2 and 16
constexpr uint8_t kAdNotPaced = 0x10;

// Counter command register values.
constexpr uint8_t kAdPacerOn = 0x04;
constexpr uint8_t kAdPacerOff = 0x08;
constexpr uint8_t kDaPacerOn = 0x84;
constexpr uint8_t kDaPacerOff = 0x88;
constexpr uint8_t kRateMode = 2; // CtrCtrl of a rate programming

constexpr uint32_t kTypeAd = 1;
constexpr uint32_t kTypeDa = 2;
constexpr uint32_t kType4 = 4;
constexpr uint32_t kType16 = 16;

constexpr float kClock10M = 10000000.0f;
constexpr float kClock1M = 1000000.0f;
constexpr float kClock100k = 100000.0f;

/// How a member reaches page 0 of its window.
enum class PageMethod : uint8_t {
  None,        // the operation leaves the page as it is
  Control,     // offset 3 bits 4-6
  PageRegister // offset 1 (QUILLA)
};
struct Paging {
  PageMethod registers; // counter access and the hooks
  PageMethod rate;      // the counter rate before it reads the clock choice
};

Paging paging_of(const BoardInfo *board) {
  switch (board->Config.BoardType) {
  case BRD_MIRADAIII:
  case BRD_MIRADAII:
    return {PageMethod::Control, PageMethod::Control};
  case BRD_VANTIS:
    return {PageMethod::None, PageMethod::Control};
  case BRD_QUILLA:
    return {PageMethod::PageRegister, PageMethod::PageRegister};
  default: // MIRADA, ZELD
    return {PageMethod::None, PageMethod::None};
  }
}

void page_zero(const BoardInfo *board, PageMethod method) {
  if (method == PageMethod::Control) select_page(board, 0);
  if (method == PageMethod::PageRegister) write_reg(board, kPageRegister, 0);
}

bool is_da(uint32_t mask) {
  return mask == kTypeDa || mask == kType16;
}

const IntOperation &operation(const BoardInfo *board, uint32_t mask) {
  return board->IntOperation[__builtin_ctz(mask)];
}

// Counter 1's commands carry 0x80; counter 0 takes a third data byte.
BRDERROR direct_set(const BoardInfo *board, uint8_t control, uint32_t data, uint8_t counter) {
  if (counter > 1) return set_error(5, "INVALID COUNTER NUMBER SPECIFIED");
  page_zero(board, paging_of(board).registers);
  uint8_t high = counter == 1 ? 0x80 : 0x00;
  for (uint8_t command : {0x08, 0x20, 0x01})
    write_reg(board, kCounterCommand, static_cast<uint8_t>(high + command));
  write_reg(board, kCounterData, static_cast<uint8_t>(data));
  write_reg(board, kCounterData + 1, static_cast<uint8_t>(data >> 8));
  if (counter == 0) write_reg(board, kCounterData + 2, static_cast<uint8_t>(data >> 16));
  write_reg(board, kCounterCommand, static_cast<uint8_t>(control + high));
  return 0;
}

float counter_clock(const BoardInfo *board, uint8_t counter) {
  uint8_t clocks = read_reg(board, kClockControl);
  if (counter == 0 && (clocks & kCounter0Clock1M)) return kClock1M;
  if (counter == 1 && (clocks & kCounter1Clock100k)) return kClock100k;
  return kClock10M;
}

} // namespace

BRDERROR enable_hook(BoardInfo *board, uint32_t mask) {
  page_zero(board, paging_of(board).registers);
  uint8_t control = read_reg(board, kClockControl);
  if (mask == kTypeAd) {
    write_reg(board, kStrobe, kStrobeAd);
    control |= kEnableAd;
  } else if (is_da(mask)) {
    write_reg(board, kStrobe, kStrobeDa);
    control |= kEnableDa;
  } else if (mask == kType4) {
    write_reg(board, kStrobe, kStrobeType4);
    control |= kEnableType4;
  }
  write_reg(board, kClockControl, control);
  if (mask == kTypeAd) write_reg(board, kCounterCommand, kAdPacerOn);
  if (is_da(mask) && operation(board, mask).InternalClock)
    write_reg(board, kCounterCommand, kDaPacerOn);
  return 0;
}

BRDERROR disable_hook(BoardInfo *board, uint32_t mask) {
  page_zero(board, paging_of(board).registers);
  uint8_t control = read_reg(board, kClockControl);
  if (mask == kTypeAd) {
    write_reg(board, kCounterCommand, kAdPacerOff);
    control = static_cast<uint8_t>((control & ~kEnableAd) | kAdNotPaced);
    write_reg(board, kStrobe, kStrobeFifoReset);
  } else if (is_da(mask)) {
    write_reg(board, kCounterCommand, kDaPacerOff);
    control &= static_cast<uint8_t>(~kEnableDa);
  } else if (mask == kType4) {
    control &= static_cast<uint8_t>(~kEnableType4);
  }
  write_reg(board, kClockControl, control);
  return 0;
}

BRDERROR counter_rate(BoardInfo *board, float rate, uint8_t counter) {
  if (!(rate >= 1.0f)) return set_error(5, "INVALID CLOCK RATE SPECIFIED");
  page_zero(board, paging_of(board).rate);
  float clock = counter_clock(board, counter);
  auto divisor = static_cast<uint32_t>(static_cast<double>(clock) / rate);
  if (BRDERROR rc = direct_set(board, kRateMode, divisor, counter)) return rc;
  // A rate above the clock gives no divisor; no rate is produced then.
  board->PacerRate = divisor ? clock / static_cast<float>(divisor) : 0.0f;
  return 0;
}

BRDERROR user_int_source(BoardInfo *board, const BRDUSERINT &r, uint32_t mask) {
  uint8_t control = read_reg(board, kClockControl);
  IntOperation &op = board->IntOperation[__builtin_ctz(mask)];
  if (r.IntSource == 0 && r.ClockSource == 0) control |= kCounter1Clock100k;
  if (r.IntSource == 0 && r.ClockSource == 1) control &= static_cast<uint8_t>(~kCounter1Clock100k);
  if (r.IntSource == 0 && r.ClockSource == 2) {
    // An external clock takes the counter's place: no internal pacing.
    control |= kExternalClock;
    write_reg(board, kDioConfig, 0);
    op.InternalClock = 0;
  } else {
    control &= static_cast<uint8_t>(~kExternalClock);
    op.InternalClock = 1;
  }
  write_reg(board, kClockControl, control);
  return 0;
}

// A rate below 1 Hz cannot be programmed; it is skipped rather than recorded as an
// error of a start that succeeds.
BRDERROR user_int_counter(BoardInfo *board, const BRDUSERINT &r, uint32_t) {
  if (r.Rate != 0 && r.Rate >= 1.0f) (void)counter_rate(board, r.Rate, 1);
  return 0;
}

} // namespace brd::sbc
