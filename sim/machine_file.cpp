// machine_file.cpp - parsing machine files and building the simulated machine from
// their lines through the model registry.
#include "machine_file.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

constexpr uint32_t kMaxBase = 0xFFFF;
constexpr uint32_t kMaxIrq = 15;
constexpr uint32_t kMaxSlot = 31;

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
      ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Parses one board line into `out`; returns "" or the message for the line.
std::string parse_line(const std::vector<std::string_view> &words, const ModelRegistry &registry,
                       const ModelEntry **entry, ModelLine &out) {
  out.model = std::string(words[0]);
  *entry = registry.find(words[0]);
  if (!*entry) return "unknown model '" + out.model + "'";
  if (words.size() < 2) return "missing I/O base after '" + out.model + "'";
  std::optional<uint32_t> base = parse_unsigned(words[1]);
  if (!base || *base > kMaxBase)
    return "bad I/O base '" + std::string(words[1]) + "' (0 to 0xffff, decimal or 0x hexadecimal)";
  out.base = *base;

  for (size_t i = 2; i < words.size(); ++i) {
    std::string_view word = words[i];
    size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == word.size())
      return "expected key=value, found '" + std::string(word) + "'";
    std::string key(word.substr(0, eq));
    std::string value(word.substr(eq + 1));
    bool known = false;
    for (const std::string &k : (*entry)->keys)
      known = known || k == key;
    if (!known) return "unknown key '" + key + "' for model " + (*entry)->name;
    if (out.keys.count(key) || (key == "irq" && out.irq) || (key == "slot" && out.slot))
      return "key '" + key + "' given twice";
    if (key == "irq" || key == "slot") {
      std::optional<uint32_t> n = parse_unsigned(value);
      uint32_t limit = key == "irq" ? kMaxIrq : kMaxSlot;
      if (!n || *n > limit)
        return "bad " + key + " '" + value + "' (0 to " + std::to_string(limit) + ")";
      (key == "irq" ? out.irq : out.slot) = *n;
      continue;
    }
    out.keys[key] = value;
  }
  return "";
}

} // namespace

std::optional<uint32_t> parse_unsigned(std::string_view text) {
  int radix = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  }
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ModelLine::number(const std::string &key, bool *bad) const {
  auto it = keys.find(key);
  if (it == keys.end()) return std::nullopt;
  const char *text = it->second.c_str();
  char *end = nullptr;
  errno = 0;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE) {
    if (bad) *bad = true;
    return std::nullopt;
  }
  return value;
}

void ModelRegistry::add(ModelEntry entry) {
  for (ModelEntry &existing : models_) {
    if (same_name(existing.name, entry.name)) {
      existing = std::move(entry);
      return;
    }
  }
  models_.push_back(std::move(entry));
}

const ModelEntry *ModelRegistry::find(std::string_view name) const {
  for (const ModelEntry &entry : models_)
    if (same_name(entry.name, name)) return &entry;
  return nullptr;
}

bool load_machine_text(std::string_view text, std::string_view name, Machine &machine,
                       std::FILE *errors, const ModelRegistry &registry) {
  int number = 0;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    ++number;
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words = split_words(line);
    if (words.empty()) continue;

    ModelLine parsed;
    const ModelEntry *entry = nullptr;
    std::string message = parse_line(words, registry, &entry, parsed);
    if (message.empty()) message = entry->make(machine, parsed);
    if (!message.empty()) {
      std::fprintf(errors, "brdlib: %.*s:%d: %s\n", static_cast<int>(name.size()), name.data(),
                   number, message.c_str());
      return false;
    }
  }
  return true;
}

bool load_machine_file(const std::string &path, Machine &machine, std::FILE *errors,
                       const ModelRegistry &registry) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(errors, "brdlib: %s: cannot read the machine file: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return load_machine_text(text.str(), path, machine, errors, registry);
}

} // namespace sim
