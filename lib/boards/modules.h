// modules.h - every generic-API board module of this library, one per board type.
#pragma once

#include "module.h"

namespace brd {

// Gives the board modules external linkage, so that descriptors and initialisation code can refer
// to one by address. A const at namespace scope is otherwise local to its source file, so the file
// that defines a module must see this declaration first, or its users fail to link. Boards of one
// type share the one const object, so nothing that differs per board can be kept in it.
extern const BoardModule kVorin;      // 1
// Three types share this module: a change to its limits or its release reaches all of them.
extern const BoardModule kRelayBoard; // 3 NEDRA, 9 LUVEN, 17 TORNEL
extern const BoardModule kKorva;      // 4; becomes 15 when it detects a KORVAB
extern const BoardModule kRotha;      // 6
extern const BoardModule kMerlo;      // 7
extern const BoardModule kHasko;      // 8
extern const BoardModule kFenda;      // 10
extern const BoardModule kVorinta;    // 11
extern const BoardModule kKorman;     // 12
extern const BoardModule kWispdio;    // 13
extern const BoardModule kVorinse;    // 14
extern const BoardModule kKorvab;     // 15
extern const BoardModule kKorvelb;    // 16
extern const BoardModule kWispa;      // 18
extern const BoardModule kZeld;       // 19
extern const BoardModule kJantor;     // 20
extern const BoardModule kHalben;     // 21
extern const BoardModule kKorsil;     // 22
extern const BoardModule kFendadio;   // 23
extern const BoardModule kSelwin;     // 24
extern const BoardModule kKormane;    // 27
extern const BoardModule kVantis;     // 28
extern const BoardModule kNavilab;    // 29
extern const BoardModule kNavila;     // 30
extern const BoardModule kNaviro;     // 31
extern const BoardModule kRufel;      // 32
extern const BoardModule kKormani;    // 34
extern const BoardModule kQuilla;     // 35
extern const BoardModule kArgola;     // 36
extern const BoardModule kNedrahex;   // 39
extern const BoardModule kTest;       // 126

} // namespace brd
