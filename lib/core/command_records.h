// command_records.h - which record each command code carries: one compile-time
// table, read by the exports' typed send and by the boards' typed operations.
#pragma once

#include "api_records.h"
#include "brdlib.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

namespace brd {

/// The command carries no record: a null pointer is sent.
struct NoRecord;
/// The command carries a board-specific record that the export takes from its caller
/// as void* and passes on untouched; only the boards that accept it know its layout.
struct CallerRecord;
// Both are never defined, so no record of either type can be made.

/// One table entry: command `Code` carries a pointer to `Record`. A scalar record
/// (uint32_t, float) is what a by-value argument is sent as.
template <uint16_t Code, typename Record> struct Carries {
  static constexpr uint16_t code = Code;
  using record = Record;
};

template <typename... Entries> struct RecordTable {
  static constexpr std::size_t size = sizeof...(Entries);
  static constexpr std::array<uint16_t, size> codes{Entries::code...};
  using entries = std::tuple<Entries...>;
};

namespace detail {

template <typename E, typename... All>
constexpr bool agrees_with_all =
    ((E::code != All::code || std::is_same_v<typename E::record, typename All::record>) && ...);

template <typename... E> constexpr bool one_record_type_per_code(RecordTable<E...>) {
  return (agrees_with_all<E, E...> && ...);
}

} // namespace detail

/// True when no code is given two different record types.
template <typename Table>
constexpr bool one_record_type_per_code = detail::one_record_type_per_code(Table{});

/// True when no code is listed twice (codes shared by two exports are listed once).
template <typename Table> constexpr bool codes_listed_once = [] {
  auto codes = Table::codes;
  std::sort(codes.begin(), codes.end());
  return std::adjacent_find(codes.begin(), codes.end()) == codes.end();
}();

// clang-format off
using CommandRecords = RecordTable<
    // Lifecycle.
    Carries<BRDCMD_INIT, uint16_t>, // the header version
    Carries<BRDCMD_FREE, NoRecord>,
    Carries<BRDCMD_INITBOARD, BRDINITPARAMS>,
    Carries<BRDCMD_FREEBOARD, NoRecord>,
    Carries<BRDCMD_PCIINITBOARD, BRDINITPARAMS>, // read in its PCI layout

    // A/D.
    Carries<BRDCMD_ADSETSETTINGS, BRDADSETTINGS>,
    Carries<BRDCMD_ADSAMPLE, int16_t>,
    Carries<BRDCMD_ADSCAN, BRDADSCAN>,
    Carries<BRDCMD_ADSAMPLEINT, BRDINTXFER>,
    Carries<BRDCMD_ADSCANINT, BRDINTXFER>,
    Carries<BRDCMD_ADSETCHANNEL, BRDADSCAN>, // only the two channel bytes are read
    Carries<BRDCMD_ADSETSCAN, BRDADSCAN>,
    Carries<BRDCMD_ADSETGAINTABLE, BRDGAINTABLE>,

    // D/A and waveform generator.
    Carries<BRDCMD_DACONVERT, DaConvertRecord>,
    Carries<BRDCMD_DACONVERTSCAN, BRDDASCAN>,
    Carries<BRDCMD_DACONVERTSCANINT, BRDINTXFER>,
    Carries<BRDCMD_DASETSETTINGS, BRDDASETTINGS>,
    Carries<BRDCMD_WGCOMMAND, uint32_t>,
    Carries<BRDCMD_WGCONFIGSET, BRDWGCONFIG>,
    Carries<BRDCMD_WGCONFIGGET, BRDWGCONFIG>,
    Carries<BRDCMD_WGBUFFERSET, WgBufferRecord>,
    Carries<BRDCMD_DAFUNCTION, DaFunctionRecord>,
    Carries<BRDCMD_DAUPDATE, NoRecord>,

