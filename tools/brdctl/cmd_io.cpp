// cmd_io.cpp - the everyday calls: `ad` (a sample or a scan, in codes and volts), `da`,
// `dio` (ports and bits), `counter` and `watchdog`.
#include "cmd_direct.h"
#include "commands.h"
#include "families.h"
#include "session.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace brdctl {
namespace {

// s must be the settings the sample was taken with, since the voltage is worked out from them. The
// code prints as signed decimal and as its 16 bits: -1 shows as 0xffff.
void print_sample(uint32_t h, const BRDADSETTINGS &s, unsigned channel, int16_t code) {
  double volts = 0;
  check(brdADCodeToVoltage(h, s, code, &volts));
  std::printf("channel %2u: code %6d (0x%04x)  %9.4f V\n", channel, code,
              static_cast<uint16_t>(code), volts);
}

// The AM9513 boards' measurements. Their gate intervals and time bases count the chip's
// scaled frequencies F1-F5 (4 MHz down to 400 Hz), which the BCD scaler of chip 1's
// master mode gives: brdctl sets it (F1 on FOUT, divided by 16) before measuring.
void am9513_counter(BRDHANDLE h, bool frequency, unsigned gate, unsigned source, bool period,
                    unsigned timebase) {
  if (!frequency && !period)
    usage_error("counter of an AM9513 board takes --frequency or --period");
  BRDMERLOMASTERMODE mode{1, 16, 11, 0, 0, 0};
  check(brdMERLOSetMMR(h, &mode));
  float value = 0;
  if (frequency) {
    // The clamp keeps a large number from turning into another valid one: 300 goes to the library
    // as 255, where a bare cast would make it 44.
    check(brdMERLOMeasureFrequency(h, static_cast<uint8_t>(std::min(gate, 255u)),
                                   static_cast<uint8_t>(std::min(source, 255u)), &value));
    std::printf("frequency: %.6g Hz (source %u, gate interval %u)\n", value, source, gate);
  }
  if (period) {
    check(brdMERLOMeasurePeriod(h, static_cast<uint8_t>(std::min(timebase, 255u)), &value));
    std::printf("period: %.6g s (time base %u)\n", value, timebase);
  }
}

} // namespace

void add_ad(CLI::App &app, int &status) {
  struct Options {
    BoardOptions board;
    AdOptions ad;
    std::string channels = "0";
    unsigned count = 1;
  };
  auto [cmd, o] =
      board_command<Options>(app, "ad", "sample one A/D channel or scan a range, codes and volts");
  add_ad_options(cmd, o->ad);
  // Kept as text because one option takes both forms; parse_channels gives the two ends, which are
  // equal for a single channel.
  cmd->add_option("-c,--channels", o->channels, "channel (3) or range (0-7)");
  cmd->add_option("-n,--count", o->count, "samples or scans to take")
      ->check(CLI::Range(1u, 1000000u));
  on_board(cmd, status, o->board, [o = o](Session &session, BRDHANDLE h) {
    auto [low, high] = parse_channels(o->channels);
    // Has to come before the branch to direct_ad and the channel count below, as both work out
    // high - low + 1 in unsigned arithmetic.
    if (low > high) usage_error("the range's low channel is above its high channel");
    if (const DirectBoard *d = session.direct()) return direct_ad(*d, o->ad, low, high, o->count);
    // The settings are made once for all count rounds, and the returned record is kept because
    // print_sample needs it to turn each code into volts.
    BRDADSETTINGS s = set_ad_settings(h, session.type(), o->ad, low);
    for (unsigned n = 0; n < o->count; ++n) {
      // A single channel is selected and sampled on each round; a range goes through brdADScan
      // instead, with a buffer of one element per channel.
      if (low == high) {
        check(brdADSetChannel(h, low, low));
        int16_t code = 0;
        check(brdADSample(h, &code));
        print_sample(h, s, low, code);
        continue;
      }
      unsigned channels = high - low + 1u;
      std::vector<int16_t> samples(channels);
      // The buffer is named both in the record and in the call, so the two must stay the same.
      BRDADSCAN scan{low, high, samples.data()};
      check(brdADScan(h, &scan, samples.data()));
      for (unsigned i = 0; i < channels; ++i)
        print_sample(h, s, low + i, samples[i]);
    }
  });
}

