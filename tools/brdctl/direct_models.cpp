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
// Each offset must be a multiple of 4, because DirectBoard::field divides it by 4 to index the
// 32-bit words of the report: offset 8 is word 2.
const InfoField kZanderInfo[] = {
    {"board id", offsetof(ZANDERINFO, BoardId), InfoField::Hex},
    {"FPGA", offsetof(ZANDERINFO, FpgaVersion), InfoField::Revision},
    {"id reg 122", offsetof(ZANDERINFO, IdReg122), InfoField::Hex},
    {"id reg 123", offsetof(ZANDERINFO, IdReg123), InfoField::Hex},
    {"id reg 124", offsetof(ZANDERINFO, IdReg124), InfoField::Hex},
    {"id reg 125", offsetof(ZANDERINFO, IdReg125), InfoField::Hex},
    {"id reg 126", offsetof(ZANDERINFO, IdReg126), InfoField::Hex},
    {"id reg 127", offsetof(ZANDERINFO, IdReg127), InfoField::Hex},
};
const InfoField kWispdioqInfo[] = {
    {"board id", offsetof(WISPDIOQINFO, BoardId), InfoField::Hex},
    {"id reg 12", offsetof(WISPDIOQINFO, IdReg12), InfoField::Hex},
    {"id reg 13", offsetof(WISPDIOQINFO, IdReg13), InfoField::Hex},
    {"id reg 14", offsetof(WISPDIOQINFO, IdReg14), InfoField::Hex},
    {"dio direct", offsetof(WISPDIOQINFO, DioDirect), InfoField::Hex},
    {"serial addr", offsetof(WISPDIOQINFO, SerialAddrConfig), InfoField::Hex},
    {"serial cfg", offsetof(WISPDIOQINFO, SerialConfig), InfoField::Hex},
};
// The report has room for 16 words, 64 bytes. The init lambdas cast their void pointer to these
// records, so one that outgrew the report has to stop the build here rather than be written past
// its end.
static_assert(sizeof(ZANDERINFO) <= sizeof(DirectBoard::report));
static_assert(sizeof(WISPDIOQINFO) <= sizeof(DirectBoard::report));
static_assert(sizeof(TAVORINFO) <= sizeof(DirectBoard::report));
static_assert(sizeof(PELLARINFO) <= sizeof(DirectBoard::report));

// ---- TAVOR -------------------------------------------------------------------------

BRDERROR tavor_scan(BoardInfo *b, int16_t *samples, unsigned) {
  // The export takes no count, so the shared form's count is dropped and the buffer has to be
  // large enough for the scan that was set up.
  return TAVORADScan(b, samples);
}

// ---- PELLAR ------------------------------------------------------------------------

// The cells PELLAR allocates are the caller's to free.
BRDERROR pellar_sample(BoardInfo *b, int16_t *sample) {
  // Starts as null, so the one free below serves success, failure and a call that allocated
  // nothing. The caller's sample changes only on success.
  int16_t *cell = nullptr;
  BRDERROR err = PELLARADSample(b, &cell);
  if (!err && cell) *sample = *cell;
  std::free(cell);
  return err;
}
BRDERROR pellar_scan(BoardInfo *b, int16_t *samples, unsigned count) {
  // One null pointer per expected sample. A scan that fails or fills fewer cells leaves nulls
  // behind, which free accepts. The export is not told the count, so it must cover all channels
  // scanned.
  std::vector<int16_t *> cells(count, nullptr);
  BRDERROR err = PELLARADScan(b, cells.data());
  // Runs after an error as well, because cells may have been allocated before it. Values are
  // copied only on success, but each cell is freed either way.
  for (unsigned i = 0; i < count; ++i) {
    if (!err && cells[i]) samples[i] = *cells[i];
    std::free(cells[i]);
  }
  return err;
}

// ---- the shapes the later models take ---------------------------------------------

