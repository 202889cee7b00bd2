// main.cpp - brdctl: lists, probes and exercises the boards brdlib drives, and streams
// their acquisitions to files. The exit status is 0 or the library's error code, with
// its text on standard error.
#include "commands.h"
#include "session.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  CLI::App app{"brdctl - list, probe and exercise PC/104 boards through brdlib", "brdctl"};
  app.require_subcommand(1);
  app.fallthrough();
  app.set_help_all_flag("--help-all", "every subcommand's options");
  app.add_option_function<std::string>(
      "--sim", [](const std::string &file) { brdctl::select_simulated_machine(file); },
      "run on the simulated machine of this machine file");
  int status = 0;
  brdctl::add_types(app, status);
  brdctl::add_probe(app, status);
  brdctl::add_ad(app, status);
  brdctl::add_da(app, status);
  brdctl::add_dio(app, status);
  brdctl::add_counter(app, status);
  brdctl::add_eeprom(app, status);
  brdctl::add_watchdog(app, status);
  brdctl::add_acquire(app, status);
  brdctl::add_plot(app, status);
  brdctl::add_calibrate(app, status);
  brdctl::add_help(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp &e) {
    return app.exit(e);
  } catch (const CLI::ParseError &e) {
    app.exit(e); // CLI11's message on standard error
    return BRDERR_INVALID_PARAMETER;
  } catch (const brdctl::Failure &f) {
    std::fprintf(stderr, "brdctl: %s (error %d)\n", f.text.c_str(), f.code);
    return f.code;
  } catch (const std::exception &e) { // out of memory, and the like: the tool's own failure
    std::fprintf(stderr, "brdctl: %s (error %d)\n", e.what(), BRDERR_SOFTWARE_FAILURE);
    return BRDERR_SOFTWARE_FAILURE;
  }
  return status;
}
