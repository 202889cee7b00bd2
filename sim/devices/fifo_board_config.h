// fifo_board_config.h - the keys a simulated machine file gives a FIFO board on its
// line (ainN=, dinN=, rev=), read into a setup that makes and primes the model.
#pragma once

#include "../signal.h"
#include "fifo_board.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class ModelRegistry;

/// What a machine-file line sets on a FIFO board besides its base and interrupt.
/// Inputs not set stay at 0 V, digital inputs at 0.
struct FifoBoardSetup {
  FifoBoardConfig config;
  std::array<std::optional<Signal>, FifoBoard::kChannels> inputs{};
  std::array<std::optional<uint8_t>, 4> digital{};
};

/// Takes one key=value of the line:
///   ainN=VOLTS | sine:HZ:VOLTS | square:HZ:VOLTS | sawtooth:HZ:VOLTS | noise:VOLTS (rms)
///   dinN=0xBYTE (or decimal)   rev=N (FPGA revision, 0-255)
///   seed=N (the board's own analog errors)   noise=VOLTS (rms on every input)
///   eeprom=PATH (EEPROM kept in that file across runs)
/// N is 0-31 for analog inputs, a port of the member for digital inputs. An unknown key or
/// a bad value is refused: false, with the reason in `error`.
bool parse_fifo_key(FifoBoardSetup &setup, std::string_view key, std::string_view value,
                    std::string &error);

/// Gives the board the inputs of the setup.
void apply_fifo_setup(FifoBoard &board, const FifoBoardSetup &setup);

/// Lets machine files name KORMAN, KORMANE, KORMANI, RUFEL and ARGOLA boards, with the
/// keys above besides irq.
void register_fifo_boards(ModelRegistry &registry);

} // namespace sim