// Ports and EEPROM bytes passed in 32-bit words.
template <auto F> BRDERROR input_byte32(BoardInfo *b, uint32_t port, uint8_t *value) {
  // The export stores 32 bits, so it needs a full word to write to; the caller's single byte would
  // be overrun. The low byte is handed on even after an error, and is 0 if the export left the
  // word alone.
  uint32_t word = 0;
  BRDERROR err = F(b, port, &word);
  *value = static_cast<uint8_t>(word);
  return err;
}
template <auto F> BRDERROR output_byte32(BoardInfo *b, uint32_t port, uint8_t value) {
  // The port value widens to the export's parameter type by itself. The wrapper is needed because
  // a function pointer in DirectModel must match its signature exactly. With F as a template
  // argument, each export gets a plain function that fits such a pointer.
  return F(b, port, value);
}
template <auto F> BRDERROR eeprom_write32(BoardInfo *b, int32_t address, uint32_t data) {
  // The shared form has a signed address and these exports an unsigned one; addresses from 0 up
  // pass unchanged.
  return F(b, static_cast<uint32_t>(address), data);
}

// A counter record of other field order (ZANDER, HOLTAN, VORINHEX): the shared record's
// fields copied in and, after the call, back.
template <typename From, typename To> void copy_counter(const From &from, To &to) {
  // Copying by name is what makes the differing field order harmless; a cast or memcpy would mix
  // the fields up. A field added to the shared record has to be added here as well, or it is lost
  // in both directions.
  to.CounterNumber = from.CounterNumber;
  to.CounterData = from.CounterData;
  to.ClockSource = from.ClockSource;
  to.OutputEnable = from.OutputEnable;
  to.OutputPolarity = from.OutputPolarity;
  to.CountDirection = from.CountDirection;
  to.Reload = from.Reload;
  to.CounterCommand = from.CounterCommand;
  to.CommandData = from.CommandData;
  to.PulseWidth = from.PulseWidth;
  // Compiles to nothing if either record lacks a Rate. The shared record's Rate then survives the
  // copy back untouched.
  if constexpr (requires { from.Rate, to.Rate; }) to.Rate = from.Rate;
}
template <typename Record, BRDERROR (*F)(BoardInfo *, Record *)>
BRDERROR counter_of(BoardInfo *b, TAVORCOUNTER *c) {
  // Zeroed first, so a field that copy_counter does not set reaches the export as 0. The copy back
  // happens after an error too, so the caller sees whatever the export left in the record.
  Record r{};
  copy_counter(*c, r);
  BRDERROR err = F(b, &r);
  copy_counter(r, *c);
  return err;
}
// Counters read by number into a word.
template <auto F> BRDERROR counter_read_word(BoardInfo *b, TAVORCOUNTER *c) {
  // Only the counter number goes in and only CounterData comes back; the rest of the record stays
  // as the caller set it.
  return F(b, c->CounterNumber, &c->CounterData);
}

// ---- NAVIMAX and VORINHEX: the rate by arguments -----------------------------------

BRDERROR navimax_set_rate(BoardInfo *b, TAVORCOUNTER *c) {
  // This export takes just the number, rate and output enable, so the record's other fields have
  // no effect on the rate here.
  return NAVIMAXCounterSetRate(b, c->CounterNumber, c->Rate, c->OutputEnable);
}
BRDERROR vorinhex_set_rate(BoardInfo *b, TAVORCOUNTER *c) {
  return VORINHEXCounterSetRate(b, c->CounterNumber, c->Rate, c->OutputEnable, c->OutputPolarity);
}
BRDERROR vorinhex_dio_config(BoardInfo *b, uint32_t port, uint32_t direction) {
  // The shared form has nothing to match the export's last argument, so it is always passed as 0.
  return VORINHEXDIOConfig(b, port, direction, 0);
}
// Channel c is output c % 4 of converter chip c / 4, whose registers 0-3 hold the codes.
BRDERROR vorinhex_da_read(BoardInfo *b, uint32_t channel, uint32_t *code) {
  // Channel 6, for example, is read from chip 1, register 2.
  return VORINHEXDARead(b, channel / 4, channel % 4, code);
}

