// The main window: menu, depth-map images, filter and conversion panels,
// the 3D viewer and the status line, over the working map (workingMap.h).
// The files and filters are handled here (form4*.cpp); the Mesh, Export
// and Adaptive parts are controllers of their own that own their actions,
// and the window's slots of those names hand over to them.
#pragma once

#include "app/adaptiveBound.h"
#include "app/exportChoice.h"
#include "app/mapOpening.h"
#include "app/mapSummary.h"
#include "app/workingMap.h"
#include "filters/kestrovApi.h"
#include "heightfield/heightField.h"
#include "record/tfimage.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <optional>

class AdaptiveController;
class AnchorLayout;
class ExportController;
class MapInfoPanel;
class MeshController;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class TForm1;
class TForm2;
class TForm3;
class TGLSceneViewer;
class TImage;

// What the controllers keep, defined beside them.
struct MeshPart;
struct ExportPart;
struct AdaptivePart;

class TForm4 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm4(const KestrovApi &kestrov = linkedKestrov(), QWidget *parent = nullptr);
    ~TForm4() override;

    // The windows created after this one at program start.
    void setSecondaryWindows(TForm1 *about, TForm2 *howTo, TForm3 *progress);

    // Seam for the open dialog: returns the chosen path, or "" on cancel.
    std::function<QString()> chooseOpenFile;
    // Seam for the Adaptive mesh dialog: the chosen bound, nothing on Cancel.
    std::function<std::optional<AdaptiveBound>()> chooseAdaptiveBound;
    // The bound of the adaptive mesh in the viewer, in height units; none
    // while the viewer shows the grid.
    std::optional<double> currentAdaptiveBound() const;
    // Seam for the Export Mesh dialog: the choice, or none on cancel; unset,
    // the dialog asks (exportController.cpp).
    std::function<std::optional<ExportChoice>()> chooseExport;
    // Seam for the questions Export Mesh... asks before writing (replace a
    // file, write a very large one): true to go on. A message box at first.
    std::function<bool(const QString &title, const QString &question)> askToProceed;
    // Seam for the reader: a path and the decoding to a map and the
    // reader's notes; set to openMap (mapOpening.h).
    std::function<OpenedMap(const std::string &path, ElevationDecode decode)> readMap;
    // Seam for the large-map step: the window and downsampling of a map of
    // width x height samples, none to cancel the open; unset, a dialog asks.
    std::function<std::optional<MapReduction>(int width, int height)> chooseReduction;
    // Maps of more samples than this are offered the step when opened.
    long long largeMapSamples = 8192LL * 8192LL;
    // Export > Export Mesh...
    QAction *ExportMesh1 = nullptr;
    // Opens a depth map as the open dialog's choice: a bitmap as ever, a
    // 16-bit or float map at its own precision with its 8-bit view in the
    // pictures. Loaded before anything changes, so a failure throws and
    // leaves the window as it was. The command line, a drop and Open Recent
    // come here too.
    void openDepthMap(const QString &path);

    // How maps are read: a colour picture's channels as encoded elevation
    // or not. Set, the open map is read again with it (File > Decode
    // elevation does this); a failure keeps the map and the decode.
    void setElevationDecode(ElevationDecode decode);
    ElevationDecode elevationDecode() const { return m_decode; }
    // What the status line and View > Map info tell of the open map.
    const MapSummary &mapSummary() const { return m_summary; }
    MapInfoPanel *mapInfoPanel() const { return m_infoPanel; }

    // Sets the status line and redraws the window at once, so the text is
    // on screen while a long command blocks the event loop.
    void setStatusNow(const QString &text);
    QString statusText() const;
    // A gauge at the right of the status line for long commands; percent
    // below 0 hides it. Redraws at once, only when the value changes.
    void setStatusProgress(int percent);
    // The path of the opened bitmap, "" before the first open.
    const QString &sourcePath() const { return m_sourcePath; }
    bool depthMapLoaded() const { return !m_sourcePath.isEmpty(); }
    // A 16-bit or float map is open: the filters work on its field instead
    // of the bitmap's pixels.
    bool highPrecisionLoaded() const { return m_map.highPrecision(); }
    // As loaded, and after the last filter (the working map), at the
    // file's depth; an 8-bit map's heights are its red channel.
    const HeightField &loadedField() const { return m_map.loaded(); }
    const HeightField &workingField() const { return m_map.working(); }
    const WorkingMap &workingMap() const { return m_map; }
    // Makes map the working map and shows its 8-bit view.
    void setWorkingField(HeightField map);
    // Makes an 8-bit filter's picture the working map and shows it.
    void setWorkingPicture(QImage picture);
    // A copy of the working map, for work that takes it.
    HeightField workingDepthMap() const { return m_map.working(); }

    // Menu
    QAction *OpenBMPfile1, *Exit1, *InvertDepthmap1, *Create3DPointCloud1, *ExportObjItem,
        *ExportStlAsciiItem, *ExportStlBinaryItem, *ExportThreeMfItem, *ExportPlyItem,
        *ExportGlbItem, *HowtoConvert1, *About2;
    QMenu *OpenRecent1; // the last opened files, newest first
    QAction *Lighting1; // View: checkable, off at start
    // View: the camera as at start, or framing the mesh.
    QAction *ResetView1, *FitToMesh1;
    QAction *MapInfo1; // View: the Map info panel
    // File > Decode elevation: None, Terrain-RGB, Terrarium, one checked.
    QAction *DecodeNone1, *DecodeTerrainRgb1, *DecodeTerrarium1;

    // Convert: the adaptive mesh of a chosen bound. View: checkable, enabled
    // while an adaptive mesh exists.
    QAction *AdaptiveMesh1, *ErrorMap1;
    // Views of the depth map: as loaded, working, preview
    TImage *Image2, *Image3, *Image1;
    QLabel *Label11;
    // Blurring
    QGroupBox *GroupBox1;
    QSlider *TrackBar1;
    QLabel *Label3;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    // Bilateral smoothing
    QGroupBox *GroupBox2;
    QSlider *TrackBar2, *TrackBar3;
    QLabel *Label5, *Label7;
    // Viewer and visualisation modes
    TGLSceneViewer *GLSceneViewer1;
    QGroupBox *GroupBox3;
    QRadioButton *RadioButton4, *RadioButton5, *RadioButton6, *RadioButton7;
    // Conversion
    QGroupBox *GroupBox5;
    QLabel *Label8;
    QSlider *TrackBar5;
    QPushButton *Button1;

