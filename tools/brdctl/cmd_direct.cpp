// cmd_direct.cpp - the everyday commands on a direct board, through its model's row:
// probe (what its initialisation reported), ad, da, dio and counter.
#include "cmd_direct.h"

#include <cstdio>
#include <vector>

namespace brdctl {

// A range of 0 or more overrides gain and polarity: 6 gives gain 2 and polarity 1. Callers pass
// the record on to the board and reuse its Gain and Polarity to turn codes into volts.
TAVORADSETTINGS direct_ad_settings(const AdOptions &o, uint8_t low, uint8_t high) {
  TAVORADSETTINGS s{};
  // --range is the boards' range index, polarity x 4 + gain.
  s.Gain = o.range >= 0 ? o.range & 3 : static_cast<int32_t>(o.gain);
  s.Polarity = o.range >= 0 ? o.range >> 2 : static_cast<int32_t>(o.polarity);
  // Checked before the record is returned, so an index such as 9, which would give polarity 2,
  // does not reach the board.
  if (o.range > 7) usage_error("the range index of a direct board is 0-7");
  s.Sedi = static_cast<int32_t>(o.diff);
  s.Lowch = low;
  s.Highch = high;
  s.ScanEnable = 1; // one trigger converts the whole range
  return s;
}

// Prints what the session already holds and makes no board call of its own. A negative slot means
// none was given, and its line is left out.
void direct_probe(const DirectBoard &b, const BoardOptions &o) {
  std::printf("type:        %s (initialised as type %u)\n", b.model->name, b.model->block_type);
  if (o.slot >= 0) std::printf("slot:        %d\n", o.slot);
  std::printf("base:        0x%x\n", b.base);
  std::printf("irq:         %u\n", b.irq);
  std::printf("handle:      %u\n", b.handle);
  std::printf("present:     yes (the initialisation found the board)\n");
  // The model's row decides which fields are shown: each entry gives a label, an offset into the
  // initialisation's record and the shape to print it in.
  for (const InfoField &f : b.model->info) {
    const uint32_t v = b.field(f.offset);
    std::string label = std::string(f.label) + ":";
    if (f.shape == InfoField::Revision)
      std::printf("%-12s revision %u (0x%02x)\n", label.c_str(), v, v);
    else if (f.shape == InfoField::Fitted)
      std::printf("%-12s %s (0x%02x)\n", label.c_str(), v ? "fitted" : "not fitted", v);
    else
      std::printf("%-12s 0x%02x\n", label.c_str(), v);
  }
}

// Needs low no higher than high, which add_ad checks first; otherwise the unsigned sample count
// below would wrap. The settings are made once and serve all count rounds.
void direct_ad(const DirectBoard &b, const AdOptions &o, uint8_t low, uint8_t high,
               unsigned count) {
  const DirectModel &m = *b.model;
  require(b, m.ad_sample != nullptr, "A/D converter");
  TAVORADSETTINGS s = direct_ad_settings(o, low, high);
  check(m.ad_set_settings(b.info, &s));
  std::vector<int16_t> samples(high - low + 1u);
  for (unsigned n = 0; n < count; ++n) {
    // One channel takes a single sample; a range is converted by one scan that fills samples in
    // channel order from low.
    check(low == high ? m.ad_sample(b.info, samples.data())
                      : m.ad_scan(b.info, samples.data(), static_cast<unsigned>(samples.size())));
    for (size_t i = 0; i < samples.size(); ++i)
      std::printf("channel %2zu: code %6d (0x%04x)  %9.4f V\n", low + i, samples[i],
                  static_cast<uint16_t>(samples[i]), direct_volts(samples[i], s.Gain, s.Polarity));
  }
}

// The guard refuses a voltage and a missing code alike, so *code is read only when it holds a
// value.
void direct_da(const DirectBoard &b, unsigned channel, std::optional<uint32_t> code, bool volts) {
  require(b, b.model->da_convert != nullptr, "D/A converter");
  // The D/A span follows the converter's own range settings, which brdctl leaves alone.
  if (volts || !code)
    usage_error(std::string(b.model->name) + "'s D/A takes --code (its span is the board's)");
  check(b.model->da_convert(b.info, channel, *code));
  std::printf("channel %u: code %u (0x%04x)\n", channel, *code, *code);
  // Reading back is optional in a model's row; without it the line already printed is the whole
  // answer.
  if (!b.model->da_read) return;
  uint32_t held = 0;
  check(b.model->da_read(b.info, channel, &held));
  std::printf("read back: code %u (0x%04x)\n", held, held);
}

// The configuration is applied first, so the read or write after it already finds the port in its
// new direction.
void direct_dio(const DirectBoard &b, unsigned port, std::optional<unsigned> bit,
                std::optional<unsigned> write, std::optional<unsigned> config) {
  const DirectModel &m = *b.model;
  // One pointer answers for the group: a model that sets dio_input_byte must also set the bit,
  // output and configuration calls used below.
  require(b, m.dio_input_byte != nullptr, "digital I/O");
  if (config) check(m.dio_config(b.info, port, *config));
  if (bit) {
    uint32_t value = write.value_or(0);
    check(write ? m.dio_output_bit(b.info, port, *bit, value)
                : m.dio_input_bit(b.info, port, *bit, &value));
    std::printf("port %u bit %u: %u\n", port, *bit, value);
    return;
  }
  // value is both the byte to send and the place a read fills, so the printed line shows the byte
  // written or the byte read. A wider number keeps its low 8 bits: 0x1ff is written as 0xff.
  uint8_t value = static_cast<uint8_t>(write.value_or(0));
  check(write ? m.dio_output_byte(b.info, port, value) : m.dio_input_byte(b.info, port, &value));
  std::printf("port %u: 0x%02x (%u)\n", port, value, value);
}

// Sets a rate, then does a raw load, each if asked for, and then reads every counter of the model,
// so plain reading is the case with no options.
void direct_counter(const DirectBoard &b, std::optional<float> rate, std::optional<unsigned> single,
                    std::optional<unsigned> control, std::optional<unsigned> data,
                    unsigned counter) {
  const DirectModel &m = *b.model;
  require(b, m.counter_read != nullptr, "counters");
  if (rate) {
    TAVORCOUNTER c{};
    c.CounterNumber = single.value_or(0);
    c.Rate = *rate;
    check(m.counter_set_rate(b.info, &c));
  }
  if (control || data) {
    // The raw command byte: the command in bits 4-7, its data nibble in bits 0-3.
    TAVORCOUNTER c{};
    c.CounterNumber = counter;
    c.CounterData = data.value_or(0);
    // The shift binds tighter than the mask: control 0xb4 gives command 11 here and data nibble 4
    // below.
    c.CounterCommand = control.value_or(0) >> 4 & 15;
    c.CommandData = control.value_or(0) & 15;
    check(m.counter_function(b.info, &c));
  }
  for (unsigned n = 0; n < m.counters; ++n) {
    TAVORCOUNTER c{};
    c.CounterNumber = n;
    check(m.counter_read(b.info, &c));
    std::printf("counter %u: %u\n", n, c.CounterData);
  }
}

// After a write the line shows the value sent; the EEPROM is not read again.
void direct_eeprom(const DirectBoard &b, uint32_t address, std::optional<unsigned> write) {
  const DirectModel &m = *b.model;
  require(b, m.eeprom_read != nullptr, "EEPROM");
  uint32_t value = write.value_or(0);
  check(write ? m.eeprom_write(b.info, static_cast<int32_t>(address), value)
              : m.eeprom_read(b.info, address, &value));
  std::printf("EEPROM 0x%03x: 0x%02x (%u)\n", address, value, value);
}

} // namespace brdctl
