// direct_init.h - initialisation and release of the paged FPGA boards, and the page
// and LED operations every one of them shares.
#pragma once

#include "direct_board.h"

namespace brd::direct {

/// The identification and presence registers an initialisation reads, zero-extended.
struct Identity {
  uint32_t board_id; // page 7 register 12
  uint32_t fpga;     // page 7 register 11
  uint32_t reg13, reg9, reg8, reg10;
  uint32_t ad, da; // presence as the model keeps it
};

/// How one model's initialisation differs from the shared steps.
struct InitSteps {
  uint8_t required_id;     // page 7 register 12 must read this; 0: not checked
  bool writes_level;       // page 7 register 2 takes the interrupt level code (else
                           // register 3 takes 0)
  const char *no_daq_text; // neither converter fitted fails with 3 and this; null: no test
  BRDERROR (*converter_startup)(BoardInfo *board); // with the D/A fitted, on page 1
  void (*fill)(void *info, const Identity &id);    // the model's info record
};

/// The slot, the record filled from `params`, the ISA registration over the 16 ports
/// and hooks that do nothing: what every paged board's initialisation does first.
BRDERROR register_paged(BRDINITPARAMS *params, BoardInfo **board);
/// Checks, slot, registration, identification, presence flags and start-up.
BRDERROR init_board(const Model &model, const InitSteps &steps, BRDINITPARAMS *params, void *info);
/// Stops the board's interrupt operations, releases its registration, frees the slot.
BRDERROR free_board(BRDHANDLE handle);
/// Pages 0 to 16; above, 5 without a last error.
BRDERROR set_page(BoardInfo *board, uint8_t page);
/// Page 7 register 4: 1 when Enable is 0 and 0 when it is 1 (0 lights the LED); with
/// `as_given` (VORINHEX) the Enable value itself.
BRDERROR set_led(BoardInfo *board, uint32_t enable, bool as_given = false);

} // namespace brd::direct
