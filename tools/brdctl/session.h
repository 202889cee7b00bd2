// session.h - what every brdctl subcommand shares: the machine it runs on, the library
// opened for the command's length, the board named on the command line, and the
// library's errors turned into the exit status and a line on standard error.
#pragma once

#include "brdlib.h"
#include "direct.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brdctl {

/// A failed library call: its code becomes the exit status, its text goes to stderr.
struct Failure {
  int code;
  std::string text;
};

/// Throws the library's last error when `err` is not 0.
void check(BRDERROR err);
/// Throws a failure of the tool's own (a bad argument the library never saw).
[[noreturn]] void usage_error(const std::string &text);

/// How the command line names a board.
struct BoardOptions {
  std::string type;                  // code or macro name, with or without BRD_
  uint32_t base = 0;                 // ISA base address
  unsigned irq = 0;                  // interrupt level
  int slot = -1;                     // PCI slot: brdPCIInitBoard
  std::vector<std::string> settings; // OFFSET=VALUE bytes of the initialisation block
};
void add_board_options(CLI::App *command, BoardOptions &options);

/// The type code a name or number stands for (the library decides the names).
uint8_t parse_type(const std::string &text);

/// --sim FILE: the simulated machine of FILE, as BRDLIB_PLATFORM and BRDLIB_SIM_MACHINE
/// name it, on the clock Session chooses.
void select_simulated_machine(const std::string &file);

/// How a command's waits pass on a simulated machine that --sim chose, unless
/// BRDLIB_SIM_CLOCK says: virtual (waits cost no wall time), or the wall clock for a
/// command that promises real-time pacing (acquire).
enum class SimClock { Virtual, Wall };

/// The library open for one command (the machine chosen by the environment, which
/// --sim sets), and optionally one board initialised on it; both let go at the end.
class Session {
public:
  explicit Session(SimClock clock = SimClock::Virtual);
  ~Session();
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  /// Initialises the board: a direct board through its own exports (direct() then
  /// names it), any other through brdInitBoard; `pci` receives the PCI block's outputs
  /// when a slot is named.
  BRDHANDLE open(const BoardOptions &options, BRDPCIINITPARAMS *pci = nullptr);
  uint8_t type() const { return type_; }
  /// The direct board open, or null for a board of the generic API.
  const DirectBoard *direct() const { return direct_.model ? &direct_ : nullptr; }

private:
  void require_generic() const;
  void open_direct(const DirectModel &model, BRDINITPARAMS &params);

  DirectBoard direct_;
  bool board_ = false;
  BRDHANDLE handle_ = 0;
  uint8_t type_ = 0;
};

/// A subcommand that initialises a board: its options (a struct with a `board` member)
/// and a callback that runs `work` on the board, leaving 0 in `status` when it returns.
template <typename Options> struct BoardCommand {
  CLI::App *cmd;
  std::shared_ptr<Options> options;
};
template <typename Options>
BoardCommand<Options> board_command(CLI::App &app, const char *name, const char *help) {
  BoardCommand<Options> c{app.add_subcommand(name, help), std::make_shared<Options>()};
  add_board_options(c.cmd, c.options->board);
  return c;
}
void on_board(CLI::App *cmd, int &status, const BoardOptions &board,
              std::function<void(Session &, BRDHANDLE)> work);

/// The A/D settings a command line gives (a range of -1: the family's widest span).
struct AdOptions {
  int range = -1;
  unsigned gain = 0, polarity = 0, diff = 0;
};
void add_ad_options(CLI::App *command, AdOptions &options);
/// Applies them (brdADSetSettings) with `channel` as the current channel.
BRDADSETTINGS set_ad_settings(BRDHANDLE handle, uint8_t type, const AdOptions &options,
                              uint8_t channel);

/// Parses "0-7" or "3" style channel ranges: low and high channel.
std::pair<uint8_t, uint8_t> parse_channels(const std::string &text);
/// A number written in decimal or 0x hexadecimal.
uint32_t parse_number(const std::string &text, uint32_t max);

} // namespace brdctl
