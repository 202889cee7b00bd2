// flat_counters.cpp - the counters of NAVIMAX and ZANDER at registers 48-53: each
// model's command sequences are data (flat_models.cpp) run by one interpreter; the
// command bytes are those of the paged boards.
#include "direct_counters.h"
#include "flat_board.h"

namespace brd::direct::flat {
namespace {

constexpr float kFastRate = 5.0f; // the rule of divisor_of
// The command sits in a byte's high four bits and its argument in the low ones, so kOutput with
// polarity 1 is 0x83 and kPulseWidth with width 3 is 0x93.
constexpr uint8_t kLatch = 0x50, kReset = 0xF0, kOutput = 0x82, kPulseWidth = 0x90;

bool own_clock(uint32_t source) {
  return source == 2 || source == 3;
}

// Writes one command byte, kept in the record's CounterCommand where the model does so.
void command(const FlatBoard &b, BoardInfo *board, CounterArgs *c, uint32_t value) {
  write_reg(board, kCounterCommand, static_cast<uint8_t>(value));
  // Each byte replaces the one before, so after a sequence the record holds its last command.
  if (b.stores_commands) c->command = static_cast<uint8_t>(value);
}

void output_commands(const FlatBoard &b, BoardInfo *board, CounterArgs *c) {
  command(b, board, c, kOutput + c->polarity);
  command(b, board, c, kPulseWidth + c->pulse_width);
}

void select(BoardInfo *board, uint32_t counter) {
  write_reg(board, kCounterSelect, static_cast<uint8_t>(counter));
}

} // namespace

// `group` only tells zero from nonzero and picks bit value 1 or 2 of register 55. With `enable` 0
// it is ignored, since the whole register is cleared.
BRDERROR counter_output_enable(BoardInfo *board, uint32_t group, uint32_t enable) {
  if (!board) return set_error(5, kNullArguments);
  if (!enable) { // turns off both groups
    write_reg(board, kCounterOutputEnable, 0);
    return 0;
  }
  update_reg(board, kCounterOutputEnable, group ? 2 : 1, true);
  return 0;
}

// The caller must pass a non-null record and a sequence closed by Op::End, since neither is
// checked here.
BRDERROR counter_run(const FlatBoard &b, const Step *steps, BoardInfo *board, CounterArgs *c) {
  if (!board) return set_error(5, kNullArgument);
  if (static_cast<int32_t>(c->number) > 7) return set_error(5, kCounterText);
  uint32_t divisor = 0;
  bool rated = false;
  for (const Step *s = steps; s->op != Op::End; ++s)
    rated = rated || s->op == Op::Divisor;
  // The rate is converted before the first register write, so a rejected rate leaves the counter
  // untouched. A sequence without a Divisor step ignores the rate.
  if (rated && !divisor_of(c->rate, &divisor)) return set_error(5, kRateText);

  for (const Step *s = steps; s->op != Op::End; ++s) {
    switch (s->op) {
    case Op::Select:
      select(board, c->number);
      break;
    case Op::Data:
      write_bytes(board, kCounterData, c->data, 4);
      break;
    case Op::Divisor:
      write_bytes(board, kCounterData, divisor, 4);
      break;
    case Op::Cmd:
      command(b, board, c, s->value);
      break;
    case Op::Direction:
      command(b, board, c, c->direction ? 0x21 : 0x20);
      break;
    case Op::Source:
      command(b, board, c, 0x60 | c->source);
      break;
    case Op::RateSource:
      // The clock chosen here has to be the one divisor_of counted with, or the counter would run
      // at another rate: 5.0 gives 0x62, 4.9 gives 0x63.
      command(b, board, c, c->rate >= kFastRate ? 0x62 : 0x63);
      break;
    case Op::Reload:
      command(b, board, c, 0x70 | c->reload);
      break;
    case Op::Group:
      // Counter 5 belongs to the upper group and sets bit value 2, counter 3 to the lower one and
      // sets bit value 1.
      if (c->output) counter_output_enable(board, (c->number & 7) >= 4, 1);
      break;
    case Op::OutputOne:
      if (c->output == 1) output_commands(b, board, c);
      break;
    case Op::OutputOwn:
      if (c->output == 1 && c->direction == 0 && own_clock(c->source)) output_commands(b, board, c);
      break;
    case Op::Output:
      // OutputEnable 1 with polarity 1 gives 0x83, the same byte as OutputOne. OutputEnable 0
      // still writes 0x80 or 0x81.
      command(b, board, c, 0x80 + 2 * c->output + c->polarity);
      break;
    case Op::PulseOne:
      if (c->output == 1) command(b, board, c, kPulseWidth + c->pulse_width);
      break;
    case Op::End:
      break;
    }
  }
  return 0;
}

BRDERROR counter_function(BoardInfo *board, const CounterArgs *c) {
  if (!board || !c) return set_error(5, kNullArguments);
  if (static_cast<int32_t>(c->number) > 7) return set_error(5, kCounterText);
  if (c->command == 1) write_bytes(board, kCounterData, c->data, 4);
  select(board, c->number);
  // Command 7 with data 1 becomes 0x71. Only the two low bits of the data are used, so they cannot
  // spill into the command.
  write_reg(board, kCounterCommand, static_cast<uint8_t>(c->command * 16 + (c->command_data & 3)));
  return 0;
}

// The counter number is not range-checked.
BRDERROR counter_read(BoardInfo *board, CounterArgs *c) {
  if (!board || !c) return set_error(5, kNullArguments);
  select(board, c->number);
  c->command = kLatch;
  write_reg(board, kCounterCommand, kLatch);
  uint32_t value = 0;
  // The lowest register holds the least significant byte: 0x10, 0x27, 0, 0 read as 0x2710, which
  // is 10000.
  for (unsigned i = 0; i < 4; ++i)
    value |= uint32_t{read_reg(board, kCounterData + i)} << (8 * i);
  c->data = value;
  return 0;
}

BRDERROR counter_reset(BoardInfo *board, uint32_t counter) {
  if (!board) return set_error(5, kNullArgument);
  if (counter > 7) return set_error(5, kCounterText);
  select(board, counter);
  write_reg(board, kCounterCommand, kReset);
  return 0;
}

} // namespace brd::direct::flat
