// cmd_direct.h - the commands' forms for a direct board (Session::direct()).
#pragma once

#include "session.h"

#include <optional>

namespace brdctl {

// high is included in the range. The caller still has to hand the record to the model's
// ad_set_settings.
TAVORADSETTINGS direct_ad_settings(const AdOptions &o, uint8_t low, uint8_t high);
void direct_probe(const DirectBoard &b, const BoardOptions &o);
void direct_ad(const DirectBoard &b, const AdOptions &o, uint8_t low, uint8_t high, unsigned count);
// volts tells that a voltage was asked for, not its value; it is refused, as is a missing code.
void direct_da(const DirectBoard &b, unsigned channel, std::optional<uint32_t> code, bool volts);
void direct_dio(const DirectBoard &b, unsigned port, std::optional<unsigned> bit,
                std::optional<unsigned> write, std::optional<unsigned> config);
// single picks the counter for rate; counter applies to a load with control or data.
void direct_counter(const DirectBoard &b, std::optional<float> rate, std::optional<unsigned> single,
                    std::optional<unsigned> control, std::optional<unsigned> data,
                    unsigned counter);

void direct_eeprom(const DirectBoard &b, uint32_t address, std::optional<unsigned> write);

} // namespace brdctl
