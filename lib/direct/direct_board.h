// direct_board.h - what the paged FPGA boards TAVOR and PELLAR share: the register page
// scheme and its helpers, the per-model table (what differs between the two is data
// here, not a copy of code), the model-wide presence flags and the argument checks.
#pragma once

#include "core/board_info.h"
#include "core/errors.h"
#include "hw/ports.h"

#include <atomic>
#include <cstdint>

namespace brd::direct {

// --- register page scheme ----------------------------------------------------------

inline constexpr unsigned kPageRegister = 15; // BaseAddress + 15 selects the page
inline constexpr uint8_t kMaxPage = 16;
inline constexpr uint16_t kPortSpan = 16; // ports a board decodes from its BaseAddress

// Pages.
inline constexpr uint8_t kPageAd = 0, kPageDa = 1, kPageDio = 2, kPageCounters = 3, kPageFifo = 4,
                         kPageEeprom = 5, kPageControl = 7, kPagePresence = 15;

// Page 5: EEPROM and trim DACs.
inline constexpr unsigned kEeAddressLow = 0, kEeAddressHigh = 1, kEeData = 4, kEeCommand = 6,
                          kEeStatus = 7, kEeUnlockA = 8, kEeUnlockB = 9;
inline constexpr uint8_t kEeRead = 0xC0, kEeWrite = 0x80, kTrimLoad = 0x08;
inline constexpr uint8_t kEeBusyBit = 7, kTrimBusyBit = 6; // bits of register 7

// Page 7: interrupt control, LED, identification.
inline constexpr unsigned kIntControl = 0, kIntSelect = 2, kControl3 = 3, kLed = 4;
inline constexpr unsigned kIdReg8 = 8, kIdReg9 = 9, kIdReg10 = 10, kFpgaVersion = 11, kBoardId = 12,
                          kIdReg13 = 13;
// Page 15: converters fitted.
inline constexpr unsigned kAdFitted = 0, kDaFitted = 2;

/// Busy waits of the direct boards, in milliseconds.
inline constexpr uint32_t kBusyTimeoutMs = 3000;

inline void select_page(const BoardInfo *board, uint8_t page) {
  PortWrite8(board->Config.BaseAddress + kPageRegister, page);
}
inline uint8_t read_reg(const BoardInfo *board, unsigned reg) {
  return PortRead8(board->Config.BaseAddress + reg);
}
inline void write_reg(const BoardInfo *board, unsigned reg, uint8_t value) {
  PortWrite8(board->Config.BaseAddress + reg, value);
}
/// Sets or clears `bits` of a register by reading it first.
inline void update_reg(const BoardInfo *board, unsigned reg, uint8_t bits, bool set) {
  uint8_t value = read_reg(board, reg);
  write_reg(board, reg, set ? value | bits : value & ~bits);
}
/// Waits until bit `bit` of register `reg` on the selected page reads 0; false after
/// the direct boards' time-out. Nothing is recorded: callers report with their text.
inline bool wait_bit_clear(const BoardInfo *board, unsigned reg, uint8_t bit) {
  return PollBit(board->Config.BaseAddress + reg, bit, 0, kBusyTimeoutMs);
}

// --- per-model state and table -------------------------------------------------------

/// The converters fitted, as the model's latest initialisation read them. Kept per
/// board model, not per board; written only by initialisations.
struct Presence {
  std::atomic<uint32_t> ad{0};
  std::atomic<uint32_t> da{0};
};

/// What one user-interrupt source of a model is: its interrupt type and enable bit.
struct UserSource {
  uint32_t mask;           // interrupt type; 0: the source has no operation of its own
  uint8_t enable_bit;      // bit of page 7 register 0; 0: none
  uint32_t internal_clock; // InternalClock of its operation
};

/// Where a model's ports are on a given board: the pages of their data and direction
/// registers, and whether the data are inverted (a byte v written as 255 - v).
struct DioPages {
  uint8_t data;
  uint8_t direction;
  bool inverted;
};

/// What differs between the paged boards, given once per model.
struct Model {
  const char *name;      // "TAVOR"
  Presence *presence;    // the model's flags
  uint8_t dio_ports;     // digital ports on page 2
  uint8_t ad_shift;      // presence: page 15 register 0 shifted right by this
  uint8_t da_shift;      // presence: page 15 register 2 shifted right by this
  const char *base_text; // refused base address
  const char *pwm_config_null_text;
  const char *pwm_command_null_text;
  const char *dio_config_port_text; // port out of range in the direction set-up
  const char *dio_bit_port_text;    // port out of range in the bit operations
  bool port0_whole;                 // port 0's direction is 0 or 1 for the whole port
  const UserSource *user_sources;   // by source number (TAVOR 0-4, PELLAR 0-2)

  // The PCI boards decode one flat range: no page is selected, the counter and PWM
  // registers of page 3 sit at timer_base + their page-3 number, and the ports at the
  // registers the tables give (null: page 2, data at the port's number, direction at 8
  // + port, a direction above 255 refused; with masks, a direction is masked instead).
  bool flat = false;
  uint8_t timer_base = 0;
  const uint8_t *dio_data_regs = nullptr;
  const uint8_t *dio_dir_regs = nullptr;
  const uint8_t *dio_dir_masks = nullptr;
  const char *dio_port_text = nullptr;        // byte operations; null: "INVALID PORT SPECIFIED"
  const char *pwm_null_board_text = nullptr;  // null: kNullArgument
  bool pwm_stop_all = false;                  // PWM stop of 0xFF stops every generator
  void (*pwm_output_hook)(BoardInfo *board, uint32_t pwm) = nullptr; // before the output
  bool bit_first = false; // the bit operations test the bit before the port (the input
                          // bit leaves the port to the byte read)
  const char *pwm_stop_text = nullptr; // a PWM stop out of range; null: "VALID PWM NO : 0-3"

  // Boards that say on themselves how their ports are reached (null: page 2 for both).
  DioPages (*dio_pages)(const BoardInfo *board) = nullptr;
  const char *dio_bit_value_text = nullptr;   // a bit value other than 0 or 1; null: any
  const char *dio_all_null_text = nullptr;    // null directions array; null: kNullArgument
};

extern const Model kTavor;
extern const Model kPellar;
extern const Model kNavimax;
extern const Model kZander;
extern const Model kWispdioq;

/// Selects `page` on a paged model; nothing on a flat one.
inline void enter_page(const BoardInfo *board, const Model &model, uint8_t page) {
  if (!model.flat) select_page(board, page);
}
/// Every operation of a paged model ends with page 0 selected.
inline void leave_page(const BoardInfo *board, const Model &model) {
  if (!model.flat) select_page(board, kPageAd);
}

/// Error 3 with `text` when the model has no A/D converter (the first check of every
/// A/D operation), else 0.
BRDERROR require_ad(const Model &model, const char *text);
/// The same for the D/A converter.
BRDERROR require_da(const Model &model, const char *text);

inline constexpr const char *kNullArgument = "ARGUMENT CANNOT BE NULL!";
inline constexpr const char *kNullArguments = "ARGUMENTS CANNOT BE NULL!";
inline constexpr const char *kNullBoardInfo = "BoardInfo POINTER IS NULL";

} // namespace brd::direct
