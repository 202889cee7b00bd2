// board_routers.cpp - board type code to the router of its module.
#include "board_routers.h"

#include "modules.h"

namespace brd {
namespace {

// Each row pairs a type code with the router instantiated for its module's parameter; BRD_NEDRA,
// BRD_LUVEN and BRD_TORNEL share kRelayBoard, so one router can serve several codes. constinit
// makes the build fail if a row needs run-time initialisation, so other static initialisers can
// read the table whatever order they run in. Nothing here rejects a type code listed twice.
constinit const BoardRoute kRoutes[] = {
    {BRD_VORIN, module_router<kVorin>},       {BRD_NEDRA, module_router<kRelayBoard>},
    {BRD_KORVA, module_router<kKorva>},       {BRD_ROTHA, module_router<kRotha>},
    {BRD_MERLO, module_router<kMerlo>},       {BRD_HASKO, module_router<kHasko>},
    {BRD_LUVEN, module_router<kRelayBoard>},  {BRD_FENDA, module_router<kFenda>},
    {BRD_VORINTA, module_router<kVorinta>},   {BRD_KORMAN, module_router<kKorman>},
    {BRD_WISPDIO, module_router<kWispdio>},   {BRD_VORINSE, module_router<kVorinse>},
    {BRD_KORVAB, module_router<kKorvab>},     {BRD_KORVELB, module_router<kKorvelb>},
    {BRD_TORNEL, module_router<kRelayBoard>}, {BRD_WISPA, module_router<kWispa>},
    {BRD_ZELD, module_router<kZeld>},         {BRD_JANTOR, module_router<kJantor>},
    {BRD_HALBEN, module_router<kHalben>},     {BRD_KORSIL, module_router<kKorsil>},
    {BRD_FENDADIO, module_router<kFendadio>}, {BRD_SELWIN, module_router<kSelwin>},
    {BRD_KORMANE, module_router<kKormane>},   {BRD_VANTIS, module_router<kVantis>},
    {BRD_NAVILAB, module_router<kNavilab>},   {BRD_NAVILA, module_router<kNavila>},
    {BRD_NAVIRO, module_router<kNaviro>},     {BRD_RUFEL, module_router<kRufel>},
    {BRD_KORMANI, module_router<kKormani>},   {BRD_QUILLA, module_router<kQuilla>},
    {BRD_ARGOLA, module_router<kArgola>},     {BRD_NEDRAHEX, module_router<kNedrahex>},
    {BRD_TEST, module_router<kTest>},
};

} // namespace

// The span refers to kRoutes itself, which has static storage, so callers may keep it for the life
// of the program.
std::span<const BoardRoute> board_routes() {
  // The length comes from the array type, so a new row needs no count changed.
  return kRoutes;
}

} // namespace brd