    // Digital I/O and relays.
    Carries<BRDCMD_DIOSETCONFIG, uint8_t>, // one configuration byte per port group
    Carries<BRDCMD_DIOINPUTBYTE, BRDDIOPARAMS>,
    Carries<BRDCMD_DIOOUTPUTBYTE, BRDDIOPARAMS>,
    Carries<BRDCMD_DIOINPUTWORD, BRDDIOPARAMS>,
    Carries<BRDCMD_DIOOUTPUTWORD, BRDDIOPARAMS>,
    Carries<BRDCMD_DIOINPUTBIT, BRDDIOPARAMS>,
    Carries<BRDCMD_DIOINPUTINT, CallerRecord>,
    Carries<BRDCMD_DIOOUTPUTINT, CallerRecord>,
    Carries<BRDCMD_DIOOUTPUTBIT, BRDDIOPARAMS>,
    Carries<BRDCMD_KORMANDIOOUTPUTBYTE, BRDDIOPARAMS>,
    Carries<BRDCMD_KORMANDIOINPUTBYTE, BRDDIOPARAMS>,
    Carries<BRDCMD_DIOSETPORTCONFIG, BRDDIOPARAMS>,
    Carries<BRDCMD_DIOGETPORTCONFIG, BRDDIOPARAMS>, // also named BRDCMD_DIOGETCONFIG
    Carries<BRDCMD_SETRELAY, BRDDIOPARAMS>,
    Carries<BRDCMD_GETRELAY, BRDDIOPARAMS>,
    Carries<BRDCMD_SETRELAYMULTI, BRDDIOPARAMS>,
    Carries<BRDCMD_GETRELAYMULTI, BRDDIOPARAMS>,

    // AM9513 counters (two board types).
    Carries<BRDCMD_MERLOSETMMR, CallerRecord>,
    Carries<BRDCMD_MERLOSETCMR, CallerRecord>,
    Carries<BRDCMD_MERLOCOUNTERCONTROL, Am9513ControlRecord>,
    Carries<BRDCMD_MERLOSETLOADREGISTER, Am9513RegisterRecord>,
    Carries<BRDCMD_MERLOSETHOLDREGISTER, Am9513RegisterRecord>,
    Carries<BRDCMD_MERLOREADHOLDREGISTER, Am9513RegisterRecord>,
    Carries<BRDCMD_MERLOSPECIALCOUNTERFUNCTION, CallerRecord>,
    Carries<BRDCMD_MERLOMEASUREFREQUENCY, Am9513FrequencyRecord>,
    Carries<BRDCMD_MERLOMEASUREPERIOD, Am9513PeriodRecord>,
    Carries<BRDCMD_MERLORESET, NoRecord>,
    Carries<BRDCMD_MERLOPULSEWIDTHMODULATION, BRDMERLOPWM>,

    // 82C54 counters.
    Carries<BRDCMD_COUNTERSETRATE, float>,
    Carries<BRDCMD_COUNTERDIRECTSET, BRDCR>,
    Carries<BRDCMD_COUNTERREAD, BRDCR>,
    Carries<BRDCMD_COUNTERSETRATESINGLE, CounterRateRecord>,
    Carries<BRDCMD_COUNTERFUNCTION, BRDCR>,

    // Calibration and the board controller.
    Carries<BRDCMD_ADAUTOCAL, BRDAUTOCAL>,
    Carries<BRDCMD_ADCALVERIFY, BRDADCALPARAMS>,
    Carries<BRDCMD_DAAUTOCAL, BRDAUTOCAL>,
    Carries<BRDCMD_DACALVERIFY, BRDDACALPARAMS>,
    Carries<BRDCMD_SETCALMUX, uint32_t>,
    Carries<BRDCMD_GETREFERENCEVOLTAGES, double>, // seven of them
    Carries<BRDCMD_SETREFERENCEVOLTAGES, double>,
    Carries<BRDCMD_DAGETOFFSETS, OffsetsRecord>,
    Carries<BRDCMD_DASETOFFSETS, OffsetsRecord>,
    Carries<BRDCMD_AACCOMMAND, uint32_t>,
    Carries<BRDCMD_AACGETSTATUS, CallerRecord>,
    Carries<BRDCMD_PICOUTP, BRDADDRDATA>,
    Carries<BRDCMD_PICINP, BRDADDRDATA>,
    Carries<BRDCMD_PICPROGENABLE, uint32_t>,
    Carries<BRDCMD_PICPROGSET, PicProgRecord>,
    // Also BRDCMD_DAMONITORSELECT: the D/A monitor reads its selection there, the FIFO
    // family's PIC stores its program state there.
    Carries<BRDCMD_PICPROGGET, uint32_t>,

