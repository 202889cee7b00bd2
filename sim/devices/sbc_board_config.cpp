// sbc_board_config.cpp - reading a single-board computer's machine-file keys.
#include "sbc_board_config.h"

#include "../machine_file.h"
#include "model_keys.h"

namespace sim {

bool parse_sbc_key(SbcBoardSetup &setup, std::string_view key, std::string_view value,
                   std::string &error) {
  if (auto n = keys::index_of(key, "ain", SbcBoard::kChannels)) {
    auto signal = parse_signal(value, *n + 1); // each input's noise has its own seed
    if (!signal) return keys::bad_value(error, key, value);
    setup.inputs[*n] = *signal;
    return true;
  }
  if (auto n = keys::index_of(key, "din", SbcBoard::kPorts)) {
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
  if (key == "noise") {
    auto rms = keys::volts(value);
    if (!rms) return keys::bad_value(error, key, value);
    setup.config.noise_rms = *rms;
    return true;
  }
  if (key == "eeprom") {
    setup.config.eeprom_path = std::string(value);
    return true;
  }
  return keys::unknown_key(error, key, sbc_member_name(setup.config.member));
}

void register_sbc_boards(ModelRegistry &registry) {
  for (SbcMember member : {SbcMember::Mirada, SbcMember::MiradaII, SbcMember::MiradaIII,
                           SbcMember::Zeld, SbcMember::Vantis}) {
    std::vector<std::string> names = {"irq", "rev", "noise", "eeprom"};
    for (const std::string &k : keys::numbered("ain", SbcBoard::kChannels))
      names.push_back(k);
    for (const std::string &k : keys::numbered("din", SbcBoard::kPorts))
      names.push_back(k);
    auto make = [member](Machine &machine, const ModelLine &line) -> std::string {
      SbcBoardSetup setup;
      setup.config.member = member;
      setup.config.noise_seed = line.base + 1;
      std::string error;
      for (const auto &[key, value] : line.keys)
        if (!parse_sbc_key(setup, key, value, error)) return error;
      IrqLine *irq = line.irq ? &machine.irq_line(static_cast<int>(*line.irq)) : nullptr;
      SbcBoard &board = add_sbc_board(machine, line.base, setup.config, irq);
      if (!board.eeprom_error().empty()) return board.eeprom_error();
      for (int c = 0; c < SbcBoard::kChannels; ++c)
        if (setup.inputs[c]) board.set_input(c, *setup.inputs[c]);
      for (int p = 0; p < SbcBoard::kPorts; ++p)
        if (setup.digital[p]) board.set_digital_input(p, *setup.digital[p]);
      return "";
    };
    registry.add({std::string(sbc_member_name(member)), std::move(names), make});
  }
}

} // namespace sim
