// commands.h - each subcommand adds itself to the application; its callback leaves
// the exit status in `status`.
#pragma once

#include <CLI/CLI.hpp>

namespace brdctl {

void add_types(CLI::App &app, int &status);
void add_probe(CLI::App &app, int &status);
void add_ad(CLI::App &app, int &status);
void add_da(CLI::App &app, int &status);
void add_dio(CLI::App &app, int &status);
void add_counter(CLI::App &app, int &status);
void add_eeprom(CLI::App &app, int &status);
void add_watchdog(CLI::App &app, int &status);
void add_acquire(CLI::App &app, int &status);
void add_plot(CLI::App &app, int &status);
void add_calibrate(CLI::App &app, int &status);
void add_help(CLI::App &app, int &status);

/// The manual `brdctl help` prints.
extern const char *const kManual;

} // namespace brdctl
