// machine_file.h - the text file that names the boards of a simulated machine, one
// per line: `MODEL BASE [irq=N] [slot=N] [key=value ...]`, and the registry of the
// device models that such a line can name.
#pragma once

#include "machine.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

/// One board line, parsed and checked against its model's keys.
struct ModelLine {
  std::string model;            // as written
  uint32_t base = 0;            // I/O base, 0..0xFFFF
  std::optional<uint32_t> irq;  // interrupt line, 0..15
  std::optional<uint32_t> slot; // PCI slot (device number), 0..31
  /// The model's own keys, values as written (`ain3=1.25` gives "ain3" -> "1.25").
  std::map<std::string, std::string> keys;

  /// The value of a model key as a number (decimal, `0x` hexadecimal, or with a
  /// fraction or exponent); nullopt when the key is absent. A value that is present
  /// but not a number sets `*bad` to true.
  std::optional<double> number(const std::string &key, bool *bad) const;
};

/// Adds the device of one line to the machine. Returns "" on success, else the
/// message to report for that line.
using ModelFactory = std::function<std::string(Machine &machine, const ModelLine &line)>;

/// What a machine file may name.
struct ModelEntry {
  std::string name;              // matched without regard to the case of a to z
  std::vector<std::string> keys; // accepted `key=` names, "irq" and "slot" among them
  ModelFactory make;
};

class ModelRegistry {
public:
  /// Adds a model; a later model of the same name replaces an earlier one.
  void add(ModelEntry entry);
  const ModelEntry *find(std::string_view name) const;

  /// Every device model of sim/devices.
  static const ModelRegistry &builtin();

private:
  std::vector<ModelEntry> models_;
};

/// Reads the machine file at `path` and adds its boards to `machine`. A missing file,
/// a bad line, an unknown model, or a board that would answer at a port an earlier
/// line's board answers at (the same line twice, or ranges that overlap: a board's
/// ports are those its model answers at) is reported on `errors` as "brdlib:
/// PATH:LINE: message" (without the line for a file that cannot be read, a directory
/// among them); the result is then false and the machine must not be used.
bool load_machine_file(const std::string &path, Machine &machine, std::FILE *errors,
                       const ModelRegistry &registry = ModelRegistry::builtin());

/// The same for text already in memory; `name` stands for the file in messages.
bool load_machine_text(std::string_view text, std::string_view name, Machine &machine,
                       std::FILE *errors, const ModelRegistry &registry = ModelRegistry::builtin());

/// Parses a decimal or `0x` hexadecimal unsigned number that fills all of `text`.
std::optional<uint32_t> parse_unsigned(std::string_view text);

} // namespace sim
