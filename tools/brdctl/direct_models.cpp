// direct_models.cpp - the rows of the direct boards. Each model's exports that differ
// from the shared form only by their name are taken as they are; the few that differ
// in shape (PELLAR's A/D hands each sample over in a cell of its own) get a small
// wrapper into the shared form.
#include "direct.h"

#include "session.h"

#include <cstdlib>
#include <strings.h>
#include <vector>

namespace brdctl {
namespace {

// The fields of the information records, which both models name alike (at offsets of
// their own).
template <typename Info>
const InfoField kInfo[] = {
    {"board id", offsetof(Info, BoardId), InfoField::Hex},
    {"FPGA", offsetof(Info, FpgaVersion), InfoField::Revision},
    {"id reg 8", offsetof(Info, IdReg8), InfoField::Hex},
    {"id reg 9", offsetof(Info, IdReg9), InfoField::Hex},
    {"id reg 10", offsetof(Info, IdReg10), InfoField::Hex},
    {"id reg 13", offsetof(Info, IdReg13), InfoField::Hex},
    {"A/D", offsetof(Info, ADPresent), InfoField::Fitted},
    {"D/A", offsetof(Info, DAPresent), InfoField::Fitted},
};
static_assert(sizeof(TAVORINFO) <= sizeof(DirectBoard::report));
static_assert(sizeof(PELLARINFO) <= sizeof(DirectBoard::report));

// ---- TAVOR -------------------------------------------------------------------------

BRDERROR tavor_scan(BoardInfo *b, int16_t *samples, unsigned) {
  return TAVORADScan(b, samples);
}

// ---- PELLAR ------------------------------------------------------------------------

// The cells PELLAR allocates are the caller's to free.
BRDERROR pellar_sample(BoardInfo *b, int16_t *sample) {
  int16_t *cell = nullptr;
  BRDERROR err = PELLARADSample(b, &cell);
  if (!err && cell) *sample = *cell;
  std::free(cell);
  return err;
}
BRDERROR pellar_scan(BoardInfo *b, int16_t *samples, unsigned count) {
  std::vector<int16_t *> cells(count, nullptr);
  BRDERROR err = PELLARADScan(b, cells.data());
  for (unsigned i = 0; i < count; ++i) {
    if (!err && cells[i]) samples[i] = *cells[i];
    std::free(cells[i]);
  }
  return err;
}

// The exports both models name alike, from the interrupt acquisition on (the order of
// DirectModel's fields); a model of other names lists its own.
#define BRDCTL_PAGED_EXPORTS(P)                                                                    \
  P##ADInt, P##ADIntStatus, P##ADIntCancel, P##DAConvert, P##DIOConfig, P##DIOOutputByte,          \
      P##DIOInputByte, P##DIOOutputBit, P##DIOInputBit, P##CounterSetRate, P##CounterFunction,     \
      P##CounterRead, P##EEPROMRead, P##EEPROMWrite

const DirectModel kModels[] = {
    {"TAVOR", 0, BRDTYPE_TAVOR, kInfo<TAVORINFO>,
     [](BRDINITPARAMS *p, void *i) { return TAVORInitBoard(p, static_cast<TAVORINFO *>(i)); },
     TAVORFreeBoard, 3, 8, TAVORADSetSettings, TAVORADSetClock, TAVORADSample, tavor_scan,
     BRDCTL_PAGED_EXPORTS(TAVOR)},
    {"PELLAR", BRD_PELLAR, BRD_PELLAR, kInfo<PELLARINFO>,
     [](BRDINITPARAMS *p, void *i) { return PELLARInitBoard(p, static_cast<PELLARINFO *>(i)); },
     PELLARFreeBoard, 4, 8, PELLARADSetSettings, PELLARADSetClock, pellar_sample, pellar_scan,
     BRDCTL_PAGED_EXPORTS(PELLAR)},
};
#undef BRDCTL_PAGED_EXPORTS

} // namespace

std::span<const DirectModel> direct_models() {
  return kModels;
}

const DirectModel *find_direct(const std::string &type) {
  if (!type.empty() && type[0] >= '0' && type[0] <= '9') {
    uint32_t code = parse_number(type, 255);
    for (const DirectModel &m : kModels)
      if (m.code && m.code == code) return &m;
    return nullptr;
  }
  const char *name = type.c_str();
  if (strncasecmp(name, "BRD_", 4) == 0) name += 4;
  for (const DirectModel &m : kModels)
    if (strcasecmp(name, m.name) == 0) return &m;
  return nullptr;
}

void require(const DirectBoard &board, bool present, const char *what) {
  if (present) return;
  throw Failure{BRDERR_NOT_SUPPORTED_BY_SOFTWARE,
                std::string(board.model->name) + " has no " + what + " in the library"};
}

double direct_volts(int16_t code, int gain, int polarity) {
  // Spans of gains 0-3: bipolar +-10 V down to +-1.25 V, unipolar 10 V down to 1.25 V.
  static const double kBipolar[4] = {20, 10, 5, 2.5}, kUnipolar[4] = {10, 5, 2.5, 1.25};
  const int g = gain & 3;
  return polarity ? (code + 32768.0) * kUnipolar[g] / 65536 : code * kBipolar[g] / 65536;
}

} // namespace brdctl
