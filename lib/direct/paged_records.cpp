// paged_records.cpp - the layouts of the TAVOR and PELLAR records as applications pass
// them: packed, 32-bit fields; a pointer is as wide as the build's (4 bytes in the
// 32-bit library, whose offsets tests/layout/layout32.cpp checks).
#include "brdlib.h"

#include <cstddef>

namespace {

constexpr size_t kPtr = sizeof(void *);

static_assert(sizeof(TAVORINFO) == 44);
static_assert(offsetof(TAVORINFO, BoardId) == 12);
static_assert(offsetof(TAVORINFO, IdReg10) == 32);
static_assert(offsetof(TAVORINFO, DAPresent) == 40);
static_assert(sizeof(PELLARINFO) == 52);
static_assert(offsetof(PELLARINFO, Zero5) == 20);
static_assert(offsetof(PELLARINFO, Zero9) == 36);
static_assert(offsetof(PELLARINFO, DAPresent) == 48);
static_assert(sizeof(TAVORCOUNTER) == 44);
static_assert(offsetof(TAVORCOUNTER, Rate) == 36);
static_assert(offsetof(TAVORCOUNTER, PulseWidth) == 40);
static_assert(sizeof(TAVORpwm) == 36);
static_assert(offsetof(TAVORpwm, DutyCycle) == 8);
static_assert(offsetof(TAVORpwm, Divisor) == 32);
static_assert(offsetof(TAVORUSERINT, UserFunc) == 4);
static_assert(offsetof(TAVORUSERINT, Mode) == 4 + kPtr);
static_assert(sizeof(TAVORUSERINT) == 20 + kPtr);
static_assert(offsetof(PELLARUSERINT, Mode) == kPtr);
static_assert(sizeof(PELLARUSERINT) == 12 + kPtr);

} // namespace
