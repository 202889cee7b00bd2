// descriptor.h - what the library knows of one board type, in one place: its codes and
// macro names, how the dispatcher treats it, every command it accepts, what it
// registers, its chips, how its codes convert and its private state. Each module
// defines the descriptors of its types; board_list.cpp lists them all.
#pragma once

#include "module.h"

#include "hw/driver.h"

#include <array>
#include <cstdint>
#include <span>

namespace brd {

namespace dio {
struct Layout;
}
namespace i8254 {
struct Timer;
}
struct UserIntFamily;

/// How the dispatcher treats a board type.
enum class RouterKind : uint8_t {
  None,   // no router: every command fails with 14
  NoOp,   // driven by the direct API: every generic command answers 0
  Routed, // has a router: the descriptor's command table
};

/// How the relay exports reach a board's relays.
enum class RelayStyle : uint8_t {
  Commands, // the relay commands, if the type accepts them
  DioBits,  // relay n is bit n % 8 of digital port n / 8
  Points,   // relays and opto inputs numbered from 1, eight to a port
};

/// The code/voltage conversion rules of a type. The two directions have rule sets of
/// their own, and are deliberately not exact inverses of each other on some types.
enum class AdClass : uint8_t { None, Bits16, Bits12 };
struct AdRules {
  AdClass cls = AdClass::None;
  bool fixed_10v = false;  // full scale 10 V whatever Range says
  bool gain_shift = false; // unipolar gain codes count from 1
};
struct Conversions {
  AdRules to_volts{};
  AdRules to_code{};
  bool polarity_spans_10v = false; // any non-zero Polarity spans 10 V (code to volts)
  bool codes_12bit = false;        // codes clamp to 0..4095 (volts to code)
  double da_steps = 4096;
  double da_offset = 0;
  bool da_polarity_swapped = false; // Polarity 1 is the two-sided range (volts to code)
};
inline constexpr Conversions conversions_both(AdRules rules) {
  return {.to_volts = rules, .to_code = rules};
}

/// Programs a board's PWM circuit straight through its registers, without the lock.
using DirectPwm = BRDERROR (*)(const BoardInfo &board, const BRDPWM *pwm);

struct BoardDescriptor {
  uint8_t type = 0;
  std::array<const char *, 3> macros{}; // macro names ("BRD_KORMAN", ...); may be none
  RouterKind router = RouterKind::None;
  const BoardModule *module = nullptr; // initialisation limits, detection, hooks, release
  /// Every command the type accepts, init and free included; the router answers a code
  /// only when it is here. Commands whose operation is still to be written map to
  /// not_built (error 4).
  std::span<const Command> commands{};
  BoardResources io{};                 // what registration gives the board
  const dio::Layout *dio = nullptr;    // digital ports; null: no digital operations
  const i8254::Timer *timer = nullptr; // 82C54; null: no counter operations
  const UserIntFamily *user_int = nullptr;
  Conversions conversions{};
  RelayStyle relays = RelayStyle::Commands;
  bool fpga_revision = false; // initialisation stores FpgaRevision
  DirectPwm pwm = nullptr;    // brdPWMFunction programs the board itself
};

/// The descriptor of `type`; a type that nobody describes gets an empty one (no router,
/// nothing registered).
const BoardDescriptor &descriptor_of(uint8_t type);
inline const BoardDescriptor &descriptor_of(const BoardInfo *board) {
  return descriptor_of(board->Config.BoardType);
}

/// Every descriptor of the library, in the order of the list.
std::span<const BoardDescriptor *const> board_descriptors();

/// The router of every routed type: finds the command in the descriptor's table (init
/// commands run without a board), else error 4.
BRDERROR route(const BoardDescriptor &descriptor, uint16_t handle, uint16_t code, void *record);

} // namespace brd
