// Filter commands of the main window (placeholder until the filters land).
#include "form4.h"

void TForm4::TrackBar1Change() {}
void TForm4::TrackBar2Change() {}
void TForm4::TrackBar3Change() {}
void TForm4::InvertDepthmap1Click() {}
