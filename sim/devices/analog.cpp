// analog.cpp - converter words, reference entries and the file-backed EEPROM.
#include "analog.h"
#include "analog_frontend.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace sim::analog {

uint16_t word16(double scaled, bool unipolar) {
  return word_of_code(ideal_code(scaled, unipolar));
}

uint32_t encode_reference(double volts) {
  double m = std::fabs(volts);
  auto whole = static_cast<uint32_t>(m);
  uint32_t fraction = static_cast<uint32_t>(std::lround((m - whole) * 100000)) % 100000;
  // -2.5 V packs as the sign bit, 2 << 17 and 50000, giving 0x84C350; 17 bits are enough for the
  // largest fraction, 99999.
  return (volts < 0 ? 1u << 23 : 0) | (whole & 63) << 17 | fraction;
}

double decode_reference(uint32_t bits) {
  double v = ((bits >> 17) & 63) + (bits & 0x1FFFF) / 100000.0;
  return bits & (1u << 23) ? -v : v;
}

template <int Size>
std::string BasicEeprom<Size>::open(const std::array<uint8_t, kSize> &factory, const std::string &path) {
  bytes_ = factory;
  path_ = path;
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return ""; // made at the first write
  std::ifstream in(path, std::ios::binary);
  // One byte more than the EEPROM holds, so that a longer file reads kSize + 1 bytes and is
  // refused like a short one.
  std::array<char, kSize + 1> stored{};
  in.read(stored.data(), kSize + 1);
  if (!in.bad() && in.gcount() == kSize) {
    std::memcpy(bytes_.data(), stored.data(), kSize);
    return "";
  }
  // Without a path later writes stay in memory, so the file that did not fit is left as it was.
  path_.clear();
  return "EEPROM file '" + path + "' does not hold " + std::to_string(kSize) + " bytes";
}

template <int Size> void BasicEeprom<Size>::write(int address, uint8_t value) {
  // The mask wraps addresses, 256 to 0 in the smaller part, and needs kSize to be a power of two.
  bytes_[address & (kSize - 1)] = value;
  if (path_.empty()) return;
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes_.data()), kSize);
}

template class BasicEeprom<256>;
template class BasicEeprom<512>;

} // namespace sim::analog
