// model_keys.h - reading the values of the keys that machine-file lines give device
// models (ainN=, dinN=, rev=, noise=, ...), shared by every model's entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::keys {

/// A whole decimal number, or hexadecimal after 0x, up to `max`.
std::optional<unsigned> whole(std::string_view text, unsigned max);
/// The N of a key "PREFIXN" (decimal, one or two digits, no leading zero), below `count`.
std::optional<unsigned> index_of(std::string_view key, std::string_view prefix, unsigned count);
/// A finite number of volts, not negative.
std::optional<double> volts(std::string_view text);
/// Sets `error` to the message for a bad value and returns false.
bool bad_value(std::string &error, std::string_view key, std::string_view value);
/// Sets `error` to the message for a key the model does not take and returns false.
bool unknown_key(std::string &error, std::string_view key, std::string_view model);
/// "PREFIX0" .. "PREFIX<count-1>", for a model's list of keys.
std::vector<std::string> numbered(std::string_view prefix, int count);

/// The keys of an analog model's front end: `seed=N` (the board's own offset and gain
/// errors; without it the board is ideal), `noise=VOLTS` (rms on every input),
/// `eeprom=PATH` (EEPROM kept in that file across runs).
struct AnalogKeys {
  std::optional<uint64_t> seed;
  double noise_rms = 0;
  std::string eeprom_path;
};
/// The names above, for a model's list of keys.
std::vector<std::string> analog_key_names();
/// Takes `key` when it is one of the analog keys: true with `taken` set, or false with
/// the reason in `error` for a bad value; `taken` stays false for any other key.
bool analog_key(AnalogKeys &keys, std::string_view key, std::string_view value, bool &taken,
                std::string &error);

/// analog_key() straight into a model's config (its `seed`, `noise_rms` and
/// `eeprom_path`).
template <typename Config>
bool analog_key_into(Config &config, std::string_view key, std::string_view value, bool &taken,
                     std::string &error) {
  AnalogKeys keys{config.seed, config.noise_rms, config.eeprom_path};
  if (!analog_key(keys, key, value, taken, error)) return false;
  if (taken) {
    config.seed = keys.seed;
    config.noise_rms = keys.noise_rms;
    config.eeprom_path = keys.eeprom_path;
  }
  return true;
}

/// The member of a family named `name`, given the family's names in member order.
template <typename Member, std::size_t N>
std::optional<Member> member_by_name(const std::string_view (&names)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<Member>(i);
  return std::nullopt;
}

} // namespace sim::keys
