// machine_file.cpp - parsing machine files and building the simulated machine from
// their lines through the model registry.
#include "machine_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

// Inclusive limits that parse_line checks. The message for a bad base spells out 0xffff itself, so
// it must change along with kMaxBase.
constexpr uint32_t kMaxBase = 0xFFFF;
constexpr uint32_t kMaxIrq = 15;
constexpr uint32_t kMaxSlot = 31;

// Folds only the letters a to z, whatever the locale; other bytes must match exactly. Model names
// are compared this way, while parse_line compares keys case-sensitively.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// The words are views into `line`, valid only as long as its text. Counting the carriage return as
// a blank lets files with CRLF line ends parse alike.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
      ++i;
    // Trailing blanks leave start equal to i, and no empty word is stored.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Parses one board line into `out`; returns "" or the message for the line.
std::string parse_line(const std::vector<std::string_view> &words, const ModelRegistry &registry,
                       const ModelEntry **entry, ModelLine &out) {
  // The caller passes at least one word; it skips blank lines itself.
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
    // Refuses "irq", "=5" and "irq=". The first equals sign splits the word, so a value may hold
    // further ones.
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == word.size())
      return "expected key=value, found '" + std::string(word) + "'";
    std::string key(word.substr(0, eq));
    std::string value(word.substr(eq + 1));
    bool known = false;
    for (const std::string &k : (*entry)->keys)
      known = known || k == key;
    if (!known) return "unknown key '" + key + "' for model " + (*entry)->name;
    // irq and slot go to their own optionals and never into out.keys, so a repeat of them has to
    // be looked for there.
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

// A board the file has placed, for naming it when a later line wants its ports.
struct Placed {
  const Device *device;
  std::string model;
  uint32_t base;
  int line;
};

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%" PRIx32, value);
  return text;
}

// The ranges of devices that `before` does not know: those a line has just built.
std::vector<IoSpace::Range> new_ranges(const IoSpace &io,
                                       const std::vector<IoSpace::Range> &before) {
  std::vector<IoSpace::Range> out;
  // Devices are matched by pointer, not by ports: attaching a new board may cut an old range into
  // pieces, and those pieces must still count as old.
  for (const IoSpace::Range &r : io.ranges()) {
    bool known = std::any_of(before.begin(), before.end(),
                             [&](const IoSpace::Range &b) { return b.device == r.device; });
    if (!known) out.push_back(r);
  }
  return out;
}

// A port span is what the model answers, so the line's devices are built first and
// their ranges (`mine`) compared with those the machine had before the line. Returns
// "" or the message for the line.
std::string check_ports(const std::vector<IoSpace::Range> &mine,
                        const std::vector<IoSpace::Range> &before,
                        const std::vector<Placed> &placed, const ModelEntry &entry,
                        const ModelLine &line) {
  std::string self = entry.name + " " + hex(line.base);
  for (const IoSpace::Range &range : mine) {
    for (const IoSpace::Range &other : before) {
      // Ends are exclusive, so ranges that only touch, such as 0x300-0x30F and 0x310-0x31F, do not
      // collide.
      if (other.end <= range.first || other.first >= range.end) continue;
      auto owner = std::find_if(placed.begin(), placed.end(),
                                [&](const Placed &p) { return p.device == other.device; });
      // The shared part, with its last port inclusive: [0x300, 0x310) against [0x308, 0x318)
      // prints 0x308-0x30f.
      std::string ports =
          hex(std::max(range.first, other.first)) + "-" + hex(std::min(range.end, other.end) - 1);
      // Devices attached before the file was loaded have no line to name.
      if (owner == placed.end()) return self + " overlaps a device already at ports " + ports;
      std::string number = std::to_string(owner->line);
      if (owner->model == entry.name && owner->base == line.base)
        return self + " is already on line " + number;
      return self + " overlaps " + owner->model + " " + hex(owner->base) + " of line " + number +
             " at ports " + ports;
    }
  }
  return "";
}

} // namespace

std::optional<uint32_t> parse_unsigned(std::string_view text) {
  int radix = 10;
  // A bare "0x" fails this test and is then refused as a decimal number. A leading zero does not
  // mean octal: "010" is ten.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  }
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
  // Refuses trailing characters, as in "12a", and values beyond 32 bits; from_chars takes no sign
  // or leading blank either.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An absent key and a malformed value both give nullopt; only the latter sets `bad`. The flag is
// never cleared here, so the caller must start it false and can share it over several calls.
std::optional<double> ModelLine::number(const std::string &key, bool *bad) const {
  auto it = keys.find(key);
  if (it == keys.end()) return std::nullopt;
  const char *text = it->second.c_str();
  char *end = nullptr;
  // strtod leaves errno alone on success, so an old ERANGE would otherwise be taken for this
  // value's.
  errno = 0;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno == ERANGE) {
    if (bad) *bad = true;
    return std::nullopt;
  }
  return value;
}

// An entry whose name matches an existing one, ignoring case, replaces it in place. Adding can
// move or overwrite entries, so pointers from find() must not be kept across it.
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

// Stops at the first bad line. Boards built by then stay in the machine, including the one whose
// ports were found to overlap, so a machine that failed to load is only partly built.
bool load_machine_text(std::string_view text, std::string_view name, Machine &machine,
                       std::FILE *errors, const ModelRegistry &registry) {
  int number = 0;
  std::vector<Placed> placed;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    // Without a newline eol is npos, and substr takes the rest of the text, so an unterminated
    // last line is parsed too.
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Counted before blank and comment lines are skipped, so that messages give the line's place
    // in the file.
    ++number;
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words = split_words(line);
    if (words.empty()) continue;

    ModelLine parsed;
    const ModelEntry *entry = nullptr;
    std::string message = parse_line(words, registry, &entry, parsed);
    // A copy, because attaching a board replaces the list that ranges() refers to. The collision
    // check needs the ranges as they were, since the newcomer has already taken the shared ports.
    std::vector<IoSpace::Range> before = machine.io().ranges();
    // An empty message also means that parse_line found the model, so `entry` is not null here.
    if (message.empty()) message = entry->make(machine, parsed);
    std::vector<IoSpace::Range> mine;
    if (message.empty()) {
      mine = new_ranges(machine.io(), before);
      message = check_ports(mine, before, placed, *entry, parsed);
    }
    if (!message.empty()) {
      std::fprintf(errors, "brdlib: %.*s:%d: %s\n", static_cast<int>(name.size()), name.data(),
                   number, message.c_str());
      return false;
    }
    // A device with several ranges is entered once for each; the search by device in check_ports
    // takes the first, and all carry the same line.
    for (const IoSpace::Range &r : mine)
      placed.push_back({r.device, entry->name, parsed.base, number});
  }
  return true;
}

bool load_machine_file(const std::string &path, Machine &machine, std::FILE *errors,
                       const ModelRegistry &registry) {
  // A directory opens like a file here; only the read fails (EISDIR), so every read
  // is checked, not just the open.
  std::string text;
  int error = 0;
  if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
    // Cleared so that a failed read that sets no errno is reported as EIO rather than with a stale
    // code.
    errno = 0;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
      text.append(chunk, got);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart and
    // must be asked before the file is closed.
    if (std::ferror(file)) error = errno ? errno : EIO;
    std::fclose(file);
  } else {
    error = errno;
  }
  if (error) {
    std::fprintf(errors, "brdlib: %s: cannot read the machine file: %s\n", path.c_str(),
                 std::strerror(error));
    return false;
  }
  return load_machine_text(text, path, machine, errors, registry);
}

} // namespace sim
