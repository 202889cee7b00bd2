// flat_board.h - what the PCI digital boards NAVIMAX and ZANDER add to their Model row:
// the flat register map, PCI IDs, identification, counter sequences and user-interrupt
// sources, one row per model.
#pragma once

#include "direct_board.h"
#include "direct_pci_init.h"
#include "hw/service/service.h"

#include <atomic>

namespace brd::direct::flat {

// Flat registers (decimal offsets).
inline constexpr unsigned kCounterOutputEnable = 55, kIntEnable = 112, kLed = 116,
                          kNavimaxRead117 = 117, kConfig = 118, kFpgaVersion = 120, kBoardId = 121,
                          kNavimaxWrite239 = 239;
inline constexpr unsigned kTimerBase = 48; // counters and PWM: page 3's registers + 48
inline constexpr unsigned kCounterData = kTimerBase + 0, kCounterSelect = kTimerBase + 4,
                          kCounterCommand = kTimerBase + 5;
inline constexpr unsigned kZanderPort5Direction = 45;

/// The counter fields an operation uses, from either model's record.
struct CounterArgs {
  uint32_t number, data, source, output, polarity, direction, reload, command, command_data,
      pulse_width;
  float rate;
};

/// One step of a counter sequence.
enum class Op : uint8_t {
  Select,     // counter select = number
  Data,       // data registers = CounterData
  Divisor,    // data registers = the rate's divisor
  Cmd,        // the fixed command byte of the step
  Direction,  // 0x20 | CountDirection
  Source,     // 0x60 | ClockSource
  RateSource, // 0x62 (50 MHz) or 0x63 (1 MHz) by the rate
  Reload,     // 0x70 | Reload
  Group,      // OutputEnable nonzero: the counter's output group enabled (NAVIMAX)
  OutputOne,  // OutputEnable exactly 1: 0x82 + OutputPolarity, 0x90 + PulseWidth
  OutputOwn,  // the same, only counting down on the board's own clock (source 2 or 3)
  Output,     // 0x80 + 2 x OutputEnable + OutputPolarity, always (HOLTAN)
  PulseOne,   // OutputEnable exactly 1: 0x90 + PulseWidth (HOLTAN)
  End,
};
struct Step {
  Op op;
  uint8_t value = 0;
};

struct FlatBoard {
  const Model &model;
  PciIds defaults;
  uint8_t board_id; // register 121 must read this
  const char *id_text;
  const Step *set_rate; // sequences, ended by Op::End
  const Step *config;
  bool stores_commands;      // every command byte written goes into CounterCommand
  const UserSource *sources; // by source number
  uint32_t max_source;
  std::atomic<bool> *active; // the model's armed-interrupt flag, process-wide
  bool config_marks_active;  // IntActive set by the configuration (else by the run)
  bool mode0_all_sources;    // Mode must be 0 for every source (else for source 0 only)
};

extern const FlatBoard kNavimaxBoard;
extern const FlatBoard kZanderBoard;
extern const FlatBoard kHoltanBoard; // its counters (holtan.cpp)

inline constexpr const char *kCounterText = "INVALID COUNTER NUMBER SPECIFIED! Valid numbers: 0-7";

// Operations (flat_init.cpp, flat_counters.cpp, flat_user_int.cpp).
BRDERROR init(const FlatBoard &b, BRDINITPARAMS *params, ZANDERINFO *info);
BRDERROR led(BoardInfo *board, uint32_t value);
/// ZANDER's configuration setting on register 118; HOLTAN's the same on 117.
BRDERROR zander_config(BoardInfo *board, uint32_t value, unsigned reg = kConfig);
BRDERROR counter_output_enable(BoardInfo *board, uint32_t group, uint32_t enable);
BRDERROR counter_run(const FlatBoard &b, const Step *steps, BoardInfo *board, CounterArgs *c);
BRDERROR counter_function(BoardInfo *board, const CounterArgs *c);
BRDERROR counter_read(BoardInfo *board, CounterArgs *c);
BRDERROR counter_reset(BoardInfo *board, uint32_t counter);
BRDERROR user_int_config(const FlatBoard &b, BoardInfo *board, const NAVIMAXUSERINT *u);
BRDERROR user_int_run(const FlatBoard &b, BoardInfo *board, uint32_t source);
BRDERROR user_int_cancel(const FlatBoard &b, BoardInfo *board, uint32_t source);

/// The interrupt service routine of NAVIMAX and ZANDER (family 38): the boards name no
/// request register, so every callback operation of the board hears of an interrupt.
/// The routine reads register 112, which takes the request off the line, and leaves
/// the interrupt unclaimed (the line may be shared).
bool service_routine(service::Service &service, uint8_t board);

} // namespace brd::direct::flat
