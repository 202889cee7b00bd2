/* portdemo.c - opens the simulated machine and reads and writes a port. */
#include "brdlib.h"

#include <stdio.h>

int main(void) {
  uint8_t value = 0;
  uint32_t now = 0;
  brdOutp(0x300, 0x5A);
  brdInp(0x300, &value);
  brdGetTime(&now);
  printf("wrote 0x5a to port 0x300, read back 0x%02x at %u ms\n", value, (unsigned)now);
  return 0;
}