void add_da(CLI::App &app, int &status) {
  struct Options {
    BoardOptions board;
    // polarity and span describe the output for the conversions between volts and codes; they
    // matter for --code too, as the voltage printed at the end depends on them.
    unsigned channel = 0, polarity = 0, span = 10;
    std::optional<uint32_t> code;
    std::optional<double> volts;
  };
  auto [cmd, o] = board_command<Options>(app, "da", "write a D/A output as a code or in volts");
  cmd->add_option("-c,--channel", o->channel, "D/A channel");
  auto *code = cmd->add_option("--code", o->code, "the code to write");
  cmd->add_option("--volts", o->volts, "the voltage to write")->excludes(code);
  cmd->add_option("--polarity", o->polarity, "D/A settings Polarity for --volts");
  cmd->add_option("--span", o->span, "D/A full scale in volts for --volts (DARange)");
  on_board(cmd, status, o->board, [o = o](Session &session, BRDHANDLE h) {
    // CLI11 already refuses both options together through excludes, so this leaves exactly one of
    // the two.
    if (!o->code && !o->volts) usage_error("da needs --code or --volts");
    if (const DirectBoard *d = session.direct())
      return direct_da(*d, o->channel, o->code, o->volts.has_value());
    // Used for the two conversions below. No call here sets it on the board, so --polarity and
    // --span have to match how the board's output is configured for the volts to be right.
    BRDDASETTINGS s{};
    s.Polarity = static_cast<uint8_t>(o->polarity);
    s.DARange = static_cast<uint8_t>(o->span);
    uint32_t value = o->code.value_or(0);
    if (o->volts) check(brdVoltageToDACode(h, s, *o->volts, &value));
    check(brdDAConvert(h, static_cast<uint8_t>(o->channel), value));
    double volts = 0;
    // Converted back from the code written, so with --volts the line shows the voltage that the
    // code stands for and not the number typed.
    check(brdDACodeToVoltage(h, s, value, &volts));
    std::printf("channel %u: code %u (0x%04x)  %.4f V\n", o->channel, value, value, volts);
  });
}

void add_dio(CLI::App &app, int &status) {
  struct Options {
    BoardOptions board;
    unsigned port = 0;
    std::optional<unsigned> bit, write, config;
  };
  auto [cmd, o] = board_command<Options>(app, "dio", "read or write a digital port or bit");
  cmd->add_option("-p,--port", o->port, "digital port");
  cmd->add_option("--bit", o->bit, "a bit of the port (0-7) instead of the whole byte");
  cmd->add_option("-w,--write", o->write, "value to write (a byte, or 0/1 with --bit)");
  cmd->add_option("--config", o->config, "port configuration to set first");
  // Runs in a fixed order: configuration if given, then one bit or the whole byte. Without --write
  // it reads, so the bare command changes nothing on the port.
  on_board(cmd, status, o->board, [o = o](Session &session, BRDHANDLE h) {
    if (const DirectBoard *d = session.direct())
      return direct_dio(*d, o->port, o->bit, o->write, o->config);
    auto port = static_cast<uint8_t>(o->port);
    if (o->config) check(brdDIOSetPortConfig(h, port, static_cast<uint8_t>(*o->config)));
    // Holds the value to write, or 0 until a read replaces it. After a write the printed value is
    // the one sent, not one read back.
    uint8_t value = o->write ? static_cast<uint8_t>(*o->write) : 0;
    if (o->bit) {
      auto bit = static_cast<uint8_t>(*o->bit);
      check(o->write ? brdDIOOutputBit(h, port, bit, value) : brdDIOInputBit(h, port, bit, &value));
      std::printf("port %u bit %u: %u\n", port, bit, value);
      return;
    }
    check(o->write ? brdDIOOutputByte(h, port, value) : brdDIOInputByte(h, port, &value));
    std::printf("port %u: 0x%02x (%u)\n", port, value, value);
  });
}

