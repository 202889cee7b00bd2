// direct_dio.h - the digital ports of the paged FPGA boards (page 2) with their
// direction registers and the output shadow bytes the bit outputs start from.
#pragma once

#include "direct_board.h"

namespace brd::direct {

BRDERROR dio_config(const Model &model, BoardInfo *board, uint32_t port, uint32_t direction);
BRDERROR dio_config_all(const Model &model, BoardInfo *board, const uint32_t *directions);
BRDERROR dio_output_byte(const Model &model, BoardInfo *board, uint32_t port, uint8_t value);
BRDERROR dio_input_byte(const Model &model, BoardInfo *board, uint32_t port, uint8_t *value);
BRDERROR dio_output_bit(const Model &model, BoardInfo *board, uint32_t port, uint32_t bit,
                        uint32_t value);
BRDERROR dio_input_bit(const Model &model, BoardInfo *board, uint32_t port, uint32_t bit,
                       uint32_t *value);

} // namespace brd::direct