// The identification on page 7: register 9 the board, 10 and 11 the FPGA revision.
BRDERROR vorinhex_info(BoardInfo *b, uint32_t *report) {
  // Register n of the page lands in report[n], so the page has to fit the 16 words of
  // DirectBoard's report.
  return VORINHEXReadPage(b, 7, report);
}
// No record type exists to take offsetof from, so the offsets are register numbers times 4:
// register 9 is byte 36, which field turns back into word 9.
const InfoField kVorinhexInfo[] = {
    {"board id", 9 * 4, InfoField::Hex},
    {"FPGA low", 10 * 4, InfoField::Hex},
    {"FPGA high", 11 * 4, InfoField::Hex},
};

// ---- HOLTAN: lines numbered across its ports, A/D records of its own ----------------

BRDERROR holtan_dio_config(BoardInfo *b, uint32_t port, uint32_t direction) {
  // Each line of the port in turn (port 2 has lines 16-20).
  for (uint32_t bit = 0; bit < (port == 2 ? 5u : 8u); ++bit)
    if (BRDERROR err = HOLTANDIOConfig(b, port * 8 + bit, direction >> bit & 1)) return err;
  return 0;
}
BRDERROR holtan_output_bit(BoardInfo *b, uint32_t port, uint32_t bit, uint32_t value) {
  return HOLTANDIOOutputBit(b, port * 8 + bit, value);
}
BRDERROR holtan_input_bit(BoardInfo *b, uint32_t port, uint32_t bit, uint32_t *value) {
  return HOLTANDIOInputBit(b, port * 8 + bit, value);
}

// HOLTAN's settings as the shared record gives them, kept for the interrupt acquisition,
// whose start clears the A/D clock: the clock asked for is set after it.
HOLTANADSETTINGS g_holtan{};
BRDERROR holtan_set_settings(BoardInfo *b, TAVORADSETTINGS *s) {
  // Starts again from zeroes, so nothing of an earlier acquisition carries over, its ADClock
  // included.
  g_holtan = HOLTANADSETTINGS{};
  g_holtan.Range = s->Gain;
  g_holtan.Polarity = s->Polarity;
  g_holtan.Sedi = s->Sedi;
  g_holtan.Lowch = s->Lowch;
  g_holtan.Highch = s->Highch;
  g_holtan.ScanEnable = s->ScanEnable;
  g_holtan.ScanInterval = s->ScanInterval;
  // A ProgInt of 0 is replaced by 255; other values pass as they are.
  g_holtan.ProgInt = s->ProgInt ? s->ProgInt : 255;
  BRDERROR err = HOLTANADSetSettings(b, &g_holtan);
  // The timing is sent only if the settings were accepted, and the first error is the one
  // returned.
  return err ? err : HOLTANADSetTiming(b, &g_holtan);
}
BRDERROR holtan_set_clock(BoardInfo *, uint8_t clock) {
  g_holtan.ADClock = clock;
  return 0;
}
BRDERROR holtan_scan(BoardInfo *b, int16_t *samples, unsigned count) {
  // The trigger is not told how many samples are wanted, so it gets a fixed 16 words whatever the
  // count; zeroing them gives defined samples even if it fails.
  uint32_t words[16] = {};
  BRDERROR err = HOLTANADTrigger(b, words);
  // The second limit keeps the loop inside words. Each sample is the low 16 bits of its word read
  // as signed, so 0xFFFF becomes -1.
  for (unsigned i = 0; i < count && i < 16; ++i)
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(words[i]));
  return err;
}
BRDERROR holtan_sample(BoardInfo *b, int16_t *sample) {
  // Triggers just as a scan does and keeps the first word only.
  return holtan_scan(b, sample, 1);
}
BRDERROR holtan_ad_int(BoardInfo *b, TAVORADINT *r) {
  // Filled by position, so the five values must follow the order of HOLTANADINT's fields.
  HOLTANADINT h{r->FIFOEnable, r->FIFOThreshold, r->Cycle, r->NumConversions, r->ADBuffer};
  if (BRDERROR err = HOLTANADInt(b, &h)) return err;
  // The timing call takes the whole record, not the clock alone, so g_holtan must still hold what
  // holtan_set_settings stored for this acquisition.
  g_holtan.ADClock = r->ADClk;
  BRDERROR err = HOLTANADSetTiming(b, &g_holtan);
  // The acquisition is already running at this point, so it has to be stopped before the error is
  // reported. The cancel's own result is dropped in favour of the timing error that caused it.
  if (err) HOLTANADIntCancel(b);
  return err;
}
BRDERROR holtan_ad_int_status(BoardInfo *b, TAVORADINTSTATUS *s) {
  // Zeroed so that a failed call that writes nothing reports zeroes instead of stack contents; the
  // fields are copied out in either case.
  HOLTANADINTSTATUS h{};
  BRDERROR err = HOLTANADIntStatus(b, &h);
  s->IntEnabled = h.IntEnabled;
  s->TotalTransfers = h.TotalTransfers;
  s->CycleMode = h.CycleMode;
  s->FifoCount = h.FifoCount;
  return err;
}

