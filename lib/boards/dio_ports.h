// dio_ports.h - the digital I/O operations every generic-API module shares, and the data
// that says where each board type keeps its ports and how it checks and writes them.
#pragma once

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

struct Layout {
  uint8_t type;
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

/// The layout of a board type; null when the type has no digital I/O operations here.
const Layout *layout_of(uint8_t type);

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