    // Interrupt operations, watchdog, PWM, EEPROM and board commands.
    Carries<BRDCMD_USERINT, BRDUSERINT>,
    Carries<BRDCMD_GETSTATUS, BRDOPSTATUS>,
    Carries<BRDCMD_CANCELOPTYPE, uint32_t>, // the type mask
    Carries<BRDCMD_PAUSEOP, NoRecord>,
    Carries<BRDCMD_RESUMEOP, NoRecord>,
    Carries<BRDCMD_GETEEPROM, BRDADDRDATA>,
    Carries<BRDCMD_SETEEPROM, BRDADDRDATA>,
    Carries<BRDCMD_WISPDIOSETSTATE, CallerRecord>,
    Carries<BRDCMD_WISPDIOGETSTATE, CallerRecord>,
    Carries<BRDCMD_SETUSERINTERRUPTFUNCTION, BRDUSERINTFUNC>,
    Carries<BRDCMD_WATCHDOGENABLE, BRDWDPARAMS>,
    Carries<BRDCMD_WATCHDOGDISABLE, NoRecord>,
    Carries<BRDCMD_WATCHDOGTRIGGER, NoRecord>,
    Carries<BRDCMD_WISPDIORESETINT, CallerRecord>,
    Carries<BRDCMD_PWMLOAD, BRDCR>, // only the first six bytes are set
    Carries<BRDCMD_PWMCONFIG, PwmConfigRecord>,
    Carries<BRDCMD_PWMCLEAR, uint32_t>,
    Carries<BRDCMD_PWMFUNCTION, BRDPWM>,
    Carries<BRDCMD_SETTRIMDAC, BRDADDRDATA>,
    Carries<BRDCMD_ENHANCEDFEATURESENABLE, uint32_t>,
    Carries<BRDCMD_INTERRUPTCONTROL, CallerRecord>,
    Carries<BRDCMD_CAPABILITIESREAD, CallerRecord>,
    Carries<BRDCMD_FPCOMMAND, uint32_t>,
    Carries<BRDCMD_BOARDRESET, uint32_t>,
    Carries<BRDCMD_GETBOARDCONFIG, CallerRecord>,
    Carries<BRDCMD_RESTORECALIBRATION, NoRecord>,
    Carries<BRDCMD_COMMAND, CommandRecord>,
    Carries<BRDCMD_INTERRUPTCONFIG, uint32_t>,
    Carries<BRDCMD_DIOCTRMODE, uint32_t>,
    Carries<BRDCMD_SETPAGE, uint32_t>,
    Carries<BRDCMD_PWMCOMMAND, CallerRecord>,

    // Opto inputs.
    Carries<BRDCMD_OPTOINPUTBYTE, BRDDIOPARAMS>,
    Carries<BRDCMD_OPTOINPUTBIT, BRDDIOPARAMS>,
    Carries<BRDCMD_OPTOGETPOLARITY, CallerRecord>,
    Carries<BRDCMD_OPTOGETSTATE, CallerRecord>,
    Carries<BRDCMD_OPTOSETSTATE, CallerRecord>>;
// clang-format on

static_assert(one_record_type_per_code<CommandRecords>, "a command code is given two record types");
static_assert(codes_listed_once<CommandRecords>, "a command code is listed twice");

/// Where `code` stands in the table; the table's size when it has no entry.
constexpr std::size_t record_entry_index(uint16_t code) {
  const auto &codes = CommandRecords::codes;
  return static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
}

constexpr bool has_record_entry(uint16_t code) {
  return record_entry_index(code) < CommandRecords::size;
}

namespace detail {

template <uint16_t Code> struct RecordOf {
  static_assert(has_record_entry(Code), "the command has no entry in CommandRecords");
  using type = typename std::tuple_element_t<record_entry_index(Code) % CommandRecords::size,
                                             CommandRecords::entries>::record;
};

} // namespace detail

/// The record type command `Code` carries: a record, a scalar, NoRecord or CallerRecord.
template <uint16_t Code> using record_of = typename detail::RecordOf<Code>::type;

/// A T* is what command `Code` carries: T is its record type, or void for a command
/// that carries the caller's record.
template <uint16_t Code, typename T>
concept carries_pointer_to =
    std::same_as<T, record_of<Code>> ||
    (std::same_as<T, void> && std::same_as<record_of<Code>, CallerRecord>);

/// T, by value, is command `Code`'s record type.
template <uint16_t Code, typename T>
concept carries_value = std::same_as<T, record_of<Code>>;

template <uint16_t Code>
concept carries_nothing = std::same_as<record_of<Code>, NoRecord>;

} // namespace brd
