// sbc_board_config.h - the keys a simulated machine file gives a single-board computer
// on its line, read into a setup that makes and primes the model.
#pragma once

#include "../signal.h"
#include "sbc_board.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class ModelRegistry;

/// What a machine-file line sets on a single-board computer besides its base and
/// interrupt. Inputs not set stay at 0 V, digital inputs at 0.
struct SbcBoardSetup {
  SbcBoardConfig config;
  std::array<std::optional<Signal>, SbcBoard::kChannels> inputs{};
  std::array<std::optional<uint8_t>, SbcBoard::kPorts> digital{};
  /// QUILLA: the lines of its chipset's ports 3 and 4 (0x78, 0x79).
  std::array<std::optional<uint8_t>, 2> chipset{};
};

/// Takes one key=value of the line:
///   ainN=VOLTS | sine:HZ:VOLTS | square:HZ:VOLTS | sawtooth:HZ:VOLTS | noise:VOLTS (N 0-15)
///   dinN=0xBYTE (N 0-2)   rev=N (FPGA revision, 0-255)
///   seed=N (the board's own analog errors; without it an ideal board)
///   noise=VOLTS (rms noise on every input)   eeprom=PATH (EEPROM kept in that file)
///   QUILLA: din3, din4 (its chipset's ports at 0x78 and 0x79)
/// An unknown key or a bad value is refused: false, with the reason in `error`.
bool parse_sbc_key(SbcBoardSetup &setup, std::string_view key, std::string_view value,
                   std::string &error);

/// Lets machine files name MIRADA, MIRADAII, MIRADAIII, ZELD, VANTIS and QUILLA boards,
/// with the keys above besides irq. Each brings its watchdog at the fixed ports; QUILLA
/// also its chipset's two ports.
void register_sbc_boards(ModelRegistry &registry);

} // namespace sim
