// Conversion, visualisation modes and camera navigation of the main window
// (placeholder until the scene lands).
#include "form4.h"

struct MeshPart {};
void MeshPartDeleter::operator()(MeshPart *part) const { delete part; }
void TForm4::createMeshPart() { m_mesh.reset(new MeshPart); }

void TForm4::Button1Click() {}
void TForm4::RadioButton4Click() {}
void TForm4::RadioButton5Click() {}
void TForm4::RadioButton6Click() {}
void TForm4::RadioButton7Click() {}
void TForm4::GLSceneViewer1MouseMove(Qt::MouseButtons, int X, int Y)
{
    lastX = X;
    lastY = Y;
}
