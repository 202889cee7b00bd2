// registration.h - registering a board in white-box tests with the resources its
// type's descriptor gives, as the board's initialisation does.
#pragma once

#include "boards/board_list.h"
#include "hw/driver.h"

namespace brdtest {

inline BRDERROR isa_register(BoardInfo *board) {
  return brd::IsaRegister(board, brd::descriptor_of(board).io);
}

inline BRDERROR pci_register(BoardInfo *board) {
  return brd::PciRegister(board, brd::descriptor_of(board->Pci.BoardType).io);
}

} // namespace brdtest