public slots:
    // form4.cpp; the Mesh, Export and Adaptive ones hand over to their
    // controllers.
    void OpenBMPfile1Click();
    void Exit1Click();
    void HowtoConvert1Click();
    void About2Click();
    void Create3DPointCloud1Click();
    void TrackBar5Change();
    // form4Filters.cpp
    void TrackBar1Change();
    void TrackBar2Change();
    void TrackBar3Change();
    void InvertDepthmap1Click();
    void ExportObjClick();
    void ExportStlAsciiClick();
    void ExportStlBinaryClick();
    void ExportThreeMfClick();
    void ExportPlyClick();
    void ExportGlbClick();
    void ExportMeshClick();
    void Button1Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void RadioButton6Click();
    void RadioButton7Click();
    void GLSceneViewer1MouseMove(Qt::MouseButtons buttons, int X, int Y);
    void AdaptiveMesh1Click();
    void ErrorMap1Toggled(bool on);

public:
    // Filter command slots, empty between commands.
    KestrovFilter filterHandle = nullptr;
    TFImage *inRecord = nullptr;
    TFImage *outRecord = nullptr;
    const KestrovApi &kestrov() const { return m_kestrov; }

    // Last mouse position over the viewer, in viewer pixels.
    int lastX = 0;
    int lastY = 0;

    TForm1 *aboutWindow() const { return m_about; }
    TForm2 *howToWindow() const { return m_howTo; }
    TForm3 *progressWindow() const { return m_progress; }
    MeshPart &meshPart();
    ExportPart &exportPart();
    AdaptivePart &adaptivePart();
    MeshController &meshController() { return *m_mesh; }
    ExportController &exportController() { return *m_export; }
    AdaptiveController &adaptiveController() { return *m_adaptive; }

protected:
    // form4Files.cpp: one local file dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Remembers the window's size and place for the next start.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildDecodeMenu(QMenu *file);
    // openDepthMap; false when the large-map step was cancelled.
    bool openMapFile(const QString &path);
    void checkDecode(ElevationDecode decode);
    void buildLeftColumn(QWidget *central);
    void buildRightColumn(QWidget *central);
    void connectHandlers();
    // form4Files.cpp
    void rebuildRecentMenu();
    void openRecent(const QString &path);
    void FormCreate();
    // form4Filters.cpp: the bilateral filter with the labels' parameters.
    void smoothBilateral();
    // Shows the working map in the preview and the working picture.
    void showWorkingMap();
    // A mesh in the viewer no longer shows the map: the viewer says so
    // until the next conversion.
    void markMeshStale();

    const KestrovApi &m_kestrov;
    QProgressBar *m_statusProgress = nullptr;
    AnchorLayout *m_anchors = nullptr;
    QString m_sourcePath;
    WorkingMap m_map;
    ElevationDecode m_decode = ElevationDecode::None;
    MapSummary m_summary;
    MapInfoPanel *m_infoPanel = nullptr;
    TForm1 *m_about = nullptr;
    TForm2 *m_howTo = nullptr;
    TForm3 *m_progress = nullptr;
    // Children of the window, made before its menu.
    MeshController *m_mesh = nullptr;
    ExportController *m_export = nullptr;
    AdaptiveController *m_adaptive = nullptr;
};

// The general number format of the value labels: at most 15 significant
// digits, no trailing zeros, the locale's decimal separator.
QString formatGeneral(double value);
// Reads such a text back; throws std::runtime_error when it is no number.
double parseGeneral(const QString &text);
