// fifo_board_config.cpp - reading a FIFO board's machine-file keys.
#include "fifo_board_config.h"

#include "../machine_file.h"
#include "model_keys.h"

namespace sim {

// Reads a machine-file line into a FifoBoardSetup and builds a FIFO board from it. The factory
// registered for each member passes the line's keys one by one to parse_fifo_key, which fills the
// setup or stops at the first refusal with a reason. Only when every key is accepted is the board
// added to the machine, made from the setup's config. The analog and digital inputs follow through
// apply_fifo_setup, because they go in through the finished board's own setters.
bool parse_fifo_key(FifoBoardSetup &setup, std::string_view key, std::string_view value,
                    std::string &error) {
  if (auto n = keys::index_of(key, "ain", FifoBoard::kChannels)) {
    auto signal = parse_signal(value, *n + 1); // each input's noise has its own seed
    if (!signal) return keys::bad_value(error, key, value);
    setup.inputs[*n] = *signal;
    return true;
  }
  // The limit depends on the member, so din3 matches only for Argola; with any other member it
  // falls through to the tests below.
  unsigned ports = setup.config.member == FifoMember::Argola ? 4 : 3;
  if (auto n = keys::index_of(key, "din", ports)) {
    auto byte = keys::whole(value, 0xFF);
    if (!byte) return keys::bad_value(error, key, value);
    setup.digital[*n] = static_cast<uint8_t>(*byte);
    return true;
  }
  if (key == "rev") {
    auto rev = keys::whole(value, 0xFF);
    if (!rev) return keys::bad_value(error, key, value);
    setup.config.revision = static_cast<uint8_t>(*rev);
    return true;
  }
  // There are three outcomes: false means a refused value with the reason in error, taken means
  // the key was stored, and neither means the key is not an analog one and is unknown.
  bool taken = false;
  if (!keys::analog_key_into(setup.config, key, value, taken, error)) return false;
  if (taken) return true;
  return keys::unknown_key(error, key, fifo_member_name(setup.config.member));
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
    std::vector<std::string> names = {"irq", "rev"};
    for (const std::string &k : keys::analog_key_names())
      names.push_back(k);
    for (const std::string &k : keys::numbered("ain", FifoBoard::kChannels))
      names.push_back(k);
    for (const std::string &k : keys::numbered("din", member == FifoMember::Argola ? 4 : 3))
      names.push_back(k);
    // The member is captured by value because the factory runs after this loop has ended.
    auto make = [member](Machine &machine, const ModelLine &line) -> std::string {
      FifoBoardSetup setup;
      setup.config.member = member;
      std::string error;
      for (const auto &[key, value] : line.keys)
        if (!parse_fifo_key(setup, key, value, error)) return error;
      // A line without irq gives a null pointer, and the board then runs without an interrupt
      // line.
      IrqLine *irq = line.irq ? &machine.irq_line(static_cast<int>(*line.irq)) : nullptr;
      auto &board = machine.add_device<FifoBoard>(line.base, FifoBoard::kLength, machine.clock(),
                                                  setup.config, irq);
      // The EEPROM is checked through the board, so this can only come after its construction.
      if (!board.eeprom_error().empty()) return board.eeprom_error();
      apply_fifo_setup(board, setup);
      return "";
    };
    registry.add({std::string(fifo_member_name(member)), std::move(names), make});
  }
}

} // namespace sim
