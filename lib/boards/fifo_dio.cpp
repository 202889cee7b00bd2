// fifo_dio.cpp - the FIFO A/D family's digital configuration byte and its auxiliary
// digital output byte and four input lines.
#include "fifo_dio.h"

#include "board_regs.h"
#include "core/errors.h"
#include "fifo_family.h"
#include "fifo_regs.h"

namespace brd::fifo {
namespace {

// The auxiliary commands take a port number below 3 that names nothing else.
constexpr uint8_t kAuxPorts = 3;

BRDERROR bad_port() {
  return set_error(5, "INVALID PORT SPECIFIED");
}

} // namespace

// The page register is written twice over, as the board's documented sequence has it.
BRDERROR dio_set_config(BoardInfo *board, const uint8_t *bytes) {
  write_reg(board, kPageSelect, kPageDio);
  select_page(board, kPageDio);
  write_reg(board, kDioConfig, bytes[0]);
  select_page(board, kPageCounters);
  return 0;
}

BRDERROR dio_set_config_rufel(BoardInfo *board, const uint8_t *bytes) {
  select_page(board, kPageDio);
  write_reg(board, kDioConfig, bytes[0]);
  return 0;
}

BRDERROR aux_output(BoardInfo *board, void *record) {
  const auto *dio = static_cast<const BRDDIOPARAMS *>(record);
  if (dio->Port >= kAuxPorts) return bad_port();
  write_reg(board, kAuxOut, dio->Value);
  return 0;
}

BRDERROR aux_input(BoardInfo *board, void *record) {
  auto *dio = static_cast<BRDDIOPARAMS *>(record);
  if (dio->Port >= kAuxPorts) return bad_port();
  dio->Value = read_reg(board, kBusyStatus) & kAuxInputs;
  return 0;
}

} // namespace brd::fifo
