// analog.h - what the analog models share: the 16-bit converter word of an input
// within a span, the three-byte reference-voltage entry a factory stores in EEPROM,
// and EEPROM images that can be kept in a file across runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim::analog {

/// The 16-bit word of a converter for an input at `scaled` times its positive full
/// scale: bipolar spans -1..1 as -32768..32767, unipolar 0..1 as -32768..32767 (offset
/// binary read as signed). Rounded to the nearest code; saturates at both ends.
uint16_t word16(double scaled, bool unipolar);

/// Three EEPROM bytes, most significant first: bit 23 the sign, bits 22-17 the integer
/// part 0-63, bits 16-0 the fraction in units of 0.00001.
uint32_t encode_reference(double volts);
double decode_reference(uint32_t bits);
/// Writes the entry of `volts` at `bytes[address]` to `bytes[address + 2]`.
template <size_t N> void store_reference(std::array<uint8_t, N> &bytes, int address, double volts) {
  uint32_t bits = encode_reference(volts);
  bytes[address] = static_cast<uint8_t>(bits >> 16);
  bytes[address + 1] = static_cast<uint8_t>(bits >> 8);
  bytes[address + 2] = static_cast<uint8_t>(bits);
}

/// An EEPROM of `Size` bytes. With a path, it is read from that file when the file
/// exists (a missing or short file keeps the factory contents given) and the file is
/// rewritten after every write, so a later run finds what this one stored.
template <int Size> class BasicEeprom {
public:
  static constexpr int kSize = Size;

  /// Fresh factory contents, or the file's when `path` names one that holds them.
  /// Returns "" or why the file could not be used.
  std::string open(const std::array<uint8_t, kSize> &factory, const std::string &path);
  uint8_t read(int address) const { return bytes_[address & (kSize - 1)]; }
  void write(int address, uint8_t value);
  const std::array<uint8_t, kSize> &bytes() const { return bytes_; }

private:
  std::array<uint8_t, kSize> bytes_{};
  std::string path_;
};

/// The 256-byte EEPROM of most boards; the FPGA boards carry 512 bytes.
using Eeprom = BasicEeprom<256>;
using Eeprom512 = BasicEeprom<512>;

} // namespace sim::analog
