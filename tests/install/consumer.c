/* consumer.c - a program built against an installed brdlib: one sample of a KORMAN. */
#include <brdlib.h>

#include <stdio.h>

int main(void) {
  BRDINITPARAMS params = {0};
  BRDHANDLE handle = 0;
  int16_t sample = 0;
  BRDADSETTINGS settings = {0};
  BRDLASTERROR last;
  params.BaseAddress = 0x300;
  params.IntLevel = 5;
  settings.Range = 1; /* +-10 V */
  if (brdInit(BRDLIB_HEADER_VERSION) || brdInitBoard(BRD_KORMAN, &params, &handle) ||
      brdADSetSettings(handle, &settings) || brdADSample(handle, &sample)) {
    brdGetLastError(&last);
    printf("error %u: %s\n", last.Code, last.Text);
    brdFree();
    return 1;
  }
  printf("sample 0x%04x\n", (unsigned)(uint16_t)sample);
  brdFree();
  return 0;
}