// The exports both models name alike, from the interrupt acquisition on (the order of
// DirectModel's fields); a model of other names lists its own.
#define BRDCTL_PAGED_EXPORTS(P)                                                                    \
  P##ADInt, P##ADIntStatus, P##ADIntCancel, P##DAConvert, P##DIOConfig, P##DIOOutputByte,          \
      P##DIOInputByte, P##DIOOutputBit, P##DIOInputBit, P##CounterSetRate, P##CounterFunction,     \
      P##CounterRead, P##EEPROMRead, P##EEPROMWrite

// VORINHEX on the ISA bus and its PCI variant: the same exports after initialisation.
#define BRDCTL_VORINHEX_ROW(NAME, CODE, INIT, PCI)                                                 \
  {                                                                                                \
    .name = NAME, .code = CODE, .block_type = CODE, .info = kVorinhexInfo,                         \
    .init = [](BRDINITPARAMS *p, void *) { return INIT(p); }, .free = VORINHEXFreeBoard,           \
    .dio_ports = 6, .counters = 4, .da_convert = VORINHEXDAConvert,                                \
    .dio_config = vorinhex_dio_config, .dio_output_byte = VORINHEXDIOOutputByte,                   \
    .dio_input_byte = VORINHEXDIOInputByte, .dio_output_bit = VORINHEXDIOOutputBit,                \
    .dio_input_bit = VORINHEXDIOInputBit, .counter_set_rate = vorinhex_set_rate,                   \
    .counter_function = counter_of<VORINHEXCOUNTER, VORINHEXCounterFunction>,                      \
    .counter_read = counter_read_word<VORINHEXCounterRead>, .eeprom_read = VORINHEXEEPROMRead,     \
    .eeprom_write = eeprom_write32<VORINHEXEEPROMWrite>, .pci = PCI, .da_read = vorinhex_da_read,  \
    .read_info = vorinhex_info                                                                     \
  }

