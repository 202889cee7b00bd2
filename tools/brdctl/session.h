// session.h - what every brdctl subcommand shares: the machine it runs on, the library
// opened for the command's length, the board named on the command line, and the
// library's errors turned into the exit status and a line on standard error.
#pragma once

#include "brdlib.h"

#include <CLI/CLI.hpp>

#include <cstdint>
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

/// The library open for one command (the machine chosen by the environment, which
/// --sim sets), and optionally one board initialised on it; both let go at the end.
class Session {
public:
  Session();
  ~Session();
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  /// Initialises the board; `pci` receives the PCI block's outputs when a slot is named.
  BRDHANDLE open(const BoardOptions &options, BRDPCIINITPARAMS *pci = nullptr);
  uint8_t type() const { return type_; }

private:
  bool board_ = false;
  BRDHANDLE handle_ = 0;
  uint8_t type_ = 0;
};

/// Parses "0-7", "3" or "2,5" style channel ranges: low and high channel.
std::pair<uint8_t, uint8_t> parse_channels(const std::string &text);
/// A number written in decimal or 0x hexadecimal.
uint32_t parse_number(const std::string &text, uint32_t max);

} // namespace brdctl
