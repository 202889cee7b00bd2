// fifo_board_config.cpp - reading a FIFO board's machine-file keys.
#include "fifo_board_config.h"

#include "../machine_file.h"

#include <charconv>

namespace sim {

namespace {

/// A whole decimal number, or hexadecimal after 0x, up to `max`.
std::optional<unsigned> whole(std::string_view text, unsigned max) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
    return std::nullopt;
  return value;
}

/// The N of a key "PREFIXN", decimal only.
std::optional<unsigned> index_of(std::string_view key, std::string_view prefix, unsigned count) {
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  if (key.empty() || key.size() > 2 || (key.size() == 2 && key[0] == '0')) return std::nullopt;
  return whole(key, count - 1); // one or two digits: never read as hexadecimal
}

bool bad_value(std::string &error, std::string_view key, std::string_view value) {
  error = "bad value '" + std::string(value) + "' for " + std::string(key);
  return false;
}

} // namespace

bool parse_fifo_key(FifoBoardSetup &setup, std::string_view key, std::string_view value,
                    std::string &error) {
  if (auto n = index_of(key, "ain", FifoBoard::kChannels)) {
    auto signal = parse_signal(value, *n + 1); // each input's noise has its own seed
    if (!signal) return bad_value(error, key, value);
    setup.inputs[*n] = *signal;
    return true;
  }
  unsigned ports = setup.config.member == FifoMember::Argola ? 4 : 3;
  if (auto n = index_of(key, "din", ports)) {
    auto byte = whole(value, 0xFF);
    if (!byte) return bad_value(error, key, value);
    setup.digital[*n] = static_cast<uint8_t>(*byte);
    return true;
  }
  if (key == "rev") {
    auto rev = whole(value, 0xFF);
    if (!rev) return bad_value(error, key, value);
    setup.config.revision = static_cast<uint8_t>(*rev);
    return true;
  }
  error = "unknown key '" + std::string(key) + "' for " +
          std::string(fifo_member_name(setup.config.member));
  return false;
}

void apply_fifo_setup(FifoBoard &board, const FifoBoardSetup &setup) {
  for (int c = 0; c < FifoBoard::kChannels; ++c)
    if (setup.inputs[c]) board.set_input(c, *setup.inputs[c]);
  for (int p = 0; p < 4; ++p)
    if (setup.digital[p]) board.set_digital_input(p, *setup.digital[p]);
}

void register_fifo_boards(ModelRegistry &registry) {
  for (FifoMember member : {FifoMember::Korman, FifoMember::Kormane, FifoMember::Kormani,
                            FifoMember::Rufel, FifoMember::Argola}) {
    std::vector<std::string> keys = {"irq", "rev"};
    for (int c = 0; c < FifoBoard::kChannels; ++c)
      keys.push_back("ain" + std::to_string(c));
    for (int p = 0; p < (member == FifoMember::Argola ? 4 : 3); ++p)
      keys.push_back("din" + std::to_string(p));
    auto make = [member](Machine &machine, const ModelLine &line) -> std::string {
      FifoBoardSetup setup{{member, std::nullopt}, {}, {}};
      std::string error;
      for (const auto &[key, value] : line.keys)
        if (!parse_fifo_key(setup, key, value, error)) return error;
      IrqLine *irq = line.irq ? &machine.irq_line(static_cast<int>(*line.irq)) : nullptr;
      auto &board = machine.add_device<FifoBoard>(line.base, FifoBoard::kLength, machine.clock(),
                                                  setup.config, irq);
      apply_fifo_setup(board, setup);
      return "";
    };
    registry.add({std::string(fifo_member_name(member)), std::move(keys), make});
  }
}

} // namespace sim
