// direct_dio.cpp - digital I/O of the direct boards: port data at page 2 registers 0-3,
// directions at 8-11 (or where the model's tables put them), and DioShadow, the last
// byte written to each port.
#include "direct_dio.h"

namespace brd::direct {
namespace {

// Reads and writes the digital ports of several board models with one set of functions, taking
// register numbers, pages, masks and error texts from the Model. Each call validates, enters the
// page the model gives, accesses the port and leaves the page. Bit output builds on byte output
// and on the shadow byte, so a single bit can change without reading the port; bit input builds on
// byte input.
constexpr unsigned kDirection = 8; // page 2: direction of port n at 8 + n
constexpr const char *kPortText = "INVALID PORT SPECIFIED";
constexpr const char *kBitText = "BIT ARGUMENT MUST BE 0-7!";

unsigned data_reg(const Model &model, uint32_t port) {
  return model.dio_data_regs ? model.dio_data_regs[port] : port;
}
unsigned direction_reg(const Model &model, uint32_t port) {
  return model.dio_dir_regs ? model.dio_dir_regs[port] : kDirection + port;
}
// With a mask table, bits outside the port's mask are dropped instead of rejected: 0x1FF with mask
// 0x0F writes 0x0F.
uint8_t direction_value(const Model &model, uint32_t port, uint32_t direction) {
  return static_cast<uint8_t>(model.dio_dir_masks ? direction & model.dio_dir_masks[port]
                                                  : direction);
}
// Data and direction may lie on different pages, and a hook may choose them per board. Without
// one, both are on page 2 and data is not inverted.
DioPages pages_of(const Model &model, const BoardInfo *board) {
  if (model.dio_pages) return model.dio_pages(board);
  return {kPageDio, kPageDio, false};
}
const char *port_text(const Model &model) {
  return model.dio_port_text ? model.dio_port_text : kPortText;
}

// The checks the bit operations share after their null checks.
BRDERROR check_port_bit(const Model &model, uint32_t port, uint32_t bit) {
  if (model.bit_first && bit > 7) return set_error(5, kBitText);
  if (port >= model.dio_ports) return set_error(5, model.dio_bit_port_text);
  if (bit > 7) return set_error(5, kBitText);
  return 0;
}

} // namespace

BRDERROR dio_config(const Model &model, BoardInfo *board, uint32_t port, uint32_t direction) {
  if (!board) return set_error(5, kNullArgument);
  if (port >= model.dio_ports) return set_error(5, model.dio_config_port_text);
  if (model.port0_whole && port == 0 && direction > 1)
    return set_error(5, "INVALID DIRECTION SPECIFIED.  VALID VALUES: 0 or 1 for Port 0");
  // Models with masks skip this limit because direction_value trims the value to the port's own
  // bits.
  if (!model.dio_dir_masks && direction > 255)
    return set_error(5, "INVALID DIRECTION SPECIFIED.  VALID VALUES: 0 - 255");
  enter_page(board, model, pages_of(model, board).direction);
  write_reg(board, direction_reg(model, port), direction_value(model, port, direction));
  leave_page(board, model);
  return 0;
}

// The array needs one entry per port of the model. Entries are not range checked as in dio_config;
// each is cut to its low byte or mask.
BRDERROR dio_config_all(const Model &model, BoardInfo *board, const uint32_t *directions) {
  if (!board) return set_error(5, kNullArgument);
  if (!directions)
    return set_error(5, model.dio_all_null_text ? model.dio_all_null_text : kNullArgument);
  enter_page(board, model, pages_of(model, board).direction);
  for (unsigned i = 0; i < model.dio_ports; ++i)
    write_reg(board, direction_reg(model, i), direction_value(model, i, directions[i]));
  leave_page(board, model);
  return 0;
}

BRDERROR dio_output_byte(const Model &model, BoardInfo *board, uint32_t port, uint8_t value) {
  if (!board) return set_error(5, kNullArgument);
  if (port >= model.dio_ports) return set_error(5, port_text(model));
  DioPages pages = pages_of(model, board);
  enter_page(board, model, pages.data);
  // On inverted pages 0x0F is written as 0xF0.
  uint8_t written = pages.inverted ? static_cast<uint8_t>(255 - value) : value;
  write_reg(board, data_reg(model, port), written);
  leave_page(board, model);
  // The shadow keeps the caller's value, not the inverted one, so dio_output_bit can combine bits
  // without knowing the polarity.
  board->DioShadow[port] = value;
  return 0;
}

BRDERROR dio_input_byte(const Model &model, BoardInfo *board, uint32_t port, uint8_t *value) {
  if (!board || !value) return set_error(5, kNullArguments);
  if (port >= model.dio_ports) return set_error(5, port_text(model));
  DioPages pages = pages_of(model, board);
  enter_page(board, model, pages.data);
  uint8_t read = read_reg(board, data_reg(model, port));
  *value = pages.inverted ? static_cast<uint8_t>(255 - read) : read;
  leave_page(board, model);
  return 0;
}

BRDERROR dio_output_bit(const Model &model, BoardInfo *board, uint32_t port, uint32_t bit,
                        uint32_t value) {
  if (!board) return set_error(5, kNullArgument);
  if (BRDERROR rc = check_port_bit(model, port, bit)) return rc;
  // Models without this text accept any non-zero value as 1.
  if (model.dio_bit_value_text && value > 1) return set_error(5, model.dio_bit_value_text);
  uint8_t mask = static_cast<uint8_t>(1u << bit);
  // The other seven bits come from the shadow, not the pins: with shadow 0x05, setting bit 3
  // writes 0x0D and clearing bit 0 writes 0x04. The port check above also keeps this index in
  // range.
  uint8_t shadow = value ? board->DioShadow[port] | mask : board->DioShadow[port] & ~mask;
  board->DioShadow[port] = shadow;
  if (dio_output_byte(model, board, port, shadow)) return 2;
  leave_page(board, model);
  return 0;
}

BRDERROR dio_input_bit(const Model &model, BoardInfo *board, uint32_t port, uint32_t bit,
                       uint32_t *value) {
  if (!board || !value) return set_error(5, kNullArguments);
  // A bit_first model has only its bit checked here. A bad port is caught by dio_input_byte below,
  // so it returns 2 with that function's port text, while other models fail in check_port_bit with
  // the bit operations' own text.
  if (model.bit_first && bit > 7) return set_error(5, kBitText);
  if (!model.bit_first)
    if (BRDERROR rc = check_port_bit(model, port, bit)) return rc;
  uint8_t byte = 0;
  if (dio_input_byte(model, board, port, &byte)) return 2;
  *value = (byte >> bit) & 1;
  leave_page(board, model);
  return 0;
}

} // namespace brd::direct
