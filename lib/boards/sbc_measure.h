// sbc_measure.h - what the calibrations of the single-board computers measure with:
// averages of polled samples, the ideal code of a voltage in a span, the A/D settings
// a procedure makes, and the reference voltages of the EEPROM.
#pragma once

#include "module.h"

#include <array>
#include <cstdint>

namespace brd::sbc {

/// Takes polled samples of the channel the multiplexer is set to. The first failed
/// sample is kept: from then on nothing more is converted and averages read 0, so a
/// procedure runs out its loops at once and reports error() before it stores anything.
class Meter {
public:
  explicit Meter(BoardInfo *board) : board_(board) {}
  /// The mean of `n` samples, each a signed 16-bit value added to a float sum.
  float average(unsigned n);
  int16_t sample();
  /// 0, or the code of the first failed sample (its text recorded).
  BRDERROR error() const { return error_; }

private:
  BoardInfo *board_;
  BRDERROR error_ = 0;
};

/// The integer part of a target in A/D codes, held to the signed 16-bit codes.
int32_t target_code(double codes);

/// The A/D settings record a procedure gives the member's settings operation.
BRDADSETTINGS ad_settings_record(uint8_t gain, uint8_t polarity, uint8_t load_cal,
                                 uint8_t scan_interval, uint8_t ad_diff);

/// Records `code` with the text of the failure recorded last (a failed step that the
/// procedure reports as its own code) and returns it.
BRDERROR recode_error(BRDERROR code);

// Steps whose result a procedure does not use: the last error stays as it was.
void trim_unchecked(BoardInfo *board, uint8_t number, uint8_t value);
void eeprom_write_unchecked(BoardInfo *board, uint8_t address, uint8_t value);
/// `convert` (the member's D/A convert) of `code` on channel 0.
void convert_unchecked(BoardInfo *board, Operation convert, uint16_t code);

/// How a D/A trim moves the end it is searched at.
enum class TrimSense : uint8_t {
  Lowers, // the end falls as the trim rises: the step is added when M >= T
  Raises, // the end rises: the step is subtracted when M > T
};
/// The D/A search: value 128, step 64, eight rounds of trim DAC `trim`, 10 ms, `code`
/// converted, 10 ms and `samples` averaged; the best value (the earliest on ties) is
/// written again and returned.
uint8_t da_search(BoardInfo *board, Meter &meter, Operation convert, uint8_t trim, uint16_t code,
                  int32_t target, unsigned samples, TrimSense sense);

inline constexpr int kSbcReferences = 4; // entries at EEPROM 32, 35, 38, 41
/// Reads the four reference voltages into `out`: 0, or 20 when the EEPROM stayed busy.
BRDERROR read_references(const BoardInfo *board, double out[kSbcReferences]);
/// Copies them into a record's References, which the packing leaves unaligned.
void store_references(void *record_field, const double refs[kSbcReferences]);

// Commands, each with an array of float64: the first four entries are the board's.
BRDERROR get_references_command(BoardInfo *board, void *record);
/// Every value is checked before any is written: 5 for one that has no entry.
BRDERROR set_references_command(BoardInfo *board, void *record);

inline constexpr std::array<Command, 2> kReferenceCommands{{
    {BRDCMD_GETREFERENCEVOLTAGES, get_references_command},
    {BRDCMD_SETREFERENCEVOLTAGES, set_references_command},
}};

} // namespace brd::sbc