// The TAVOR and PELLAR rows are positional: a field inserted into the middle of DirectModel would
// shift their entries, so new fields belong at its end. The macro supplies the 14 entries from
// ad_int to eeprom_write. The other rows name their fields, in declaration order as C++20 demands,
// and whatever they omit is null or 0. The init lambdas capture nothing, which lets them convert
// to plain function pointers.
const DirectModel kModels[] = {
    {"TAVOR", 0, BRDTYPE_TAVOR, kInfo<TAVORINFO>,
     [](BRDINITPARAMS *p, void *i) { return TAVORInitBoard(p, static_cast<TAVORINFO *>(i)); },
     TAVORFreeBoard, 3, 8, TAVORADSetSettings, TAVORADSetClock, TAVORADSample, tavor_scan,
     BRDCTL_PAGED_EXPORTS(TAVOR), false, nullptr, nullptr, TAVORADAutoCal, TAVORADCalVerify},
    {"PELLAR", BRD_PELLAR, BRD_PELLAR, kInfo<PELLARINFO>,
     [](BRDINITPARAMS *p, void *i) { return PELLARInitBoard(p, static_cast<PELLARINFO *>(i)); },
     PELLARFreeBoard, 4, 8, PELLARADSetSettings, PELLARADSetClock, pellar_sample, pellar_scan,
     BRDCTL_PAGED_EXPORTS(PELLAR), false, nullptr, nullptr, PELLARADAutoCal, PELLARADCalVerify,
     PELLARDAAutoCal, PELLARDACalVerify},
    {.name = "NAVIMAX",
     .block_type = BRDTYPE_NAVIMAX,
     .init = [](BRDINITPARAMS *p, void *) { return NAVIMAXInitBoard(p); },
     .free = NAVIMAXFreeBoard,
     .dio_ports = 12,
     .counters = 8,
     .dio_config = NAVIMAXDIOConfig,
     .dio_output_byte = NAVIMAXDIOOutputByte,
     .dio_input_byte = NAVIMAXDIOInputByte,
     .dio_output_bit = NAVIMAXDIOOutputBit,
     .dio_input_bit = NAVIMAXDIOInputBit,
     .counter_set_rate = navimax_set_rate,
     .counter_function = NAVIMAXCounterFunction,
     .counter_read = NAVIMAXCounterRead,
     .pci = true},
    {.name = "ZANDER",
     .block_type = BRDTYPE_ZANDER,
     .info = kZanderInfo,
     .init = [](BRDINITPARAMS *p,
                void *i) { return ZANDERInitBoard(p, static_cast<ZANDERINFO *>(i)); },
     .free = ZANDERFreeBoard,
     .dio_ports = 6,
     .counters = 8,
     .dio_config = ZANDERDIOConfig,
     .dio_output_byte = ZANDERDIOOutputByte,
     .dio_input_byte = input_byte32<ZANDERDIOInputByte>,
     .dio_output_bit = ZANDERDIOOutputBit,
     .dio_input_bit = ZANDERDIOInputBit,
     .counter_set_rate = counter_of<ZANDERCOUNTER, ZANDERCounterSetRate>,
     .counter_function = counter_of<ZANDERCOUNTER, ZANDERCounterFunction>,
     .counter_read = counter_of<ZANDERCOUNTER, ZANDERCounterRead>,
     .pci = true},
    {.name = "WISPDIOQ",
     .code = BRDTYPE_WISPDIOQ,
     .block_type = BRDTYPE_WISPDIOQ,
     .info = kWispdioqInfo,
     .init = [](BRDINITPARAMS *p,
                void *i) { return WISPDIOQInitBoard(p, static_cast<WISPDIOQINFO *>(i)); },
     .free = WISPDIOQFreeBoard,
     .dio_ports = 6,
     .dio_config = WISPDIOQDIOConfig,
     .dio_output_byte = output_byte32<WISPDIOQDIOOutputByte>,
     .dio_input_byte = input_byte32<WISPDIOQDIOInputByte>,
     .dio_output_bit = WISPDIOQDIOOutputBit,
     .dio_input_bit = WISPDIOQDIOInputBit,
     .eeprom_read = WISPDIOQEEPROMRead,
     .eeprom_write = eeprom_write32<WISPDIOQEEPROMWrite>},
    {.name = "HOLTAN",
     .code = BRDTYPE_HOLTAN,
     .block_type = BRDTYPE_HOLTAN,
     .init = [](BRDINITPARAMS *p, void *) { return HOLTANInitBoard(p); },
     .free = HOLTANFreeBoard,
     .dio_ports = 3,
     .counters = 8,
     .ad_set_settings = holtan_set_settings,
     .ad_set_clock = holtan_set_clock,
     .ad_sample = holtan_sample,
     .ad_scan = holtan_scan,
     .ad_int = holtan_ad_int,
     .ad_int_status = holtan_ad_int_status,
     .ad_int_cancel = HOLTANADIntCancel,
     .da_convert = HOLTANDAConvert,
     .dio_config = holtan_dio_config,
     .dio_output_byte = HOLTANDIOOutputByte,
     .dio_input_byte = HOLTANDIOInputByte,
     .dio_output_bit = holtan_output_bit,
     .dio_input_bit = holtan_input_bit,
     .counter_set_rate = counter_of<HOLTANCOUNTER, HOLTANCounterSetRate>,
     .counter_function = counter_of<HOLTANCOUNTER, HOLTANCounterFunction>,
     .counter_read = counter_read_word<HOLTANCounterRead>,
     .pci = true},
    BRDCTL_VORINHEX_ROW("VORINHEX", BRD_VORINHEX, VORINHEXISAInitBoard, false),
    BRDCTL_VORINHEX_ROW("VORINHEXB", BRD_VORINHEXB, VORINHEXPCIInitBoard, true),
};
#undef BRDCTL_PAGED_EXPORTS
#undef BRDCTL_VORINHEX_ROW

} // namespace

