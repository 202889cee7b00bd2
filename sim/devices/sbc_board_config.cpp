// sbc_board_config.cpp - reading a single-board computer's machine-file keys.
#include "sbc_board_config.h"

#include "../machine_file.h"
#include "model_keys.h"
#include "quillaz_board.h"

namespace sim {

// Turns the key=value pairs of a machine-file line into an SbcBoardSetup, then into a board on the
// machine. parse_sbc_key() takes one pair at a time, trying the input keys, then rev, then the
// analog keys, and returns at the first that claims it. The factory that register_sbc_boards()
// makes for each member runs it over the whole line, adds the board and primes its inputs from the
// setup.
bool parse_sbc_key(SbcBoardSetup &setup, std::string_view key, std::string_view value,
                   std::string &error) {
  if (auto n = keys::index_of(key, "ain", SbcBoard::kChannels)) {
    auto signal = parse_signal(value, *n + 1); // each input's noise has its own seed
    if (!signal) return keys::bad_value(error, key, value);
    setup.inputs[*n] = *signal;
    return true;
  }
  const bool quilla = setup.config.member == SbcMember::Quilla;
  if (auto n = keys::index_of(key, "din", quilla ? SbcBoard::kPorts + 2 : SbcBoard::kPorts)) {
    auto byte = keys::whole(value, 0xFF);
    if (!byte) return keys::bad_value(error, key, value);
    // On QUILLA the index runs to 4: din3 lands in chipset[0] and din4 in chipset[1].
    if (*n >= SbcBoard::kPorts)
      setup.chipset[*n - SbcBoard::kPorts] = static_cast<uint8_t>(*byte);
    else
      setup.digital[*n] = static_cast<uint8_t>(*byte);
    return true;
  }
  if (key == "rev") {
    auto rev = keys::whole(value, 0xFF);
    if (!rev) return keys::bad_value(error, key, value);
    setup.config.revision = static_cast<uint8_t>(*rev);
    return true;
  }
  // Loaded with the present values because all three are copied back below: after seed=5, a later
  // noise=0.01 must not lose the seed.
  keys::AnalogKeys analog{setup.config.seed, setup.config.noise_rms, setup.config.eeprom_path};
  bool taken = false;
  // False means a bad value; true with `taken` still false means the key is not an analog one and
  // falls through to the refusal.
  if (!keys::analog_key(analog, key, value, taken, error)) return false;
  if (taken) {
    setup.config.seed = analog.seed;
    setup.config.noise_rms = analog.noise_rms;
    setup.config.eeprom_path = analog.eeprom_path;
    return true;
  }
  return keys::unknown_key(error, key, sbc_member_name(setup.config.member));
}

void register_sbc_boards(ModelRegistry &registry) {
  for (SbcMember member : {SbcMember::Mirada, SbcMember::MiradaII, SbcMember::MiradaIII,
                           SbcMember::Zeld, SbcMember::Vantis, SbcMember::Quilla}) {
    const bool quilla = member == SbcMember::Quilla;
    // irq is listed here although parse_sbc_key() would refuse it: the factory takes it from
    // line.irq.
    std::vector<std::string> names = {"irq", "rev"};
    for (const std::string &k : keys::analog_key_names())
      names.push_back(k);
    for (const std::string &k : keys::numbered("ain", SbcBoard::kChannels))
      names.push_back(k);
    for (const std::string &k :
         keys::numbered("din", quilla ? SbcBoard::kPorts + 2 : SbcBoard::kPorts))
      names.push_back(k);
    // Captures by value, since the registry keeps the factory after this loop's variables are
    // gone. An empty string means success.
    auto make = [member, quilla](Machine &machine, const ModelLine &line) -> std::string {
      SbcBoardSetup setup;
      setup.config.member = member;
      std::string error;
      // Every key is parsed before the board is added, so a refused one leaves the machine as it
      // was.
      for (const auto &[key, value] : line.keys)
        if (!parse_sbc_key(setup, key, value, error)) return error;
      IrqLine *irq = line.irq ? &machine.irq_line(static_cast<int>(*line.irq)) : nullptr;
      SbcBoard &board = add_sbc_board(machine, line.base, setup.config, irq);
      if (!board.eeprom_error().empty()) return board.eeprom_error();
      for (int c = 0; c < SbcBoard::kChannels; ++c)
        if (setup.inputs[c]) board.set_input(c, *setup.inputs[c]);
      for (int p = 0; p < SbcBoard::kPorts; ++p)
        if (setup.digital[p]) board.set_digital_input(p, *setup.digital[p]);
      if (!quilla) return "";
      // The chipset's ports and the two-timer watchdog sit at fixed ports.
      auto &chipset = machine.add_device<QuillazBoard>(0, 0, machine.clock(), "QUILLA");
      chipset.attach(machine.io());
      for (int p = 0; p < 2; ++p)
        if (setup.chipset[p]) chipset.set_digital_input(p == 0 ? 0 : 1, *setup.chipset[p]);
      return "";
    };
    registry.add({std::string(sbc_member_name(member)), std::move(names), make});
  }
}

} // namespace sim
