// dio_layouts.cpp - where each board type keeps its digital ports, how it checks the port
// number and writes single bits, and where its configuration bytes go.
#include "dio_ports.h"

#include "board_regs.h"
#include "fifo_dio.h"
#include "fifo_regs.h"
#include "core/errors.h"
#include "hw/ports.h"

namespace brd::dio {
namespace {

constexpr const char *kPortSpecified = "INVALID PORT SPECIFIED";
constexpr const char *kPortNumber = "INVALID PORT NUMBER";
constexpr const char *kPort = "INVALID PORT";

// QUILLA: selector 0 writes the second byte to the board's own control register; 1 and 2
// set the direction of one of the two on-board ports through the chipset's fixed ports.
constexpr unsigned kQuillaControl = 11;
constexpr uint16_t kChipsetDirection[2] = {0x98, 0x99};
constexpr uint16_t kChipsetUnlock = 0x9A;
constexpr uint16_t kChipsetSelect = 0x7A;

BRDERROR quilla_config(BoardInfo *board, const uint8_t *bytes) {
  if (!bytes) return set_error(5, "Configuration Array can not be NULL!!");
  const uint8_t id = bytes[0];
  if (id > 2) return set_error(5, "Invalid Port ID. For Quilla only ID 0,1 or 2 can be used");
  if (id == 0) {
    write_reg(board, kQuillaControl, bytes[1]);
    return 0;
  }
  const bool output = bytes[1] != 0;
  const auto bit = static_cast<uint8_t>(1u << (id - 1));
  PortWrite8(kChipsetUnlock, 0xFF);
  uint8_t select = PortRead8(kChipsetSelect);
  PortWrite8(kChipsetDirection[id - 1], output ? 0x00 : 0xFF);
  select = static_cast<uint8_t>(output ? select & ~bit : select | bit);
  PortWrite8(kChipsetSelect, select);
  return 0;
}

constexpr PortMap ports(uint8_t count, uint8_t first, bool grouped = false) {
  return {.count = count, .first = first, .grouped = grouped};
}
constexpr PortMap kSinglePort3 = {.count = 0, .first = 3};

// Ports 0-2 of an 82C55 block at `first`, its control register after them. The port
// number is checked: a larger one would reach the control register or past the board.
constexpr Layout block_82c55(uint8_t type, uint8_t first) {
  return {.type = type,
          .out = ports(3, first),
          .in = ports(3, first),
          .port_text = kPortSpecified,
          .config = {.offset = static_cast<uint8_t>(first + 3), .count = 1}};
}

// The FIFO A/D family: ports on page 1.
constexpr Layout fifo(uint8_t type, uint8_t count, BRDERROR (*config)(BoardInfo *, const uint8_t *),
                      BitOutput bits = BitOutput::Shadow) {
  return {.type = type,
          .out = ports(count, fifo::kDioPorts),
          .in = ports(count, fifo::kDioPorts),
          .page = fifo::kPageDio,
          .port_text = kPortSpecified,
          .bit_output = bits,
          .config = {.custom = config}};
}

constexpr Layout korva_like(uint8_t type) {
  return {.type = type, .out = kSinglePort3, .in = kSinglePort3};
}

constexpr Layout kLayouts[] = {
    block_82c55(BRD_VORIN, 12),
    {.type = BRD_NEDRA, .out = {.count = 0}, .in = {.count = 0}},
    korva_like(BRD_KORVA),
    {.type = BRD_ROTHA,
     .out = ports(18, 0, true),
     .in = ports(18, 0, true),
     .port_text = kPortNumber,
     .config = {.offset = 3, .count = 6, .stride = 4}},
    block_82c55(BRD_HASKO, 8),
    {.type = BRD_LUVEN, .out = ports(2, 0), .in = ports(2, 0), .port_text = kPort},
    {.type = BRD_FENDA,
     .out = ports(6, 0, true),
     .in = ports(6, 0, true),
     .port_text = kPortNumber,
     .bit_text = kPort,
     .config = {.offset = 3, .count = 2, .stride = 4}},
    block_82c55(BRD_VORINTA, 12),
    fifo(BRD_KORMAN, 3, fifo::dio_set_config),
    {.type = BRD_WISPDIO, .out = ports(6, 0), .in = ports(6, 0), .port_text = kPortNumber},
    block_82c55(BRD_VORINSE, 4),
    korva_like(BRD_KORVAB),
    korva_like(BRD_KORVELB),
    {.type = BRD_TORNEL,
     .out = ports(3, 0),
     .in = ports(6, 0, true),
     .port_error = 14,
     .port_text = kPort},
    block_82c55(BRD_ZELD, 8),
    {.type = BRD_JANTOR,
     .out = ports(5, 16),
     .in = ports(5, 16),
     .port_text = kPortSpecified,
     .bit_output = BitOutput::CommandByte,
     .config = {.offset = 22, .count = 1}},
    // The KORSIL's configuration register is behind a page of its own that is not
    // reached here, so its configuration is not offered.
    {.type = BRD_KORSIL,
     .out = {.count = 0, .first = 5},
     .in = {.count = 0, .first = 5},
     .in_mask = 0x0F,
     .bit_output = BitOutput::ReadBack,
     .relays = 3},
    {.type = BRD_SELWIN,
     .out = ports(3, 0),
     .in = ports(3, 0),
     .port_text = kPortNumber,
     .bit_text = kPort,
     .config = {.offset = 3, .count = 1}},
    fifo(BRD_KORMANE, 3, fifo::dio_set_config),
    block_82c55(BRD_VANTIS, 8),
    fifo(BRD_RUFEL, 3, fifo::dio_set_config_rufel),
    fifo(BRD_KORMANI, 3, fifo::dio_set_config),
    {.type = BRD_QUILLA,
     .out = {.count = 5, .first = 8, .local = 3, .fixed = 0x78},
     .in = {.count = 5, .first = 8, .local = 3, .fixed = 0x78},
     .port_text = "INVALID DIO PORT..",
     .config = {.custom = quilla_config}},
    // The ARGOLA's fourth port; its bit output starts from what the port reads.
    fifo(BRD_ARGOLA, 4, fifo::dio_set_config, BitOutput::ReadBack),
};

constexpr bool fits_shadow() {
  for (const Layout &l : kLayouts)
    if (l.out.count > kMaxDioPorts) return false;
  return true;
}
static_assert(fits_shadow(), "every output port needs a DioShadow byte");

} // namespace

const Layout *layout_of(uint8_t type) {
  for (const Layout &l : kLayouts)
    if (l.type == type) return &l;
  return nullptr;
}

} // namespace brd::dio
