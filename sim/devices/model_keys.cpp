// model_keys.cpp - values of machine-file keys.
#include "model_keys.h"

#include <charconv>
#include <cmath>

namespace sim::keys {

// Turns the text of machine-file keys and values into checked numbers, and builds the error
// messages and key lists that go with them. Parsers return nullopt unless the whole text is valid
// and in range. The error helpers return false, so a bool function can fail in one statement, as
// analog_key does.
std::optional<unsigned> whole(std::string_view text, unsigned max) {
  int base = 10;
  // A bare "0x" stays decimal, and then fails because parsing stops at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The end check refuses trailing characters such as "12ab"; a number too large for unsigned
  // fails through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
    return std::nullopt;
  return value;
}

std::optional<unsigned> index_of(std::string_view key, std::string_view prefix, unsigned count) {
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  // Refusing leading zeros gives each index one spelling: din7 is taken, din07 is not. The count
  // must be at least 1, as count - 1 is unsigned.
  if (key.empty() || key.size() > 2 || (key.size() == 2 && key[0] == '0')) return std::nullopt;
  return whole(key, count - 1); // one or two digits: never read as hexadecimal
}

std::optional<double> volts(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "inf" and "nan", hence the isfinite test; NaN would also pass the
  // comparison with 0.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value) || value < 0)
    return std::nullopt;
  return value;
}

bool bad_value(std::string &error, std::string_view key, std::string_view value) {
  error = "bad value '" + std::string(value) + "' for " + std::string(key);
  return false;
}

bool unknown_key(std::string &error, std::string_view key, std::string_view model) {
  error = "unknown key '" + std::string(key) + "' for " + std::string(model);
  return false;
}

std::vector<std::string> numbered(std::string_view prefix, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i)
    out.push_back(std::string(prefix) + std::to_string(i));
  return out;
}

std::vector<std::string> analog_key_names() {
  return {"seed", "noise", "eeprom"};
}

bool analog_key(AnalogKeys &keys, std::string_view key, std::string_view value, bool &taken,
                std::string &error) {
  // Set before the value is parsed, so a bad value returns false with taken true, while a foreign
  // key returns true with taken false. Callers need to look at both.
  taken = key == "seed" || key == "noise" || key == "eeprom";
  if (key == "seed") {
    auto n = whole(value, 0xFFFFFFFFu);
    if (!n) return bad_value(error, key, value);
    keys.seed = *n;
  } else if (key == "noise") {
    auto rms = volts(value);
    if (!rms) return bad_value(error, key, value);
    keys.noise_rms = *rms;
  } else if (key == "eeprom") {
    if (value.empty()) return bad_value(error, key, value);
    keys.eeprom_path = std::string(value);
  }
  return true;
}

} // namespace sim::keys
