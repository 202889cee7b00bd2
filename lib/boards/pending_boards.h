// pending_boards.h - the user-interrupt rows of board types whose modules are still to
// come, for their tests until the modules use them.
#pragma once

#include "hw/user_int.h"

namespace brd {

extern const UserIntFamily kTessinUserInt; // 37
extern const UserIntFamily kOstralUserInt; // 26

} // namespace brd
