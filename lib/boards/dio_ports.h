// dio_ports.h - the digital I/O operations every generic-API module shares, and the data
// that says where each board type keeps its ports and how it checks and writes them.
#pragma once

#include "fifo_regs.h"
#include "module.h"

#include <array>
#include <cstdint>

namespace brd::dio {

/// Where a set of ports is.
struct PortMap {
  uint8_t count = 3;    // ports 0..count-1; 0: one port, whatever number is given
  uint8_t first = 0;    // offset of port 0
  bool grouped = false; // each three ports are followed by their control register
  uint8_t local = 0xFF; // ports from this one on are at fixed I/O addresses...
  uint16_t fixed = 0;   // ...starting here
  const uint16_t *at = nullptr; // or port n at the fixed I/O address at[n] (count of them)
};

/// Where a bit output starts from.
enum class BitOutput : uint8_t {
  Shadow,      // the last byte written (ports that cannot be read back)
  ReadBack,    // what the port reads
  CommandByte, // one bit-set/reset command to the control register
};

/// The configuration bytes: byte i goes to offset + i * stride.
struct ConfigRule {
  uint8_t offset = 0;
  uint8_t count = 0; // 0: not supported, unless `custom` is given
  uint8_t stride = 4;
  BRDERROR (*custom)(BoardInfo *board, const uint8_t *bytes) = nullptr;
};

/// Where a board type has its digital ports and how it treats them (its descriptor's dio).
struct Layout {
  PortMap out;
  PortMap in;
  uint8_t in_mask = 0xFF; // input bits that exist
  int8_t page = -1;       // FIFO family: page of offsets 12..15 selected before each access
  BRDERROR port_error = 5;
  const char *port_text = nullptr; // port refused by a byte operation
  const char *bit_text = nullptr;  // ...by a bit operation (null: port_text)
  BitOutput bit_output = BitOutput::Shadow;
  ConfigRule config = {};
  int8_t relays = -1; // offset of a register whose bits are relays, or -1
};

inline constexpr const char *kPortSpecified = "INVALID PORT SPECIFIED";
inline constexpr const char *kPortNumber = "INVALID PORT NUMBER";
inline constexpr const char *kPort = "INVALID PORT";

inline constexpr PortMap ports(uint8_t count, uint8_t first, bool grouped = false) {
  return {.count = count, .first = first, .grouped = grouped};
}
inline constexpr PortMap kSinglePort3 = {.count = 0, .first = 3};

// Ports 0-2 of an 82C55 block at `first`, its control register after them. The port
// number is checked: a larger one would reach the control register or past the board.
inline constexpr Layout block_82c55(uint8_t first) {
  return {.out = ports(3, first),
          .in = ports(3, first),
          .port_text = kPortSpecified,
          .config = {.offset = static_cast<uint8_t>(first + 3), .count = 1}};
}

// The FIFO A/D family: ports on page 1.
inline constexpr Layout fifo_ports(uint8_t count, BRDERROR (*config)(BoardInfo *, const uint8_t *),
                                   BitOutput bits = BitOutput::Shadow) {
  return {.out = ports(count, fifo::kDioPorts),
          .in = ports(count, fifo::kDioPorts),
          .page = fifo::kPageDio,
          .port_text = kPortSpecified,
          .bit_output = bits,
          .config = {.custom = config}};
}

inline constexpr Layout korva_like() {
  return {.out = kSinglePort3, .in = kSinglePort3};
}

// Commands, each taking the BRDDIOPARAMS the exports build (set configuration: the
// caller's configuration bytes).
BRDERROR set_config(BoardInfo *board, void *record);
BRDERROR input_byte(BoardInfo *board, void *record);
BRDERROR output_byte(BoardInfo *board, void *record);
BRDERROR input_bit(BoardInfo *board, void *record);
BRDERROR output_bit(BoardInfo *board, void *record);
// Relays as the bits of one register.
BRDERROR set_relay(BoardInfo *board, void *record);
BRDERROR get_relay(BoardInfo *board, void *record);
BRDERROR set_relay_group(BoardInfo *board, void *record);
BRDERROR get_relay_group(BoardInfo *board, void *record);

/// The byte operations; the router admits only those the board type accepts.
inline constexpr std::array<Command, 5> kCommands{{
    {BRDCMD_DIOSETCONFIG, set_config},
    {BRDCMD_DIOINPUTBYTE, input_byte},
    {BRDCMD_DIOOUTPUTBYTE, output_byte},
    {BRDCMD_DIOINPUTBIT, input_bit},
    {BRDCMD_DIOOUTPUTBIT, output_bit},
}};
inline constexpr std::array<Command, 4> kRelayCommands{{
    {BRDCMD_SETRELAY, set_relay},
    {BRDCMD_GETRELAY, get_relay},
    {BRDCMD_SETRELAYMULTI, set_relay_group},
    {BRDCMD_GETRELAYMULTI, get_relay_group},
}};

/// Bit `bit` of `byte` set to `on`; bits 8 and above change nothing.
uint8_t with_bit(uint8_t byte, uint8_t bit, bool on);
/// Bit `bit` of `byte` as 0 or 1; bits 8 and above read 0.
uint8_t bit_of(uint8_t byte, uint8_t bit);

} // namespace brd::dio
