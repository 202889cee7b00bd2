// direct_dio.cpp - digital I/O of the paged FPGA boards: port data at page 2 registers
// 0-3, directions at 8-11, and DioShadow, the last byte written to each port.
#include "direct_dio.h"

namespace brd::direct {
namespace {

constexpr unsigned kDirection = 8; // page 2: direction of port n at 8 + n
constexpr const char *kBitText = "BIT ARGUMENT MUST BE 0-7!";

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
  if (direction > 255) return set_error(5, "INVALID DIRECTION SPECIFIED.  VALID VALUES: 0 - 255");
  select_page(board, kPageDio);
  write_reg(board, kDirection + port, static_cast<uint8_t>(direction));
  select_page(board, kPageAd);
  return 0;
}

BRDERROR dio_config_all(const Model &model, BoardInfo *board, const uint32_t *directions) {
  if (!board || !directions) return set_error(5, kNullArgument);
  select_page(board, kPageDio);
  for (unsigned i = 0; i < model.dio_ports; ++i)
    write_reg(board, kDirection + i, static_cast<uint8_t>(directions[i]));
  select_page(board, kPageAd);
  return 0;
}

BRDERROR dio_output_byte(const Model &model, BoardInfo *board, uint32_t port, uint8_t value) {
  if (!board) return set_error(5, kNullArgument);
  if (port >= model.dio_ports) return set_error(5, model.dio_byte_port_text);
  select_page(board, kPageDio);
  write_reg(board, port, value);
  select_page(board, kPageAd);
  board->DioShadow[port] = value;
  return 0;
}

BRDERROR dio_input_byte(const Model &model, BoardInfo *board, uint32_t port, uint8_t *value) {
  if (!board || !value) return set_error(5, kNullArguments);
  if (port >= model.dio_ports) return set_error(5, model.dio_byte_port_text);
  select_page(board, kPageDio);
  *value = read_reg(board, port);
  select_page(board, kPageAd);
  return 0;
}

BRDERROR dio_output_bit(const Model &model, BoardInfo *board, uint32_t port, uint32_t bit,
                        uint32_t value) {
  if (!board) return set_error(5, kNullArgument);
  if (BRDERROR rc = check_port_bit(model, port, bit)) return rc;
  uint8_t mask = static_cast<uint8_t>(1u << bit);
  uint8_t shadow = value ? board->DioShadow[port] | mask : board->DioShadow[port] & ~mask;
  board->DioShadow[port] = shadow;
  if (dio_output_byte(model, board, port, shadow)) return 2;
  select_page(board, kPageAd);
  return 0;
}

BRDERROR dio_input_bit(const Model &model, BoardInfo *board, uint32_t port, uint32_t bit,
                       uint32_t *value) {
  if (!board || !value) return set_error(5, kNullArguments);
  if (model.bit_first && bit > 7) return set_error(5, kBitText);
  if (!model.bit_first)
    if (BRDERROR rc = check_port_bit(model, port, bit)) return rc;
  uint8_t byte = 0;
  if (dio_input_byte(model, board, port, &byte)) return 2;
  *value = (byte >> bit) & 1;
  select_page(board, kPageAd);
  return 0;
}

} // namespace brd::direct