// The board decides what the options mean: a direct board goes to its model's calls, an AM9513
// board can only measure, and the others set, load and read their counters.
void add_counter(CLI::App &app, int &status) {
  struct Options {
    BoardOptions board;
    std::optional<float> rate;
    std::optional<unsigned> single, control, data;
    unsigned counter = 0;
    bool frequency = false, period = false;
    // The default gate interval, 3, is the 1 s one in the list of --gate below.
    unsigned gate = 3, source = 1, timebase = 0;
  };
  auto [cmd, o] =
      board_command<Options>(app, "counter", "set a counter's rate, load it, or read the counters");
  cmd->add_option("--rate", o->rate, "output rate in Hz (the pacer pair, or --single's counter)");
  cmd->add_option("--single", o->single, "with --rate: this counter alone");
  cmd->add_option("--control", o->control, "control byte of a direct load (with --data)");
  cmd->add_option("--data", o->data, "count of a direct load");
  cmd->add_option("--counter", o->counter, "counter of a direct load");
  // The pointer is kept so that --gate and --source can require this flag; given without it, they
  // are refused while parsing. --period and --timebase are tied in the same way.
  auto *frequency = cmd->add_flag("--frequency", o->frequency,
                                  "AM9513 boards: measure the frequency of --source over --gate");
  cmd->add_option("--gate", o->gate, "gate interval 0-4: 1 ms, 10 ms, 0.1 s, 1 s, 10 s")
      ->needs(frequency);
  cmd->add_option("--source", o->source, "input source 1-9 of the frequency")->needs(frequency);
  auto *period =
      cmd->add_flag("--period", o->period, "AM9513 boards: measure one period of the gate signal");
  cmd->add_option("--timebase", o->timebase, "time base 0-4 of the period")->needs(period);
  on_board(cmd, status, o->board, [o = o](Session &session, BRDHANDLE h) {
    if (const DirectBoard *d = session.direct())
      return direct_counter(*d, o->rate, o->single, o->control, o->data, o->counter);
    // Checked after the direct boards, which do not go through the family table here.
    if (family_of(session.type()).counters == CounterChip::Am9513)
      return am9513_counter(h, o->frequency, o->gate, o->source, o->period, o->timebase);
    // --rate goes to one counter with --single and to the pacer pair without it. The two
    // conditions exclude each other, and --single without --rate sets nothing.
    if (o->rate && o->single) check(brdCounterSetRateSingle(h, *o->rate, *o->single));
    if (o->rate && !o->single) check(brdCounterSetRate(h, *o->rate));
    // Either option alone triggers the load, with 0 for the one left out: --data 100 sends control
    // byte 0.
    if (o->control || o->data)
      check(brdCounterDirectSet(h, static_cast<uint8_t>(o->control.value_or(0)),
                                o->data.value_or(0), static_cast<uint8_t>(o->counter)));
    // The read comes last, so the three lines show the counters after any rate or load above.
    BRDCR cr{};
    check(brdCounterRead(h, &cr));
    for (int i = 0; i < 3; ++i)
      std::printf("counter %d: %u (status 0x%02x)\n", i, cr.Counter[i].CtrValue,
                  cr.Counter[i].CtrStatus);
  });
}

void add_eeprom(CLI::App &app, int &status) {
  struct Options {
    BoardOptions board;
    // Text rather than a number, so that parse_number can take the address in decimal or with 0x.
    std::string address;
    std::optional<unsigned> write;
  };
  auto [cmd, o] = board_command<Options>(app, "eeprom", "read or write a byte of a board's EEPROM");
  cmd->add_option("-a,--address", o->address, "EEPROM address (decimal or 0x)")->required();
  // The range check at parsing makes the later cast to uint8_t lossless, and a value such as 256
  // is refused instead of being written as 0.
  cmd->add_option("-w,--write", o->write, "byte to write")->check(CLI::Range(0u, 255u));
  on_board(cmd, status, o->board, [o = o](Session &session, BRDHANDLE h) {
    const uint32_t address = parse_number(o->address, 0xFFFFFFFF);
    if (const DirectBoard *d = session.direct()) return direct_eeprom(*d, address, o->write);
    uint8_t value = static_cast<uint8_t>(o->write.value_or(0));
    // A write sends value and a read fills it; the line below prints whichever it holds, with no
    // read after a write.
    check(o->write ? brdSetEEPROM(h, address, value) : brdGetEEPROM(h, address, &value));
    std::printf("EEPROM 0x%03x: 0x%02x (%u)\n", address, value, value);
  });
}

void add_watchdog(CLI::App &app, int &status) {
  struct Options {
    BoardOptions board;
    std::string action;
    unsigned timer1 = 0, timer2 = 0, options = 0;
  };
  auto [cmd, o] =
      board_command<Options>(app, "watchdog", "enable, trigger or disable a board's watchdog");
  // With the action limited to these three words, the final else in the callback can only mean
  // disable.
  cmd->add_option("action", o->action, "enable, trigger or disable")
      ->required()
      ->check(CLI::IsMember({"enable", "trigger", "disable"}));
  cmd->add_option("--timer1", o->timer1, "first timer value (enable)");
  cmd->add_option("--timer2", o->timer2, "second timer value (enable)");
  cmd->add_option("--options", o->options, "option bits (enable)");
  on_board(cmd, status, o->board, [o = o](Session &session, BRDHANDLE h) {
    // The condition is a plain false: a direct board is refused whatever its model, before any of
    // the watchdog calls below.
    if (const DirectBoard *d = session.direct()) require(*d, false, "watchdog");
    // The timers and options go with enable alone. The casts keep the low 16 bits of --timer1 and
    // the low 8 of --timer2, so 256 for the second becomes 0.
    if (o->action == "enable")
      check(brdWatchdogEnable(h, static_cast<uint16_t>(o->timer1), static_cast<uint8_t>(o->timer2),
                              static_cast<int32_t>(o->options)));
    else if (o->action == "trigger")
      check(brdWatchdogTrigger(h));
    else
      check(brdWatchdogDisable(h));
    // Reached when the call above has passed its check, so the word printed states a completed
    // action.
    const char *done = o->action == "enable"    ? "enabled"
                       : o->action == "trigger" ? "triggered"
                                                : "disabled";
    std::printf("watchdog: %s\n", done);
  });
}

} // namespace brdctl