// The rows are constants that last as long as the program, so pointers into them stay valid.
// find_direct returns addresses from the same array, which is why `types` can compare its model
// with &m.
std::span<const DirectModel> direct_models() {
  return kModels;
}

const DirectModel *find_direct(const std::string &type) {
  // A leading digit means a code, which cannot clash with a name since no model's name starts with
  // one.
  if (!type.empty() && type[0] >= '0' && type[0] <= '9') {
    uint32_t code = parse_number(type, 255);
    // Models without a code hold 0, so the first test keeps "0" from matching the first of them.
    for (const DirectModel &m : kModels)
      if (m.code && m.code == code) return &m;
    // A number that is no model's code is not tried as a name.
    return nullptr;
  }
  const char *name = type.c_str();
  // The prefix is optional and case does not matter: "brd_pellar" and "Pellar" both find PELLAR.
  // An empty type also gets this far, matches no name and gives null.
  if (strncasecmp(name, "BRD_", 4) == 0) name += 4;
  for (const DirectModel &m : kModels)
    if (strcasecmp(name, m.name) == 0) return &m;
  return nullptr;
}

// Callers pass the test itself as `present`. On failure the model's name goes into the message, so
// board.model must be set; for ZANDER and "A/D" it reads "ZANDER has no A/D in the library".
void require(const DirectBoard &board, bool present, const char *what) {
  if (present) return;
  throw Failure{BRDERR_NOT_SUPPORTED_BY_SOFTWARE,
                std::string(board.model->name) + " has no " + what + " in the library"};
}

double direct_volts(int16_t code, int gain, int polarity) {
  // Spans of gains 0-3: bipolar +-10 V down to +-1.25 V, unipolar 10 V down to 1.25 V.
  static const double kBipolar[4] = {20, 10, 5, 2.5}, kUnipolar[4] = {10, 5, 2.5, 1.25};
  // Keeps the index inside the four-entry tables whatever gain is passed; a gain of 5 is read as
  // 1.
  const int g = gain & 3;
  // Any non-zero polarity means unipolar, where code -32768 is 0 V: at gain 0, code 0 gives 32768
  // * 10 / 65536 = 5 V. Bipolar codes are centred on 0 V: at gain 1, code 16384 gives 16384 * 10 /
  // 65536 = 2.5 V. The highest code, 32767, stays one step below full scale.
  return polarity ? (code + 32768.0) * kUnipolar[g] / 65536 : code * kBipolar[g] / 65536;
}

} // namespace brdctl
