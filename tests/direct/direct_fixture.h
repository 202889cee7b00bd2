// direct_fixture.h - a simulated machine without threads, the driver connection open,
// and TAVOR or PELLAR models on it that the direct exports initialise; the test
// delivers interrupts and runs events itself (settle()).
#pragma once

#include "brdlib.h"
#include "hw/driver_fixture.h"
#include "sim/devices/direct_board.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brdtest {

/// A model's configuration.
inline sim::DirectBoardConfig config(sim::DirectModel model, bool ad = true, bool da = true,
                                     std::optional<uint8_t> id = std::nullopt) {
  sim::DirectBoardConfig c;
  c.model = model;
  c.ad = ad;
  c.da = da;
  c.id = id;
  return c;
}
inline sim::DirectBoardConfig tavor_config(bool ad = true, bool da = true) {
  return config(sim::DirectModel::Tavor, ad, da);
}

class DirectTest : public DriverTest {
public:
  static constexpr uint16_t kBase = 0x300;
  static constexpr uint8_t kIrq = 5;

protected:
  void SetUp() override {
    DriverTest::SetUp();
    open();
  }
  void TearDown() override {
    for (uint16_t h = 0; h < brd::kMaxBoards; ++h) {
      BoardInfo *board = brd::board_info(h);
      if (board->InUse || board->Reserved) TAVORFreeBoard(h);
    }
    DriverTest::TearDown();
  }

  sim::DirectBoard &add_board(sim::DirectBoardConfig config, uint16_t base = kBase,
                              uint8_t irq = kIrq) {
    return machine().add_device<sim::DirectBoard>(
        base, sim::DirectBoard::kLength, machine().clock(), config, &machine().irq_line(irq));
  }

  static BRDINITPARAMS block(uint16_t base = kBase, uint8_t irq = kIrq) {
    BRDINITPARAMS params{};
    params.BoardType = BRDTYPE_TAVOR;
    params.BaseAddress = base;
    params.IntLevel = irq;
    params.Handle = 0xFFFF;
    return params;
  }

  /// A TAVOR model at `base`, initialised; its record.
  BoardInfo *tavor(sim::DirectBoard **model = nullptr, uint16_t base = kBase,
                   sim::DirectBoardConfig c = tavor_config()) {
    c.model = sim::DirectModel::Tavor;
    sim::DirectBoard &m = add_board(c, base);
    if (model) *model = &m;
    BRDINITPARAMS params = block(base);
    TAVORINFO info{};
    EXPECT_EQ(TAVORInitBoard(&params, &info), 0) << brd::last_error_text();
    return BRDGetBoardInfo(params.Handle);
  }
  BoardInfo *pellar(sim::DirectBoard **model = nullptr, uint16_t base = kBase,
                    sim::DirectBoardConfig c = tavor_config()) {
    c.model = sim::DirectModel::Pellar;
    sim::DirectBoard &m = add_board(c, base);
    if (model) *model = &m;
    BRDINITPARAMS params = block(base);
    params.BoardType = BRD_PELLAR;
    PELLARINFO info{};
    EXPECT_EQ(PELLARInitBoard(&params, &info), 0) << brd::last_error_text();
    return BRDGetBoardInfo(params.Handle);
  }
};

/// One register access as a test expects it: offset, the page it reached, write or read,
/// and (for writes) the value.
struct Reg {
  bool write;
  uint32_t offset;
  uint8_t page;
  uint32_t value;
  bool operator==(const Reg &) const = default;
};
inline Reg Wr(uint8_t page, uint32_t offset, uint32_t value) {
  return {true, offset, page, value};
}
inline Reg Rd(uint8_t page, uint32_t offset) {
  return {false, offset, page, 0};
}
/// A page selection: the write of `page` to the page register, from page `from`.
inline Reg Pg(uint8_t from, uint8_t page) {
  return {true, 15, from, page};
}

/// The model's log as Regs (read values left out).
inline std::vector<Reg> regs_of(const sim::DirectBoard &board) {
  std::vector<Reg> out;
  for (const sim::LoggedAccess &a : board.log())
    out.push_back({a.write, a.offset, a.page, a.write ? a.value : 0});
  return out;
}

/// The same with each run of identical reads (a busy poll) kept once.
inline std::vector<Reg> polls_once(const std::vector<Reg> &regs) {
  std::vector<Reg> out;
  for (const Reg &r : regs)
    if (r.write || out.empty() || !(out.back() == r)) out.push_back(r);
  return out;
}

/// `regs` without the accesses equal to `drop` (the polls of a busy bit).
inline std::vector<Reg> without(std::vector<Reg> regs, const Reg &drop) {
  std::erase(regs, drop);
  return regs;
}

/// One word to a converter on page 1: data low and high, then the command register.
inline void append_word(std::vector<Reg> &out, uint16_t data, uint8_t command,
                        uint8_t command_reg = 2) {
  out.insert(out.end(), {Wr(1, 0, data & 0xFF), Wr(1, 1, data >> 8), Wr(1, command_reg, command)});
}

/// The TAVOR converter start-up, word by word, as the initialisation sends it (its busy
/// polls left out).
inline std::vector<Reg> tavor_startup() {
  std::vector<Reg> out;
  append_word(out, 0x8555, 0x1C);
  append_word(out, 0x2000, 0x1C);
  for (uint8_t ch = 0; ch < 4; ++ch)
    append_word(out, 0x0000, 0x18 + ch);
  append_word(out, 0x7077, 0x1C);
  for (uint8_t ch = 0; ch < 4; ++ch)
    append_word(out, 0x4110, 0x1C + ch);
  for (uint8_t ch = 0; ch < 4; ++ch)
    append_word(out, 0x0000, ch);
  for (uint8_t ch = 0; ch < 4; ++ch)
    append_word(out, 0x4150, 0x1C + ch);
  return out;
}

inline void PrintTo(const Reg &r, std::ostream *os) {
  *os << (r.write ? "w" : "r") << " page " << int(r.page) << " reg " << r.offset;
  if (r.write) *os << " = 0x" << std::hex << r.value << std::dec;
}

} // namespace brdtest
