// sbc_int.h - the interrupt side of the single-board computers: the A/D and D/A
// transfer set-ups with their checks, the arm and disarm hooks, and the user
// interrupt's source and counter programming.
#pragma once

#include "module.h"
#include "sbc_ad.h"

#include <array>
#include <cstdint>

namespace brd::sbc {

// Interrupt types of the family.
inline constexpr uint32_t kAdType = 1;       // A/D transfer, one interrupt per FIFO block
inline constexpr uint32_t kDaType = 2;       // D/A transfer, paced by counter 1
inline constexpr uint32_t kExternalType = 4; // user interrupt from the external input
inline constexpr uint32_t kTimerType = 16;   // user interrupt from counter 1

// The board has no register that tells which source interrupted, so its service takes
// the armed source as the cause: an operation of one source is refused while one of
// another (or of the same) runs. The A/D FIFO is one source; counter 1 (types 2 and
// 16) and the external input (4) are the others.
inline constexpr uint32_t kNotAdTypes = kDaType | kExternalType | kTimerType;
inline constexpr const char *kAdBusy = "A/D INTERRUPT ALREADY IN PROGRESS";
inline constexpr const char *kDaOrUserBusy = "D/A OR USER INTERRUPT ALREADY IN PROGRESS";

/// Arms the source of one interrupt type (1, 2 or 16, 4). Always 0.
BRDERROR enable_hook(BoardInfo *board, uint32_t mask);
/// Disarms it. Always 0.
BRDERROR disable_hook(BoardInfo *board, uint32_t mask);
inline constexpr HookSet kHooks{
    .enable = enable_hook, .disable = disable_hook, .channel = set_channel_range};

/// User-interrupt source programming: offset 4's clock choices for IntSource 0 and the
/// chosen type's InternalClock.
BRDERROR user_int_source(BoardInfo *board, const BRDUSERINT &r, uint32_t mask);
/// Counter 1 to the user interrupt's Rate, when it has one; its result is not used, and
/// a rate the counter cannot make leaves it as it was.
BRDERROR user_int_counter(BoardInfo *board, const BRDUSERINT &r, uint32_t mask);

// Commands, each with a BRDINTXFER *. The A/D set-ups of MIRADAIII and MIRADAII, of
// MIRADA and ZELD, of VANTIS, without and with scan; the D/A set-up by its rate limit.
BRDERROR ad_sample_int(BoardInfo *board, void *record);
BRDERROR ad_scan_int(BoardInfo *board, void *record);
BRDERROR ad_sample_int_mirada(BoardInfo *board, void *record);
BRDERROR ad_scan_int_mirada(BoardInfo *board, void *record);
BRDERROR ad_sample_int_vantis(BoardInfo *board, void *record);
BRDERROR ad_scan_int_vantis(BoardInfo *board, void *record);
BRDERROR ad_sample_int_quilla(BoardInfo *board, void *record);
BRDERROR ad_scan_int_quilla(BoardInfo *board, void *record);
BRDERROR da_scan_int(BoardInfo *board, void *record);     // up to 100 kHz
BRDERROR da_scan_int_50k(BoardInfo *board, void *record); // MIRADA, ZELD, VANTIS

constexpr std::array<Command, 3> int_commands(Operation sample, Operation scan, Operation da) {
  return {{{BRDCMD_ADSAMPLEINT, sample}, {BRDCMD_ADSCANINT, scan}, {BRDCMD_DACONVERTSCANINT, da}}};
}
inline constexpr auto kMiradaiiiInt = int_commands(ad_sample_int, ad_scan_int, da_scan_int);
inline constexpr auto kMiradaInt =
    int_commands(ad_sample_int_mirada, ad_scan_int_mirada, da_scan_int_50k);
inline constexpr auto kQuillaInt =
    int_commands(ad_sample_int_quilla, ad_scan_int_quilla, da_scan_int);
inline constexpr auto kVantisInt =
    int_commands(ad_sample_int_vantis, ad_scan_int_vantis, da_scan_int_50k);

} // namespace brd::sbc
