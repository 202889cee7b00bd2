/* portdemo.c - opens the simulated machine and reads and writes a port. */
#include "brdlib.h"

#include <stdio.h>

int main(void) {
  uint8_t value = 0;
  uint32_t now = 0;
  /* The machine the environment names is made by the open: before it no port is reached. */
  if (brdInit(BRDLIB_HEADER_VERSION)) {
    BRDLASTERROR last;
    brdGetLastError(&last);
    printf("brdInit error: %s\n", last.Text);
    return 1;
  }
  brdOutp(0x300, 0x5A);
  brdInp(0x300, &value);
  brdGetTime(&now);
  printf("wrote 0x5a to port 0x300, read back 0x%02x at %u ms\n", value, (unsigned)now);
  brdFree();
  return 0;
}
