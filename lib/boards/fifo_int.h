// fifo_int.h - interrupt-driven A/D and D/A transfers of the FIFO A/D family: the
// set-ups with their checks, the running-set byte of the interrupt enables, and the
// hooks the interrupt engine calls to arm and disarm the board's sources and to check
// its FIFO for overflow.
#pragma once

#include "fifo_regs.h"
#include "module.h"

#include <array>
#include <cstdint>

namespace brd::fifo {

/// The family's own state of a board.
struct IntState {
  // The disable hook's FIFO reset found the FIFO overflowed: the next overflow check
  // reports it, so that an operation finishing after an overflow still tells of it.
  uint8_t overflow_seen = 0;
  // The A/D data queue's count of the overflows the service recovered from, as the
  // overflow check last saw it (under the board lock).
  uint32_t recoveries_seen = 0;
};

// Interrupt types of the family.
inline constexpr uint32_t kAdType = 1;       // A/D transfer
inline constexpr uint32_t kDaType = 2;       // D/A transfer
inline constexpr uint32_t kExternalType = 4; // user interrupt from IntSource 1
inline constexpr uint32_t kTimerType = 16;   // user interrupt from any other IntSource
/// Handed to the interrupt service with every operation: its status register.
inline constexpr uint8_t kServiceCode = kStatus;

/// Offset 9 as the running operations want it: 0x82 (with 0x01 when the A/D is paced by
/// the internal clock) while the A/D runs, 0x40 while type 4 runs, 0x20 while type 2
/// or 16 runs.
uint8_t running_set(const BoardInfo *board);

BRDERROR int_enable_hook(BoardInfo *board, uint32_t mask);
BRDERROR int_disable_hook(BoardInfo *board, uint32_t mask);
/// 11 "FIFO OVERFLOW" when the board's FIFO overflowed since the last check, else 0.
/// While the A/D runs the service recovers from an overflow (and counts it in the data
/// queue); otherwise the check finds the board's flag and resets the FIFO itself.
BRDERROR overflow_check_hook(BoardInfo *board);

inline constexpr HookSet kIntHooks{int_enable_hook, int_disable_hook, overflow_check_hook};

// Commands, all with a BRDINTXFER *. The A/D set-up per member, without and with scan.
BRDERROR ad_sample_int_korman(BoardInfo *board, void *record);
BRDERROR ad_scan_int_korman(BoardInfo *board, void *record);
BRDERROR ad_sample_int_kormane(BoardInfo *board, void *record);
BRDERROR ad_scan_int_kormane(BoardInfo *board, void *record);
BRDERROR ad_sample_int_rufel(BoardInfo *board, void *record);
BRDERROR ad_scan_int_rufel(BoardInfo *board, void *record);
BRDERROR ad_sample_int_kormani(BoardInfo *board, void *record);
BRDERROR ad_scan_int_kormani(BoardInfo *board, void *record);
BRDERROR ad_sample_int_argola(BoardInfo *board, void *record);
BRDERROR ad_scan_int_argola(BoardInfo *board, void *record);
/// The D/A set-up: the KORMAN's leaves the enables, clock bits and enhanced features.
BRDERROR da_scan_int_korman(BoardInfo *board, void *record);
BRDERROR da_scan_int(BoardInfo *board, void *record);

constexpr std::array<Command, 3> int_commands(Operation sample, Operation scan, Operation da) {
  return {{{BRDCMD_ADSAMPLEINT, sample}, {BRDCMD_ADSCANINT, scan}, {BRDCMD_DACONVERTSCANINT, da}}};
}
inline constexpr auto kKormanInt =
    int_commands(ad_sample_int_korman, ad_scan_int_korman, da_scan_int_korman);
inline constexpr auto kKormaneInt =
    int_commands(ad_sample_int_kormane, ad_scan_int_kormane, da_scan_int);
inline constexpr auto kRufelInt = int_commands(ad_sample_int_rufel, ad_scan_int_rufel, da_scan_int);
inline constexpr auto kKormaniInt =
    int_commands(ad_sample_int_kormani, ad_scan_int_kormani, da_scan_int);
inline constexpr auto kArgolaInt =
    int_commands(ad_sample_int_argola, ad_scan_int_argola, da_scan_int);

} // namespace brd::fifo
