/* c_header_check.c - the public header compiles as strict C11 and links. */
#include "brdlib.h"

#include <stdio.h>
#include <string.h>

int main(void) {
  BRDLASTERROR last;
  const char *text = brdGetErrorString(BRDERR_INVALID_PARAMETER);
  if (strcmp(text, "INVALID PARAMETER") != 0) return 1;
  if (brdGetLastError(&last) != 0) return 1;
  if (BRDGetBoardInfo(16) != NULL) return 1;
  printf("ok\n");
  return 0;
}
