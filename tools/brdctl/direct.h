// direct.h - the boards that only their own exports drive (TAVOR, PELLAR, NAVIMAX,
// ZANDER, WISPDIOQ, HOLTAN, VORINHEX): one adapter
// for all of them, each model a row of data (its record layout, its ports) and of the
// exports that differ only in their name. A model without an operation leaves its
// export null and brdctl answers 4 for it; a new direct board is one row.
#pragma once

#include "brdlib.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace brdctl {

/// A 32-bit field of the model's information record, as probe prints it.
struct InfoField {
  const char *label;
  size_t offset;
  enum Shape { Hex, Revision, Fitted } shape;
};

struct DirectModel {
  const char *name = {};   // what -t takes: TAVOR, HOLTAN... (BRD_ before it too)
  uint8_t code = {};       // the code -t may name it by; 0: none of its own
  uint8_t block_type = {}; // BoardType of its initialisation block
  std::span<const InfoField> info = {};
  BRDERROR (*init)(BRDINITPARAMS *params, void *info) = {};
  BRDERROR (*free)(BRDHANDLE handle) = {};
  unsigned dio_ports = {};
  unsigned counters = {};
  // A/D: the settings record and the acquisition request are the same on every model.
  BRDERROR (*ad_set_settings)(BoardInfo *, TAVORADSETTINGS *) = {};
  BRDERROR (*ad_set_clock)(BoardInfo *, uint8_t) = {};
  BRDERROR (*ad_sample)(BoardInfo *, int16_t *) = {};
  BRDERROR (*ad_scan)(BoardInfo *, int16_t *, unsigned count) = {};
  BRDERROR (*ad_int)(BoardInfo *, TAVORADINT *) = {};
  BRDERROR (*ad_int_status)(BoardInfo *, TAVORADINTSTATUS *) = {};
  BRDERROR (*ad_int_cancel)(BoardInfo *) = {};
  BRDERROR (*da_convert)(BoardInfo *, uint32_t channel, uint32_t code) = {};
  BRDERROR (*dio_config)(BoardInfo *, uint32_t port, uint32_t direction) = {};
  BRDERROR (*dio_output_byte)(BoardInfo *, uint32_t port, uint8_t value) = {};
  BRDERROR (*dio_input_byte)(BoardInfo *, uint32_t port, uint8_t *value) = {};
  BRDERROR (*dio_output_bit)(BoardInfo *, uint32_t port, uint32_t bit, uint32_t value) = {};
  BRDERROR (*dio_input_bit)(BoardInfo *, uint32_t port, uint32_t bit, uint32_t *value) = {};
  BRDERROR (*counter_set_rate)(BoardInfo *, TAVORCOUNTER *) = {};
  BRDERROR (*counter_function)(BoardInfo *, TAVORCOUNTER *) = {};
  BRDERROR (*counter_read)(BoardInfo *, TAVORCOUNTER *) = {};
  BRDERROR (*eeprom_read)(BoardInfo *, uint32_t address, uint32_t *data) = {};
  BRDERROR (*eeprom_write)(BoardInfo *, int32_t address, uint32_t data) = {};
  // A card on the PCI bus (--slot), its resources written back into the block.
  bool pci = false;
  // The code a D/A channel's converter holds, read back after `da`; null: none.
  BRDERROR (*da_read)(BoardInfo *, uint32_t channel, uint32_t *code) = nullptr;
  // For a model whose initialisation fills no record: reads the words `info` describes.
  BRDERROR (*read_info)(BoardInfo *, uint32_t *report) = nullptr;
  // Auto-calibrations and their verifies; null: the library has none for the model.
  BRDERROR (*ad_auto_cal)(BoardInfo *, TAVORADCAL *) = nullptr;
  BRDERROR (*ad_cal_verify)(BoardInfo *, TAVORADCAL *) = nullptr;
  BRDERROR (*da_auto_cal)(BoardInfo *, PELLARDACALPARAMS *) = nullptr;
  BRDERROR (*da_cal_verify)(BoardInfo *, PELLARDACALPARAMS *) = nullptr;
};

/// Every model brdctl drives through its own exports.
std::span<const DirectModel> direct_models();

/// The model -t names ("TAVOR", "BRD_PELLAR", or a model's own code); null for others.
const DirectModel *find_direct(const std::string &type);

/// A direct board initialised by Session: its row, its record and what its
/// initialisation reported.
struct DirectBoard {
  const DirectModel *model = nullptr;
  BRDHANDLE handle = 0;
  BoardInfo *info = nullptr;
  uint32_t report[16] = {};   // the information record, as 32-bit words
  uint32_t base = 0, irq = 0; // the resources it took (a PCI card's from the bus)
  uint32_t field(size_t offset) const { return report[offset / 4]; }
};

/// Throws 4 naming the model and what it lacks, unless `present`.
void require(const DirectBoard &board, bool present, const char *what);

/// Volts of an A/D code in the range of `gain` and `polarity` (both models' ranges).
double direct_volts(int16_t code, int gain, int polarity);

} // namespace brdctl
