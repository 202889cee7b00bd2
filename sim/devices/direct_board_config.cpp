// direct_board_config.cpp - the machine-file entry of the TAVOR and PELLAR model: its keys
// read into the configuration and the inputs the board starts with.
#include "direct_board.h"

#include "../machine.h"
#include "../machine_file.h"
#include "../pci_bus.h"
#include "direct_board_analog.h"
#include "model_keys.h"

namespace sim {

namespace {

// Reads one key of a TAVOR or PELLAR line into the config or the inputs to set.
struct DirectSetup {
  DirectBoardConfig config;
  // An empty optional means the line did not give that input, so the board keeps its own starting
  // value. The six digital slots cover the largest port count passed in, VORINHEX's.
  std::array<std::optional<Signal>, DirectBoardAnalog::kChannels> inputs{};
  std::array<std::optional<uint8_t>, 6> digital{};
};

// The VORINHEX PCI variant: its card on the bus, the board's 16 ports and interrupt.
void add_vorinhex_card(Machine &machine, uint32_t base, uint32_t slot,
                       std::optional<uint32_t> irq) {
  // The card repeats the base and length given to the board itself, so both describe the same port
  // range. A line without an interrupt passes -1.
  machine.pci().add_card(io_card(DirectBoard::kVorinhexVendor, DirectBoard::kVorinhexDevice, slot,
                                 base, DirectBoard::kLength, irq ? static_cast<int>(*irq) : -1));
}

// Handles one key per call and returns false with `error` filled in on failure.
// `setup.config.model` must already be set, because the `dacs` case depends on it.
bool parse_direct_key(DirectSetup &setup, const std::string &key, const std::string &value,
                      std::string &error, const char *model, unsigned ports) {
  if (auto n = keys::index_of(key, "ain", DirectBoardAnalog::kChannels)) {
    auto signal = parse_signal(value, *n + 1);
    if (!signal) return keys::bad_value(error, key, value);
    setup.inputs[*n] = *signal;
    return true;
  }
  if (auto n = keys::index_of(key, "din", ports)) {
    // The 0xFF limit keeps the cast to a byte below lossless.
    auto byte = keys::whole(value, 0xFF);
    if (!byte) return keys::bad_value(error, key, value);
    setup.digital[*n] = static_cast<uint8_t>(*byte);
    return true;
  }
  if (key == "id") {
    auto byte = keys::whole(value, 0xFF);
    if (!byte) return keys::bad_value(error, key, value);
    setup.config.id = static_cast<uint8_t>(*byte);
    return true;
  }
  if (key == "ad" || key == "da") {
    auto flag = keys::whole(value, 1);
    // The length test admits a single character, so a spelling such as "01" is refused although
    // its number is 1.
    if (!flag || value.size() != 1) return keys::bad_value(error, key, value);
    (key == "ad" ? setup.config.ad : setup.config.da) = *flag == 1;
    return true;
  }
  // On the other models `dacs` falls through to the checks below.
  if (key == "dacs" && setup.config.model == DirectModel::Vorinhex) {
    auto n = keys::whole(value, 4);
    // The limit of 4 bounds only the top, so 0 is refused here.
    if (!n || *n < 1) return keys::bad_value(error, key, value);
    setup.config.dacs = static_cast<int>(*n);
    return true;
  }
  // `taken` separates a key that was consumed from one that was not recognised, since both return
  // true.
  bool taken = false;
  if (!keys::analog_key_into(setup.config, key, value, taken, error)) return false;
  if (taken) return true;
  return keys::unknown_key(error, key, model);
}

} // namespace

void register_direct_boards(ModelRegistry &registry) {
  for (DirectModel model : {DirectModel::Tavor, DirectModel::Pellar, DirectModel::Vorinhex}) {
    const bool vorinhex = model == DirectModel::Vorinhex;
    const char *name = model == DirectModel::Tavor ? "TAVOR" : vorinhex ? "VORINHEX" : "PELLAR";
    // This count bounds the `din` indexes as well as the names: TAVOR's 3 allows slots 0 to 2 of
    // `digital`.
    unsigned ports = model == DirectModel::Tavor ? 3 : vorinhex ? 6 : 4;
    std::vector<std::string> names = {"irq", "id", "ad", "da"};
    // No A/D; the chips fitted; with slot=N the PCI variant's card.
    if (vorinhex) names = {"irq", "slot", "id", "dacs"};
    for (const std::string &k : keys::analog_key_names())
      names.push_back(k);
    for (const std::string &k : keys::numbered("ain", DirectBoardAnalog::kChannels))
      names.push_back(k);
    for (const std::string &k : keys::numbered("din", static_cast<int>(ports)))
      names.push_back(k);
    // Captures by value because the loop variables are gone when a machine line is built; `name`
    // points to a string literal, which stays valid.
    auto make = [model, name, ports, vorinhex](Machine &machine,
                                               const ModelLine &line) -> std::string {
      DirectSetup setup;
      setup.config.model = model;
      std::string error;
      // The first bad key ends the setup before the machine is changed.
      for (const auto &[key, value] : line.keys)
        if (!parse_direct_key(setup, key, value, error, name, ports)) return error;
      IrqLine *irq = line.irq ? &machine.irq_line(static_cast<int>(*line.irq)) : nullptr;
      auto &board = machine.add_device<DirectBoard>(line.base, DirectBoard::kLength,
                                                    machine.clock(), setup.config, irq);
      // EEPROM errors are known only once the board is constructed, so they are checked here and
      // not with the keys.
      if (!board.eeprom_error().empty()) return board.eeprom_error();
      if (vorinhex && line.slot) add_vorinhex_card(machine, line.base, *line.slot, line.irq);
      // Inputs need the constructed board, so the parsed values wait in `setup` until now.
      for (int c = 0; c < DirectBoardAnalog::kChannels; ++c)
        if (setup.inputs[c]) board.analog().set_input(c, *setup.inputs[c]);
      for (unsigned p = 0; p < ports; ++p)
        if (setup.digital[p]) board.set_digital_input(static_cast<int>(p), *setup.digital[p]);
      return "";
    };
    registry.add({name, std::move(names), make});
  }
}

} // namespace sim
