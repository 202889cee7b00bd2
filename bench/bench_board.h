// bench_board.h - a board on a simulated machine for the benchmarks: the platform
// installed on the machine, the driver connection open and the board initialised
// through its router as the dispatcher does it.
#pragma once

#include "core/registry.h"
#include "frame/routers.h"
#include "hw/driver.h"
#include "hw/platform/sim_platform.h"
#include "sim/machine.h"

#include <cstring>
#include <memory>

namespace brdbench {

inline BRDHANDLE start_board(std::unique_ptr<sim::Machine> machine, uint8_t type, uint16_t base,
                             uint8_t irq) {
  brd::install_platform(std::make_unique<brd::SimPlatform>(std::move(machine)));
  brd::clear_registry();
  brd::DriverOpen();
  BRDINITPARAMS params;
  std::memset(&params, 0, sizeof params);
  params.BoardType = type;
  params.BaseAddress = base;
  params.IntLevel = irq;
  brd::router_for(type)(0, BRDCMD_INITBOARD, &params);
  brd::board_info(params.Handle)->Reserved = 0;
  return params.Handle;
}

} // namespace brdbench
