// api_digital.cpp - the digital I/O, relay and opto-input exports, and the relay
// exports' redirection by board type.
#include "api_common.h"

#include "boards/board_list.h"

using namespace brd;
using namespace brd::api;

namespace {

// A zero-filled digital record naming one port.
BRDDIOPARAMS dio_port(uint8_t port) {
  // The zero fill matters to the read exports: they copy a field out even after a failed command,
  // and would otherwise hand the caller an indeterminate byte.
  BRDDIOPARAMS dio{};
  dio.Port = port;
  return dio;
}

// Writes one byte to a port (or relay, or relay group) through command `Code`.
template <uint16_t Code>
BRDERROR output_value(uint32_t handle, uint8_t port, uint8_t value) {
  // For the relay commands the relay or group number travels in the `Port` field as well.
  BRDDIOPARAMS dio = dio_port(port);
  dio.Value = value;
  return send<Code>(handle, &dio);
}

// Reads one byte back through command `Code` into `*value`, which the callers have checked.
// The byte is stored whatever the result.
template <uint16_t Code>
BRDERROR input_value(uint32_t handle, BRDDIOPARAMS dio, uint8_t *value) {
  // `dio` is taken by value, so the command fills this copy and the caller's record stays as it
  // was.
  BRDERROR err = send<Code>(handle, &dio);
  *value = dio.Value;
  return err;
}

// The style is looked up by board type alone and decides the route of the four general relay
// exports: numbered points, digital output bits or the relay commands.
RelayStyle relay_style(uint8_t type) {
  return descriptor_of(type).relays;
}

// Boards whose relays are plain digital output bits.
bool relays_are_dio_bits(uint8_t type) {
  return relay_style(type) == RelayStyle::DioBits;
}

// True for the `Points` style as well as `DioBits`, which is why this is not the same test as
// `relays_are_dio_bits`.
bool relay_groups_are_dio_ports(uint8_t type) {
  return relay_style(type) != RelayStyle::Commands;
}

// TORNEL relays and opto inputs count from 1 to 20, eight to a port.
constexpr uint8_t kTornelPoints = 20;
// Has to pass before `tornel_port` and `tornel_bit` are used: for 0 they would give port 0 and,
// from -1 cast to a byte, bit 255.
bool tornel_point_valid(uint8_t n) {
  return n >= 1 && n <= kTornelPoints;
}
// Points 1-8 are on port 0, 9-16 on port 1 and 17-20 on port 2.
uint8_t tornel_port(uint8_t n) {
  return static_cast<uint8_t>((n - 1) / 8);
}
// Point 9 gives bit 0 and point 20 gives bit 3, the highest one used on the last port.
uint8_t tornel_bit(uint8_t n) {
  return static_cast<uint8_t>((n - 1) % 8);
}

constexpr const char *kInvalidRelay = "INVALID RELAY PORT";

// An invalid number is refused before anything is sent. `value` is passed on as it is.
BRDERROR tornel_relay_output(uint32_t handle, uint8_t relay, uint8_t value) {
  if (!tornel_point_valid(relay)) return set_error(14, kInvalidRelay);
  return brdDIOOutputBit(handle, tornel_port(relay), tornel_bit(relay), value);
}

} // namespace

