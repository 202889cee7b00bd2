// session.cpp - the library opened for one command, the board it names, and errors.
#include "session.h"

#include "board_types.h"
#include "families.h"

#include <cstring>

#include <cerrno>
#include <cstdlib>

namespace brdctl {

// Turns command-line text into an initialised board and library error codes into exceptions. A
// Session opens the library when constructed, open picks either a board's own exports or the
// generic calls, and the destructor releases the board and then the library. Failures travel as
// Failure exceptions, so a command's callback needs no clean-up code and main can make the exit
// status from the code. The parsing helpers raise the same exception for bad arguments. The
// simulated machine has to be selected before a Session is constructed, because the environment is
// set up ahead of brdInit.
void check(BRDERROR err) {
  if (!err) return;
  BRDLASTERROR last{};
  brdGetLastError(&last);
  // The record names the latest failure; a call that passed a callee's code on keeps
  // its text, and the generic text stands in should the record hold another code.
  std::string text = last.Code == err && last.Text ? last.Text : brdGetErrorString(err);
  throw Failure{err, text};
}

void usage_error(const std::string &text) {
  throw Failure{BRDERR_INVALID_PARAMETER, text};
}

// Base 0 lets the prefix choose the radix: 0x300 gives 768, 12 gives 12, and a leading 0 means
// octal, so 010 gives 8.
uint32_t parse_number(const std::string &text, uint32_t max) {
  // strtoull sets errno on overflow but does not clear it on success, so an older error would
  // otherwise reject a good number.
  errno = 0;
  char *end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  // The minus sign is tested by itself because strtoull accepts it and wraps the value to
  // unsigned. A character left at end rejects text such as 12x.
  if (text.empty() || *end || errno || text[0] == '-' || value > max)
    usage_error("not a number from 0 to " + std::to_string(max) + ": " + text);
  return static_cast<uint32_t>(value);
}

// A leading digit selects the numeric form, limited to 255; anything else is looked up as a macro
// name.
uint8_t parse_type(const std::string &text) {
  if (!text.empty() && text[0] >= '0' && text[0] <= '9')
    return static_cast<uint8_t>(parse_number(text, 255));
  std::string name = text;
  // compare returns 0 on a match, so the prefix is added only when both spellings are absent:
  // KORMAN becomes BRD_KORMAN, brd_korman is passed on unchanged.
  if (name.size() < 4 || (name.compare(0, 4, "BRD_") && name.compare(0, 4, "brd_")))
    name = "BRD_" + name;
  uint8_t code = BRDTYPE_UNKNOWN;
  check(brdGetBoardMacro(name.c_str(), &code));
  return code;
}

// 3 gives {3, 3} and 0-7 gives {0, 7}. The text is split at the first dash, so -3 has an empty low
// part and is refused by parse_number. The two ends are returned as typed, without comparing them.
std::pair<uint8_t, uint8_t> parse_channels(const std::string &text) {
  size_t dash = text.find('-');
  if (dash == std::string::npos) {
    auto c = static_cast<uint8_t>(parse_number(text, 255));
    return {c, c};
  }
  return {static_cast<uint8_t>(parse_number(text.substr(0, dash), 255)),
          static_cast<uint8_t>(parse_number(text.substr(dash + 1), 255))};
}

// CLI11 keeps references to the fields and fills them during the parse, so the options object must
// live until then.
void add_board_options(CLI::App *command, BoardOptions &o) {
  command
      ->add_option("-t,--type", o.type, "board type: code or macro name (KORMAN, BRD_KORMAN, 12)")
      ->required();
  command->add_option("-b,--base", o.base, "base I/O address (0x300)");
  command->add_option("-i,--irq", o.irq, "interrupt level");
  command->add_option("--slot", o.slot, "PCI slot of the card (initialises it as a PCI board)");
  command->add_option("--setting", o.settings,
                      "byte of the initialisation block, OFFSET=VALUE (repeatable)");
}

namespace {
// Tells a machine chosen with --sim from one the user set through the environment; the clock is
// adjusted only for the first.
bool g_sim_selected = false;
}

void select_simulated_machine(const std::string &file) {
  setenv("BRDLIB_PLATFORM", "sim", 1);
  setenv("BRDLIB_SIM_MACHINE", file.c_str(), 1);
  g_sim_selected = true;
}

// The clock variable must be set before brdInit. If brdInit fails, the constructor throws and the
// destructor does not run, so brdFree is not called.
Session::Session(SimClock clock) {
  // The simulated machine brdctl chose keeps the wall clock only where the command paces
  // in real time; a user's BRDLIB_SIM_CLOCK always has the last word.
  if (g_sim_selected && clock == SimClock::Virtual && !std::getenv("BRDLIB_SIM_CLOCK"))
    setenv("BRDLIB_SIM_CLOCK", "virtual", 1);
  check(brdInit(BRDLIB_HEADER_VERSION));
}

// Also runs when open or the command's work throws. The board goes before the library, and a
// direct board must be released by its own model's function.
Session::~Session() {
  if (board_) {
    if (direct_.model)
      direct_.model->free(handle_);
    else
      brdFreeBoard(handle_);
  }
  brdFree();
}

BRDHANDLE Session::open(const BoardOptions &o, BRDPCIINITPARAMS *pci) {
  const DirectModel *model = find_direct(o.type);
  // An ISA board named with --slot: its PCI variant, the row releasing the same way.
  if (model && !model->pci && o.slot >= 0)
    for (const DirectModel &m : direct_models())
      if (m.pci && m.free == model->free) model = &m;
  type_ = model ? model->block_type : parse_type(o.type);
  // Checked before any initialisation, so a refused board is not touched.
  if (!model) require_generic();
  BRDINITPARAMS params{};
  auto *bytes = reinterpret_cast<uint8_t *>(&params);
  // The bytes go in first, so the base, interrupt and slot assigned below replace a --setting at
  // the same offset. Offsets stop at the last byte of the block.
  for (const std::string &s : o.settings) {
    size_t eq = s.find('=');
    if (eq == std::string::npos) usage_error("--setting takes OFFSET=VALUE: " + s);
    uint32_t offset = parse_number(s.substr(0, eq), sizeof params - 1);
    bytes[offset] = static_cast<uint8_t>(parse_number(s.substr(eq + 1), 255));
  }
  BRDERROR err;
  if (model) {
    if (model->pci) {
      // The card is found by its slot (vendor 0: the board's own IDs).
      if (o.slot < 0) usage_error(std::string(model->name) + " is a PCI card: give --slot");
      reinterpret_cast<BRDPCIINITPARAMS *>(&params)->SlotSelector = static_cast<uint8_t>(o.slot);
    } else {
      if (o.slot >= 0) usage_error(std::string(model->name) + " is not a PCI card: give --base");
      if (o.base > 0xFFFF) usage_error("the base address is above 0xffff");
      params.BaseAddress = static_cast<uint16_t>(o.base);
      params.IntLevel = static_cast<uint8_t>(o.irq);
    }
    open_direct(*model, params);
    return handle_;
  }
  if (o.slot >= 0) {
    auto *p = reinterpret_cast<BRDPCIINITPARAMS *>(&params);
    p->SlotSelector = static_cast<uint8_t>(o.slot);
    err = brdPCIInitBoard(type_, &params, &handle_);
    // Copied before the check, so the caller has the block's outputs even when initialisation
    // failed.
    if (pci) *pci = *p;
  } else {
    if (o.base > 0xFFFF) usage_error("the base address is above 0xffff");
    params.BaseAddress = static_cast<uint16_t>(o.base);
    params.IntLevel = static_cast<uint8_t>(o.irq);
    err = brdInitBoard(type_, &params, &handle_);
  }
  check(err);
  // Set only after success; the destructor would otherwise free a handle that was not obtained.
  board_ = true;
  return handle_;
}

void Session::open_direct(const DirectModel &model, BRDINITPARAMS &params) {
  params.BoardType = model.block_type;
  constexpr uint16_t kNoSlot = 0xFFFF; // slots are 0-15
  // A marker outside the slot range: if it has changed after a failed init, a slot was taken and
  // must be freed here, since board_ is still false.
  params.Handle = kNoSlot;
  BRDERROR err = model.init(&params, direct_.report);
  try {
    check(err);
  } catch (const Failure &) {
    // A failed initialisation may have taken the slot already: its handle releases it.
    if (params.Handle != kNoSlot) model.free(params.Handle);
    throw;
  }
  handle_ = params.Handle;
  // board_ and the model are recorded before the lookups below, so if one of them throws, the
  // destructor frees the board through the model.
  board_ = true;
  direct_.model = &model;
  if (model.pci) {
    const auto *pci = reinterpret_cast<const BRDPCIINITPARAMS *>(&params);
    // A PCI card's base and interrupt are read back from the block after init, because the user
    // gave only a slot.
    direct_.base = pci->IoBase[0];
    direct_.irq = pci->Interrupt[0];
  } else {
    direct_.base = params.BaseAddress;
    direct_.irq = params.IntLevel;
  }
  direct_.handle = handle_;
  direct_.info = BRDGetBoardInfo(handle_);
  if (!direct_.info) throw Failure{BRDERR_SOFTWARE_FAILURE, "the board's record is not there"};
  if (model.read_info) check(model.read_info(direct_.info, direct_.report));
}

void Session::require_generic() const {
  // A direct-API board answers every generic command with 0 and does nothing: brdctl
  // would print values no board gave.
  const TypeEntry *t = find_type(type_);
  // A code the table lacks passes through, leaving the answer to the library's init call.
  if (!t || std::strcmp(t->kind, "direct API") != 0) return;
  std::string models;
  for (const DirectModel &m : direct_models())
    if (m.block_type == type_) models += std::string(models.empty() ? "" : " or ") + "-t " + m.name;
  throw Failure{
      BRDERR_NOT_SUPPORTED_BY_SOFTWARE,
      std::string(t->macros) + " is driven through its own exports" +
          (models.empty() ? ", which brdctl does not call yet" : ": name its model, " + models)};
}

// The work function is copied into the callback, but board and status are held by reference and
// must outlive the parse. The Session is local to the callback, so the board is released when work
// returns or throws; status is set only on return.
void on_board(CLI::App *cmd, int &status, const BoardOptions &board,
              std::function<void(Session &, BRDHANDLE)> work) {
  cmd->callback([&status, &board, work] {
    Session session;
    BRDHANDLE h = session.open(board);
    work(session, h);
    status = 0;
  });
}

void add_ad_options(CLI::App *command, AdOptions &o) {
  command->add_option("--range", o.range, "range code of the A/D settings (default: the widest)");
  command->add_option("--gain", o.gain, "gain code 0-3");
  command->add_option("--polarity", o.polarity, "0 bipolar, 1 unipolar");
  command->add_option("--diff", o.diff, "0 single-ended, 1 differential");
}

// A range of -1 takes the family's default: type 12 gets 1, type 42 gets 0. A given range,
// including 0, is used as it is. The settings sent are returned for the caller's use.
BRDADSETTINGS set_ad_settings(BRDHANDLE h, uint8_t type, const AdOptions &o, uint8_t channel) {
  BRDADSETTINGS s{};
  s.CurrentChannel = channel;
  s.Gain = static_cast<uint8_t>(o.gain);
  s.Range = static_cast<uint8_t>(o.range >= 0 ? o.range : family_of(type).ad_range);
  s.Polarity = static_cast<uint8_t>(o.polarity);
  s.AdDiff = static_cast<uint8_t>(o.diff);
  check(brdADSetSettings(h, &s));
  return s;
}

} // namespace brdctl
