// dio_ports.cpp - the digital I/O operations every generic-API module shares: byte and
// bit input and output, the configuration bytes and relay registers, each board type
// placing its ports as its layout says.
#include "dio_ports.h"

#include "board_regs.h"
#include "core/errors.h"
#include "descriptor.h"
#include "fifo_family.h"

namespace brd::dio {
namespace {

// Shared answer for a board type without a layout and for one whose layout has no configuration
// rule; it is error 4, while a refused port gives the layout's own port_error.
BRDERROR unsupported() {
  return set_error(4, "OPERATION NOT SUPPORTED BY SOFTWARE");
}

// A board type without a layout has no digital ports: its operations answer as
// unsupported and touch no port.
const Layout *layout(const BoardInfo *board) {
  return descriptor_of(board).dio;
}

// A count of 0 admits any number because port_index then folds it to port 0. Otherwise the test is
// strict: with count 6, port 5 passes and 6 is refused.
bool admits(const PortMap &map, uint8_t port) {
  return map.count == 0 || port < map.count;
}

// Also indexes DioShadow, so on a one-port board port 200 uses shadow byte 0 instead of reaching
// past the array.
uint8_t port_index(const PortMap &map, uint8_t port) {
  return map.count == 0 ? 0 : port;
}

// Expects a port that admits() has passed, as nothing is checked here. A table of addresses wins,
// then the fixed range, then the board's own registers. With local 3 and fixed 0x78, port 4 is at
// 0x79. In a grouped map p / 3 skips the control registers passed so far: port 5 with first 0 is
// at offset 6.
uint32_t address(const BoardInfo *board, const PortMap &map, uint8_t port) {
  const uint8_t p = port_index(map, port);
  if (map.at) return map.at[p];
  if (p >= map.local) return map.fixed + (p - map.local);
  return reg_port(board, map.first + p + (map.grouped ? p / 3 : 0));
}

BRDERROR refuse(const Layout &l, bool bit_operation) {
  const char *text = bit_operation && l.bit_text ? l.bit_text : l.port_text;
  return set_error(l.port_error, text);
}

// The page has to be selected before the access, since the same offsets reach other registers on
// other pages; a page of -1 skips this.
uint8_t read_port(const BoardInfo *board, const Layout &l, const PortMap &map, uint8_t port) {
  if (l.page >= 0) fifo::select_page(board, static_cast<uint8_t>(l.page));
  return PortRead8(address(board, map, port));
}

// The shadow byte is updated with every write, because a later bit output in Shadow mode takes the
// other seven bits from it.
void write_port(BoardInfo *board, const Layout &l, uint8_t port, uint8_t value) {
  if (l.page >= 0) fifo::select_page(board, static_cast<uint8_t>(l.page));
  PortWrite8(address(board, l.out, port), value);
  board->DioShadow[port_index(l.out, port)] = value;
}

// Needs a layout whose relays is not -1, as the offset is used unchecked; the same holds for
// write_relays.
uint8_t read_relays(const BoardInfo *board, const Layout &l) {
  return read_reg(board, static_cast<unsigned>(l.relays));
}

void write_relays(const BoardInfo *board, const Layout &l, uint8_t value) {
  write_reg(board, static_cast<unsigned>(l.relays), value);
}

} // namespace

uint8_t with_bit(uint8_t byte, uint8_t bit, bool on) {
  if (bit > 7) return byte;
  const auto mask = static_cast<uint8_t>(1u << bit);
  return static_cast<uint8_t>(on ? byte | mask : byte & ~mask);
}

uint8_t bit_of(uint8_t byte, uint8_t bit) {
  return bit > 7 ? 0 : (byte >> bit) & 1u;
}

// The record is the raw configuration bytes here and must hold at least config.count of them. A
// custom function goes first, since such layouts leave count at 0 and would otherwise be answered
// as unsupported. With offset 3, count 2 and stride 4, bytes 0 and 1 go to offsets 3 and 7.
BRDERROR set_config(BoardInfo *board, void *record) {
  const Layout *lp = layout(board);
  if (!lp) return unsupported();
  const Layout &l = *lp;
  const auto *bytes = static_cast<const uint8_t *>(record);
  if (l.config.custom) return l.config.custom(board, bytes);
  if (l.config.count == 0) return unsupported();
  for (unsigned i = 0; i < l.config.count; ++i)
    write_reg(board, l.config.offset + i * l.config.stride, bytes[i]);
  return 0;
}

BRDERROR input_byte(BoardInfo *board, void *record) {
  auto *dio = static_cast<BRDDIOPARAMS *>(record);
  const Layout *lp = layout(board);
  if (!lp) return unsupported();
  const Layout &l = *lp;
  if (!admits(l.in, dio->Port)) return refuse(l, false);
  // Bits outside in_mask read as 0: with 0x0F, a port reading 0xF5 gives 0x05.
  dio->Value = read_port(board, l, l.in, dio->Port) & l.in_mask;
  return 0;
}

BRDERROR output_byte(BoardInfo *board, void *record) {
  const auto *dio = static_cast<const BRDDIOPARAMS *>(record);
  const Layout *lp = layout(board);
  if (!lp) return unsupported();
  const Layout &l = *lp;
  if (!admits(l.out, dio->Port)) return refuse(l, false);
  write_port(board, l, dio->Port, dio->Value);
  return 0;
}

BRDERROR input_bit(BoardInfo *board, void *record) {
  auto *dio = static_cast<BRDDIOPARAMS *>(record);
  const Layout *lp = layout(board);
  if (!lp) return unsupported();
  const Layout &l = *lp;
  if (!admits(l.in, dio->Port)) return refuse(l, true);
  dio->Value = bit_of(read_port(board, l, l.in, dio->Port) & l.in_mask, dio->Bit);
  return 0;
}

BRDERROR output_bit(BoardInfo *board, void *record) {
  const auto *dio = static_cast<const BRDDIOPARAMS *>(record);
  const Layout *lp = layout(board);
  if (!lp) return unsupported();
  const Layout &l = *lp;
  const uint8_t port = dio->Port;
  // Checked before the switch, so a refused port causes no access and no shadow change.
  if (!admits(l.out, port)) return refuse(l, true);
  const bool on = dio->Value != 0;
  switch (l.bit_output) {
  case BitOutput::Shadow:
    write_port(board, l, port, with_bit(board->DioShadow[port_index(l.out, port)], dio->Bit, on));
    return 0;
  case BitOutput::ReadBack:
    // Reads through the output map, not the input map, so that the byte changed is the one of the
    // port being written.
    write_port(board, l, port, with_bit(read_port(board, l, l.out, port), dio->Bit, on));
    return 0;
  case BitOutput::CommandByte:
    // A bit number above 7 would name a bit of the next port; it changes nothing.
    if (dio->Bit > 7) return 0;
    // Port 2, bit 3, on gives 0x80 + 32 + 6 + 1 = 0xA7. The single command leaves the other bits
    // alone, so neither a read nor DioShadow is involved.
    write_reg(board, l.config.offset,
              static_cast<uint8_t>(0x80 + port * 16 + dio->Bit * 2 + (on ? 1 : 0)));
    return 0;
  }
  return 0;
}

BRDERROR set_relay(BoardInfo *board, void *record) {
  const auto *dio = static_cast<const BRDDIOPARAMS *>(record);
  const Layout *lp = layout(board);
  if (!lp) return unsupported();
  const Layout &l = *lp;
  // Port carries the relay number. The register is read first to keep the other relays as they
  // are; a number above 7 writes the same value back.
  write_relays(board, l, with_bit(read_relays(board, l), dio->Port, dio->Value != 0));
  return 0;
}

BRDERROR get_relay(BoardInfo *board, void *record) {
  if (!layout(board)) return unsupported();
  auto *dio = static_cast<BRDDIOPARAMS *>(record);
  dio->Value = bit_of(read_relays(board, *layout(board)), dio->Port);
  return 0;
}

// Replaces the whole register, so relays whose bits are 0 in Value are cleared too.
BRDERROR set_relay_group(BoardInfo *board, void *record) {
  if (!layout(board)) return unsupported();
  const auto *dio = static_cast<const BRDDIOPARAMS *>(record);
  write_relays(board, *layout(board), dio->Value);
  return 0;
}

BRDERROR get_relay_group(BoardInfo *board, void *record) {
  if (!layout(board)) return unsupported();
  auto *dio = static_cast<BRDDIOPARAMS *>(record);
  dio->Value = read_relays(board, *layout(board));
  return 0;
}

} // namespace brd::dio