extern "C" {

// The caller's own bytes are sent and no length goes with them, so the array must be as long as
// the board's command expects.
BRDERROR brdDIOSetConfig(uint32_t handle, uint8_t *config) {
  if (!config) return null_argument();
  return send<BRDCMD_DIOSETCONFIG>(handle, config);
}

// Reads port 0 only and stores a single byte, unlike `brdDIOSetConfig`, which hands over a whole
// array. The null check is made by the function called.
BRDERROR brdDIOGetConfig(uint32_t handle, uint8_t *config) {
  return brdDIOGetPortConfig(handle, 0, config);
}

BRDERROR brdDIOSetPortConfig(uint32_t handle, uint8_t port, uint8_t config) {
  BRDDIOPARAMS dio = dio_port(port);
  dio.Config = config;
  return send<BRDCMD_DIOSETPORTCONFIG>(handle, &dio);
}

BRDERROR brdDIOGetPortConfig(uint32_t handle, uint8_t port, uint8_t *config) {
  if (!config) return null_argument();
  BRDDIOPARAMS dio = dio_port(port);
  // The configuration byte is stored whatever the result; it is 0 if the command failed without
  // touching the record.
  BRDERROR err = send<BRDCMD_DIOGETPORTCONFIG>(handle, &dio);
  *config = dio.Config;
  return err;
}

BRDERROR brdDIOInputByte(uint32_t handle, uint8_t port, uint8_t *value) {
  if (!value) return null_argument();
  return input_value<BRDCMD_DIOINPUTBYTE>(handle, dio_port(port), value);
}

// `input_value` does not serve here because the result comes back in `Word`, not in `Value`.
BRDERROR brdDIOInputWord(uint32_t handle, uint8_t port, uint16_t *value) {
  if (!value) return null_argument();
  BRDDIOPARAMS dio = dio_port(port);
  BRDERROR err = send<BRDCMD_DIOINPUTWORD>(handle, &dio);
  *value = dio.Word;
  return err;
}

BRDERROR brdDIOOutputByte(uint32_t handle, uint8_t port, uint8_t value) {
  return output_value<BRDCMD_DIOOUTPUTBYTE>(handle, port, value);
}

BRDERROR brdDIOOutputWord(uint32_t handle, uint8_t port, uint16_t value) {
  BRDDIOPARAMS dio = dio_port(port);
  dio.Word = value;
  return send<BRDCMD_DIOOUTPUTWORD>(handle, &dio);
}

// Neither port nor bit is range checked here; they reach the command as given.
BRDERROR brdDIOInputBit(uint32_t handle, uint8_t port, uint8_t bit, uint8_t *value) {
  if (!value) return null_argument();
  BRDDIOPARAMS dio = dio_port(port);
  dio.Bit = bit;
  return input_value<BRDCMD_DIOINPUTBIT>(handle, dio, value);
}

BRDERROR brdDIOOutputBit(uint32_t handle, uint8_t port, uint8_t bit, uint8_t value) {
  BRDDIOPARAMS dio = dio_port(port);
  dio.Bit = bit;
  dio.Value = value;
  return send<BRDCMD_DIOOUTPUTBIT>(handle, &dio);
}

BRDERROR brdDIOSetBit(uint32_t handle, uint8_t port, uint8_t bit) {
  return brdDIOOutputBit(handle, port, bit, 1);
}

BRDERROR brdDIOClearBit(uint32_t handle, uint8_t port, uint8_t bit) {
  return brdDIOOutputBit(handle, port, bit, 0);
}

// No pointer check here: the command is sent whatever the pointer; a null one only
// receives nothing.
BRDERROR brdKORMANDIOInputByte(uint32_t handle, uint8_t port, uint8_t *value) {
  BRDDIOPARAMS dio = dio_port(port);
  BRDERROR err = send<BRDCMD_KORMANDIOINPUTBYTE>(handle, &dio);
  // Also done after an error, when the byte is 0 unless the command wrote one.
  if (value) *value = dio.Value;
  return err;
}

BRDERROR brdKORMANDIOOutputByte(uint32_t handle, uint8_t port, uint8_t value) {
  return output_value<BRDCMD_KORMANDIOOUTPUTBYTE>(handle, port, value);
}

BRDERROR brdDIOInputInt(uint32_t handle, void *record) {
  return send_record<BRDCMD_DIOINPUTINT>(handle, record);
}

BRDERROR brdDIOOutputInt(uint32_t handle, void *record) {
  return send_record<BRDCMD_DIOOUTPUTINT>(handle, record);
}

BRDERROR brdDIOCtrMode(uint32_t handle, uint32_t value) {
  return send_value<BRDCMD_DIOCTRMODE>(handle, value);
}

// Relays count from 0 in this export for every style. The type lookup comes first, so a slot above
// 15 ends in error 14 with nothing sent.
BRDERROR brdSetRelay(uint32_t handle, uint8_t relay, uint8_t value) {
  uint8_t type = 0;
  if (BRDERROR err = board_type_of(handle, &type)) return err;
  if (relay_style(type) == RelayStyle::Points) {
    // TORNEL numbers start at 1, so relay 0 becomes 1 and relay 19 becomes 20. Relay 255 wraps to
    // 0, which the point check then refuses.
    const uint8_t tornel = static_cast<uint8_t>(relay + 1);
    return value ? brdTORNELSetRelay(handle, tornel) : brdTORNELClearRelay(handle, tornel);
  }
  // Relay 10 becomes port 1, bit 2. The bit is within 0-7 by the remainder.
  if (relays_are_dio_bits(type))
    return brdDIOOutputBit(handle, static_cast<uint8_t>(relay / 8), static_cast<uint8_t>(relay % 8),
                           value);
  return output_value<BRDCMD_SETRELAY>(handle, relay, value);
}

BRDERROR brdGetRelay(uint32_t handle, uint8_t relay, uint8_t *value) {
  uint8_t type = 0;
  if (BRDERROR err = board_type_of(handle, &type)) return err;
  // A bad relay number is reported before a null pointer on this route, because the point check
  // runs ahead of the one in `brdDIOInputBit`.
  if (relay_style(type) == RelayStyle::Points)
    return brdTORNELRelayInput(handle, static_cast<uint8_t>(relay + 1), value);
  if (relays_are_dio_bits(type))
    return brdDIOInputBit(handle, static_cast<uint8_t>(relay / 8), static_cast<uint8_t>(relay % 8),
                          value);
  // Checked only here because the two routes above end in `brdDIOInputBit`, which makes the check
  // itself; `input_value` does not.
  if (!value) return null_argument();
  return input_value<BRDCMD_GETRELAY>(handle, dio_port(relay), value);
}

BRDERROR brdSetRelayMulti(uint32_t handle, uint8_t group, uint8_t value) {
  uint8_t type = 0;
  if (BRDERROR err = board_type_of(handle, &type)) return err;
  // The group number is used as the port number unchanged: on a board of the `Points` style, group
  // 0 is the port of TORNEL relays 1-8.
  if (relay_groups_are_dio_ports(type)) return brdDIOOutputByte(handle, group, value);
  return output_value<BRDCMD_SETRELAYMULTI>(handle, group, value);
}

BRDERROR brdGetRelayMulti(uint32_t handle, uint8_t group, uint8_t *value) {
  uint8_t type = 0;
  if (BRDERROR err = board_type_of(handle, &type)) return err;
  if (relay_groups_are_dio_ports(type)) return brdDIOInputByte(handle, group, value);
  // The digital route has its own null check, so this one guards the relay command alone.
  if (!value) return null_argument();
  return input_value<BRDCMD_GETRELAYMULTI>(handle, dio_port(group), value);
}

// Takes the number counted from 1 and does not look at the board type; that choice is made in
// `brdSetRelay`.
BRDERROR brdTORNELSetRelay(uint32_t handle, uint8_t relay) {
  return tornel_relay_output(handle, relay, 1);
}

BRDERROR brdTORNELClearRelay(uint32_t handle, uint8_t relay) {
  return tornel_relay_output(handle, relay, 0);
}

BRDERROR brdTORNELRelayInput(uint32_t handle, uint8_t relay, uint8_t *value) {
  if (!tornel_point_valid(relay)) return set_error(14, kInvalidRelay);
  // Reads the same port and bit that `tornel_relay_output` writes.
  return brdDIOInputBit(handle, tornel_port(relay), tornel_bit(relay), value);
}

// The opto inputs follow the three relay ports.
BRDERROR brdTORNELOptoInput(uint32_t handle, uint8_t input, uint8_t *value) {
  if (!tornel_point_valid(input)) return set_error(14, "INVALID OPTO PORT");
  // Input 1 is read from port 3, bit 0, and input 20 from port 5, bit 3.
  return brdDIOInputBit(handle, static_cast<uint8_t>(tornel_port(input) + 3), tornel_bit(input),
                        value);
}

// The port goes out as given, without the offset of 3 that `brdTORNELOptoInput` adds, and by a
// command of its own.
BRDERROR brdOptoInputByte(uint32_t handle, uint8_t port, uint8_t *value) {
  if (!value) return null_argument();
  return input_value<BRDCMD_OPTOINPUTBYTE>(handle, dio_port(port), value);
}

BRDERROR brdOptoInputBit(uint32_t handle, uint8_t port, uint8_t bit, uint8_t *value) {
  if (!value) return null_argument();
  BRDDIOPARAMS dio = dio_port(port);
  dio.Bit = bit;
  return input_value<BRDCMD_OPTOINPUTBIT>(handle, dio, value);
}

// As with the other untyped records, the compiler cannot check the layout; only a null pointer is
// stopped here.
BRDERROR brdOptoGetPolarity(uint32_t handle, void *record) {
  return send_record<BRDCMD_OPTOGETPOLARITY>(handle, record);
}

BRDERROR brdOptoGetState(uint32_t handle, void *record) {
  return send_record<BRDCMD_OPTOGETSTATE>(handle, record);
}

BRDERROR brdOptoSetState(uint32_t handle, void *record) {
  return send_record<BRDCMD_OPTOSETSTATE>(handle, record);
}

} // extern "C"
