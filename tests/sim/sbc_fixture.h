// sbc_fixture.h - a simulated machine with one single-board computer at 0x280 on line
// 5, and the register steps the tests share, written as the register interface says.
#pragma once

#include "sim/devices/sbc_board.h"
#include "sim/machine.h"

#include <gtest/gtest.h>

namespace sbctest {

using sim::SbcBoard;
using sim::SbcMember;
using sim::Width;

inline constexpr uint64_t kUs = 1000, kMs = 1000000;
inline constexpr uint32_t kBase = 0x280;

class SbcTest : public ::testing::Test {
protected:
  void SetUp() override { use(SbcMember::MiradaIII); }

  /// A fresh board of `member` at kBase (a later attachment wins).
  void use(SbcMember member, sim::SbcBoardConfig config = {}) {
    config.member = member;
    board = &sim::add_sbc_board(m, kBase, config, &line());
  }

  // Direct register access: no bus time passes, so tests set time with later().
  void w(uint32_t offset, uint8_t value) { board->write(offset, Width::W8, value); }
  uint8_t r(uint32_t offset) { return static_cast<uint8_t>(board->read(offset, Width::W8)); }
  uint16_t r16() { return static_cast<uint16_t>(board->read(0, Width::W16)); }
  void later(uint64_t ns) { m.clock().advance_ns(ns); }
  uint64_t now() { return m.clock().now_ns(); }
  sim::IrqLine &line() { return m.irq_line(5); }

  /// Selects a page as the library does: offset 3 bits 2-0 kept, the page in bits 6-4.
  void page(uint8_t p) { w(3, static_cast<uint8_t>((r(3) & 0x07) | p << 4)); }
  /// Gain to offset 3; page-2 offset 13 with bits 0, 2 and 5, bit 3 for unipolar and bit
  /// 1 for single-ended; page 0. MIRADAII first switches its enhanced features on.
  void settings(uint8_t gain, bool unipolar, bool single_ended = true) {
    if (board->member() == SbcMember::MiradaII) w(1, 0xA5);
    w(3, gain);
    page(2);
    w(13, static_cast<uint8_t>(0x25 | (unipolar ? 0x08 : 0) | (single_ended ? 0x02 : 0)));
    page(0);
  }
  /// One conversion of `channel`: range, settling, start, conversion, FIFO read.
  uint16_t sample(int channel) {
    w(2, static_cast<uint8_t>(channel * 17));
    later(SbcBoard::kSettleNs);
    w(0, 0x80);
    later(SbcBoard::kConversionNs);
    return r16();
  }
  /// Programs counter `n` as the library's direct set does, with mode 2.
  void program_counter(int n, uint32_t divisor) {
    uint8_t h = n ? 0x80 : 0;
    page(0);
    w(15, h + 0x08);
    w(15, h + 0x20);
    w(15, h + 1);
    w(12, divisor & 0xFF);
    w(13, (divisor >> 8) & 0xFF);
    if (n == 0) w(14, (divisor >> 16) & 0xFF);
    w(15, h + 2);
  }

  sim::Machine m;
  SbcBoard *board = nullptr;
};

} // namespace sbctest
