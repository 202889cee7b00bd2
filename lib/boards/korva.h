// korva.h - what the KORVA / KORVAB module keeps in the board record.
#pragma once

namespace brd::korva {

/// BoardFlags entry of a KORVA: offset 11 bit 4 was set at initialisation, so a channel
/// change waits for that bit to clear.
inline constexpr unsigned kSettleWaitFlag = 0;

} // namespace brd::korva
