/*
 * Builds the main window and carries a map from the opened file to the pictures and tools that use
 * it. openMapFile reads the file, reduces a very large map if the user agrees, and stores it in
 * m_map; setWorkingField and setWorkingPicture later replace the working map, refresh the pictures
 * and mark a shown mesh stale. Conversion, export and adaptive meshes belong to three controllers,
 * to which the handlers near the end only forward. Construction order counts: controllers before
 * the menu, widgets before the signals, signals before FormCreate, whose slider move relies on
 * them.
 */
#include "app/form4.h"

#include "app/adaptiveController.h"
#include "app/anchorLayout.h"
#include "app/exportController.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/mapInfoPanel.h"
#include "app/mapInfoText.h"
#include "app/meshController.h"
#include "app/openDialog.h"
#include "app/recentFiles.h"
#include "app/reduceMapDialog.h"
#include "app/sceneViewer.h"
#include "app/timage.h"
#include "heightfield/depthMapReader.h"
#include "heightfield/heightFieldOps.h"
#include "image/imageIOVideo.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>

#include <filesystem>
#include <stdexcept>

namespace {

QSlider *makeTrackBar(QWidget *parent, int minimum, int maximum, int position, int tickInterval,
                      int step)
{
    auto *bar = new QSlider(Qt::Horizontal, parent);
    // The range goes in before the value because setValue clamps: under Qt's default range of 0 to
    // 99 a start of 128 would become 99.
    bar->setRange(minimum, maximum);
    bar->setValue(position);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(tickInterval);
    bar->setSingleStep(step);
    bar->setPageStep(step);
    return bar;
}

QLabel *makeLabel(QWidget *parent, const QString &text, int x, int y, int w = 60, int h = 18)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

// The platform's key for a standard command, or fallback where it has none.
void setStandardShortcut(QAction *action, QKeySequence::StandardKey key,
                         const QKeySequence &fallback)
{
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty())
        action->setShortcut(fallback);
    else
        action->setShortcuts(keys);
}

// The main window's size and place when it last closed.
const QString kGeometryKey = QStringLiteral("mainWindow/geometry");

// The slider runs backwards against the text: 0 gives 100%, 128 gives 50% and 256 gives 0%. The
// division drops the fraction before the subtraction, so position 3 is 300 / 256 = 1 and shows
// 99%.
QString heightLimitText(int position)
{
    const int limited = position * 100 / 256;
    return QString::number(100 - limited) + QLatin1Char('%');
}

} // namespace

// Up to 15 significant digits without trailing zeros, so 3.0 becomes "3", with the default
// locale's decimal sign and no thousands separators.
QString formatGeneral(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// Reads numbers in the default locale, the one formatGeneral writes in, so a value survives the
// round trip. Empty or malformed text throws, and the message quotes it.
double parseGeneral(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    if (!ok)
        throw std::runtime_error("\"" + text.toStdString() + "\" is not a number");
    return value;
}

TForm4::TForm4(const KestrovApi &kestrov, QWidget *parent) : QMainWindow(parent), m_kestrov(kestrov)
{
    setWindowTitle(QStringLiteral("Vardelo"));
    setObjectName(QStringLiteral("Form4"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // This and the next two callables stand between the window and its dialogs and file reader, so
    // each can be replaced without touching the commands that call it.
    chooseOpenFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open BMP file"),
                                            openDialogFolder(), openDialogFilters());
    };
    askToProceed = [this](const QString &title, const QString &question) {
        return QMessageBox::question(this, title, question) == QMessageBox::Yes;
    };

    readMap = openMap;
    // The controllers come before buildMenu, which asks them to add their own actions.
    m_mesh = new MeshController(*this);
    m_export = new ExportController(*this);
    m_adaptive = new AdaptiveController(*this);
    buildMenu();
    auto *central = new QWidget(this);
    setCentralWidget(central);
    // Needed before buildRightColumn, which registers its widgets here.
    m_anchors = new AnchorLayout(central);
    buildLeftColumn(central);
    buildRightColumn(central);
    statusBar()->setSizeGripEnabled(true);
    m_statusProgress = new QProgressBar(statusBar());
    m_statusProgress->setRange(0, 100);
    m_statusProgress->setMaximumWidth(200);
    m_statusProgress->hide();
    statusBar()->addPermanentWidget(m_statusProgress);
    resize(972, 757);
    // At this size every control stands where it was placed; a larger
    // window gives the room to the viewer. Smaller would hide controls.
    layout()->activate();
    // The reference has to be the default size, the one the fixed positions were laid out for.
    // Restoring the saved geometry first would make the anchors measure from the wrong size.
    m_anchors->setReferenceSize(central->size());
    setMinimumSize(size());
    // On a first run there is no saved value; restoreGeometry then gets an empty array, fails and
    // leaves the default size.
    restoreGeometry(QSettings().value(kGeometryKey).toByteArray());
    setAcceptDrops(true);

    connectHandlers();
    FormCreate();
}

TForm4::~TForm4() = default;

MeshPart &TForm4::meshPart() { return m_mesh->part(); }
ExportPart &TForm4::exportPart() { return m_export->part(); }
AdaptivePart &TForm4::adaptivePart() { return m_adaptive->part(); }

std::optional<double> TForm4::currentAdaptiveBound() const { return m_adaptive->currentBound(); }

// A null about or howTo window makes its Help command do nothing.
void TForm4::setSecondaryWindows(TForm1 *about, TForm2 *howTo, TForm3 *progress)
{
    m_about = about;
    m_howTo = howTo;
    m_progress = progress;
}

void TForm4::buildMenu()
{
    auto addItem = [this](QMenu *menu, const char *caption, const char *name) {
        QAction *action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromUtf8(name));
        return action;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    OpenBMPfile1 = addItem(file, "&Open BMP file", "OpenBMPfile1");
    setStandardShortcut(OpenBMPfile1, QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O));
    OpenRecent1 = file->addMenu(QStringLiteral("Open &Recent"));
    OpenRecent1->setObjectName(QStringLiteral("OpenRecent1"));
    rebuildRecentMenu();
    buildDecodeMenu(file);
    Exit1 = addItem(file, "E&xit", "Exit1");
    setStandardShortcut(Exit1, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu *filters = menuBar()->addMenu(QStringLiteral("&Image Filters"));
    InvertDepthmap1 = addItem(filters, "&Invert Depthmap", "InvertDepthmap1");
    QMenu *convert = menuBar()->addMenu(QStringLiteral("&Convert"));
    Create3DPointCloud1 = m_mesh->addConvertAction(convert);
    AdaptiveMesh1 = m_adaptive->addMeshAction(convert);
    QMenu *exportMenu = menuBar()->addMenu(QStringLiteral("&Export"));
    // Has to run before the lookups below, which return the actions it creates; the window keeps
    // plain pointers to them.
    m_export->addActions(exportMenu);
    ExportObjItem = m_export->formatAction(ExportFormat::Obj);
    ExportStlAsciiItem = m_export->formatAction(ExportFormat::StlAscii);
    ExportStlBinaryItem = m_export->formatAction(ExportFormat::StlBinary);
    ExportThreeMfItem = m_export->formatAction(ExportFormat::ThreeMf);
    ExportPlyItem = m_export->formatAction(ExportFormat::Ply);
    ExportGlbItem = m_export->formatAction(ExportFormat::Glb);
    ExportMesh1 = m_export->exportMeshAction();
    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    Lighting1 = m_mesh->addLightingAction(view);
    ErrorMap1 = m_adaptive->addErrorMapAction(view);
    MapInfo1 = addItem(view, "Map info", "MapInfo1");
    m_infoPanel = new MapInfoPanel(this);
    // raise is needed as well as show: a panel that is already open may lie behind another window.
    connect(MapInfo1, &QAction::triggered, this, [this] {
        m_infoPanel->show();
        m_infoPanel->raise();
    });
    view->addSeparator();
    ResetView1 = addItem(view, "&Reset view", "ResetView1");
    FitToMesh1 = addItem(view, "&Fit to mesh", "FitToMesh1");
    FitToMesh1->setShortcut(QKeySequence(Qt::Key_Home));
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    HowtoConvert1 = addItem(help, "&How to Convert", "HowtoConvert1");
    setStandardShortcut(HowtoConvert1, QKeySequence::HelpContents, QKeySequence(Qt::Key_F1));
    About2 = addItem(help, "&About", "About2");
}

void TForm4::buildDecodeMenu(QMenu *file)
{
    QMenu *decode = file->addMenu(QStringLiteral("Decode elevation"));
    decode->setObjectName(QStringLiteral("DecodeElevation1"));
    // An action group is exclusive by default, so checking one entry clears the one before it.
    auto *group = new QActionGroup(this);
    auto addChoice = [&](const char *caption, const char *name, ElevationDecode choice) {
        QAction *action = decode->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromUtf8(name));
        action->setCheckable(true);
        group->addAction(action);
        // triggered, not toggled: a user's choice, never checkDecode's.
        connect(action, &QAction::triggered, this, [this, choice] { setElevationDecode(choice); });
        return action;
    };
    DecodeNone1 = addChoice("None", "DecodeNone1", ElevationDecode::None);
    DecodeTerrainRgb1 = addChoice("Terrain-RGB", "DecodeTerrainRgb1", ElevationDecode::TerrainRgb);
    DecodeTerrarium1 = addChoice("Terrarium", "DecodeTerrarium1", ElevationDecode::Terrarium);
    DecodeNone1->setChecked(true);
}

// Puts the menu's mark where the decode really is. A click has already moved it to the chosen
// entry, so a failed or cancelled change has to move it back.
void TForm4::checkDecode(ElevationDecode decode)
{
    DecodeNone1->setChecked(decode == ElevationDecode::None);
    DecodeTerrainRgb1->setChecked(decode == ElevationDecode::TerrainRgb);
    DecodeTerrarium1->setChecked(decode == ElevationDecode::Terrarium);
}

// Switches the decoding and rereads the open map with it. m_decode is set first because
// openMapFile reads it, so each way of not finishing must put the old value back: an exception
// restores it and goes on to the caller, a cancel restores it quietly. With no map open, or one
// that cannot be reread, only the setting changes and the next open uses it.
void TForm4::setElevationDecode(ElevationDecode decode)
{
    const ElevationDecode before = m_decode;
    if (decode == before) {
        checkDecode(decode);
        return;
    }
    m_decode = decode;
    // A pipe has been read to its end: its map cannot be read again.
    std::error_code error;
    // With an error_code, is_regular_file answers false for a file that is gone instead of
    // throwing, so a deleted source also just skips the reread.
    const bool again =
        depthMapLoaded() &&
        std::filesystem::is_regular_file(QFile::encodeName(m_sourcePath).toStdString(), error);
    // Starts true so that a skipped reread counts as success and keeps the new decode.
    bool opened = true;
    try {
        if (again)
            opened = openMapFile(m_sourcePath);
    } catch (...) {
        m_decode = before;
        checkDecode(before);
        throw;
    }
    // A large map's step cancelled: the map and its decode stay.
    if (!opened)
        m_decode = before;
    checkDecode(m_decode);
}

// Builds the preview and the two filter groups at fixed positions. The value labels stay empty
// until FormCreate fills them from the sliders.
void TForm4::buildLeftColumn(QWidget *central)
{
    auto *preview = new QGroupBox(QStringLiteral(" Depthmap image preview "), central);
    preview->setGeometry(4, 4, 319, 354);
    Image1 = new TImage(TImage::Fit::Proportional, preview);
    Image1->setGeometry(3, 16, 313, 318);
    makeLabel(preview, QStringLiteral("Filename:"), 6, 334, 64);
    Label11 = makeLabel(preview, QStringLiteral("none"), 72, 334, 242);
    Label11->setObjectName(QStringLiteral("Label11"));
    // The as-loaded and working depth maps are never shown.
    Image2 = new TImage(TImage::Fit::AutoSize, central);
    Image2->hide();
    Image3 = new TImage(TImage::Fit::AutoSize, central);
    Image3->hide();

    GroupBox1 = new QGroupBox(QStringLiteral(" Blurring Filter  "), central);
    GroupBox1->setGeometry(4, 362, 319, 67);
    makeLabel(GroupBox1, QStringLiteral("Radius"), 6, 18, 40);
    TrackBar1 = makeTrackBar(GroupBox1, 0, 250, 20, 10, 5);
    TrackBar1->setGeometry(54, 16, 222, 24);
    Label3 = makeLabel(GroupBox1, QString(), 280, 18, 34);
    makeLabel(GroupBox1, QStringLiteral("Type"), 6, 44, 30);
    RadioButton1 = new QRadioButton(QStringLiteral("Fast"), GroupBox1);
    RadioButton1->setGeometry(40, 42, 56, 20);
    RadioButton2 = new QRadioButton(QStringLiteral("Fast anisotropic"), GroupBox1);
    RadioButton2->setGeometry(96, 42, 126, 20);
    RadioButton3 = new QRadioButton(QStringLiteral("Gaussian"), GroupBox1);
    RadioButton3->setGeometry(224, 42, 90, 20);
    RadioButton3->setChecked(true);

    GroupBox2 = new QGroupBox(QStringLiteral(" Smoothing Filter (Bilateral) "), central);
    GroupBox2->setGeometry(4, 433, 319, 73);
    makeLabel(GroupBox2, QStringLiteral("Domain σ"), 6, 18, 62);
    // Sliders hold whole numbers, so the sigmas are scaled: this one stands for tenths, 30 meaning
    // 3, and the range slider below for hundredths, 30 meaning 0.3.
    TrackBar2 = makeTrackBar(GroupBox2, 1, 50, 30, 10, 5);
    TrackBar2->setGeometry(70, 16, 200, 24);
    Label5 = makeLabel(GroupBox2, QString(), 274, 18, 40);
    makeLabel(GroupBox2, QStringLiteral("Range σ"), 6, 46, 62);
    TrackBar3 = makeTrackBar(GroupBox2, 1, 10000, 30, 2000, 1);
    TrackBar3->setGeometry(70, 44, 200, 24);
    Label7 = makeLabel(GroupBox2, QString(), 274, 46, 40);

    // The filters need a map; openMapFile enables the groups once one is loaded.
    for (QGroupBox *group : {GroupBox1, GroupBox2})
        group->setEnabled(false);
}

void TForm4::buildRightColumn(QWidget *central)
{
    GLSceneViewer1 = new TGLSceneViewer(central);
    GLSceneViewer1->setGeometry(327, 8, 639, 572);

    GroupBox3 = new QGroupBox(QStringLiteral(" Visualisation Modes "), central);
    GroupBox3->setGeometry(326, 584, 641, 38);
    RadioButton4 = new QRadioButton(QStringLiteral("Solid (Smooth shading)"), GroupBox3);
    RadioButton4->setGeometry(8, 14, 170, 20);
    RadioButton4->setChecked(true);
    RadioButton5 = new QRadioButton(QStringLiteral("Solid (Flat shading)"), GroupBox3);
    RadioButton5->setGeometry(180, 14, 160, 20);
    RadioButton7 = new QRadioButton(QStringLiteral("Wireframe"), GroupBox3);
    RadioButton7->setGeometry(350, 14, 110, 20);
    RadioButton6 = new QRadioButton(QStringLiteral("Point Cloud"), GroupBox3);
    RadioButton6->setGeometry(470, 14, 120, 20);

    GroupBox5 = new QGroupBox(QStringLiteral(" Depthmap conversion control panel "), central);
    GroupBox5->setGeometry(326, 626, 641, 38);
    makeLabel(GroupBox5, QStringLiteral("Height Limiting Factor"), 8, 14, 150);
    Label8 = makeLabel(GroupBox5, QString(), 160, 14, 40);
    TrackBar5 = makeTrackBar(GroupBox5, 0, 256, 128, 32, 1);
    TrackBar5->setGeometry(204, 10, 280, 24);
    Button1 = new QPushButton(QStringLiteral("Convert Depthmap"), GroupBox5);
    Button1->setGeometry(500, 10, 134, 24);

    // Extra room goes to the viewer in both directions, while the groups below it keep their size
    // and move down. Without both parts a taller window would let the viewer cover them.
    m_anchors->place(GLSceneViewer1, AnchorLayout::Widen | AnchorLayout::Heighten);
    for (QGroupBox *group : {GroupBox3, GroupBox5})
        m_anchors->place(group, AnchorLayout::MoveDown);

    for (QGroupBox *group : {GroupBox3, GroupBox5})
        group->setEnabled(false);
}

// Connected only after the widgets have their starting values, so building them runs no handler.
// From here on a changed slider value does.
void TForm4::connectHandlers()
{
    connect(OpenBMPfile1, &QAction::triggered, this, &TForm4::OpenBMPfile1Click);
    connect(Exit1, &QAction::triggered, this, &TForm4::Exit1Click);
    connect(InvertDepthmap1, &QAction::triggered, this, &TForm4::InvertDepthmap1Click);
    connect(HowtoConvert1, &QAction::triggered, this, &TForm4::HowtoConvert1Click);
    connect(About2, &QAction::triggered, this, &TForm4::About2Click);
    connect(ResetView1, &QAction::triggered, GLSceneViewer1, &TGLSceneViewer::resetView);
    connect(FitToMesh1, &QAction::triggered, GLSceneViewer1, &TGLSceneViewer::fitToMesh);

    connect(TrackBar1, &QSlider::valueChanged, this, &TForm4::TrackBar1Change);
    connect(TrackBar2, &QSlider::valueChanged, this, &TForm4::TrackBar2Change);
    connect(TrackBar3, &QSlider::valueChanged, this, &TForm4::TrackBar3Change);
    connect(TrackBar5, &QSlider::valueChanged, this, &TForm4::TrackBar5Change);

    // A conversion empties the export's vertex texts when it starts; each
    // finished mesh drops the other kind.
    connect(m_mesh, &MeshController::converting, m_export, &ExportController::clearVertexTexts);
    connect(m_mesh, &MeshController::replacing, m_adaptive, &AdaptiveController::forget);
    connect(m_adaptive, &AdaptiveController::replacing, m_mesh, &MeshController::forget);
}

// Brings the labels in line with the sliders and runs the blur handler once. The labels are set by
// hand because valueChanged fires only on a change, and the sliders got their values before they
// were connected. The last move does fire, since the radius slider was built at 20.
void TForm4::FormCreate()
{
    // Qt widgets are double-buffered already; nothing to switch on.
    m_mesh->attach();
    m_adaptive->attach();
    m_kestrov.initialize();
    inRecord = nullptr;
    outRecord = nullptr;

    Label3->setText(QString::number(TrackBar1->value()));
    Label5->setText(formatGeneral(TrackBar2->value() / 10.0));
    // Same divisor as the range slider's own handler, so the label never
    // contradicts the slider it stands for.
    Label7->setText(formatGeneral(TrackBar3->value() / 100.0));
    Label8->setText(heightLimitText(TrackBar5->value()));
    // This move runs the blur command; with no bitmap loaded it only copies
    // the empty as-loaded picture.
    TrackBar1->setValue(0);
}

// Repaints at once, so the text appears even when a long command follows and keeps the event loop
// from running.
void TForm4::setStatusNow(const QString &text)
{
    statusBar()->showMessage(text);
    statusBar()->repaint();
}

// A negative percent hides the bar. An unchanged value skips the repaint, which keeps frequent
// reports cheap.
void TForm4::setStatusProgress(int percent)
{
    if (percent < 0) {
        m_statusProgress->hide();
        return;
    }
    // Visibility is checked too: a bar hidden at 100 keeps that value, and a later report of 100
    // must still show it.
    if (m_statusProgress->isVisible() && m_statusProgress->value() == percent)
        return;
    m_statusProgress->setValue(percent);
    m_statusProgress->show();
    statusBar()->repaint();
}

QString TForm4::statusText() const { return statusBar()->currentMessage(); }

void TForm4::OpenBMPfile1Click()
{
    const QString path = chooseOpenFile ? chooseOpenFile() : QString();
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    openDepthMap(path);
}

namespace {

// The picture shown for an 8-bit map: the file in its colours when Qt reads
// the same heights from it, else the map's greys.
QImage colourPicture(const QString &path, const HeightField &map)
{
    // A pipe has been read to its end already.
    std::error_code error;
    if (!std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error))
        return byteViewPicture(map);
    // The file's own colours are used only if they stand for the same map: equal size first, then
    // equal heights. A picture that fails to load, differs, or belongs to a map that was reduced
    // falls through to the greys.
    try {
        QImage picture = loadBitmap(path);
        if (picture.width() == map.width && picture.height() == map.height &&
            depthMapFromBitmap(picture).heights == map.heights)
            return picture;
    } catch (const std::exception &) {
    }
    return byteViewPicture(map);
}

} // namespace

// Drops the result, so a cancel looks like success to the caller; only an exception reports a
// failure.
void TForm4::openDepthMap(const QString &path) { openMapFile(path); }

// Works in two halves: up to the assignment of m_map only local values change, after it the window
// is updated. Returns false only when the user declines to reduce a very large map; a failed read
// throws. setElevationDecode relies on both to keep the old map and decode together.
bool TForm4::openMapFile(const QString &path)
{
    // Loaded before anything changes, so a failure leaves the window as it was.
    const std::string file = QFile::encodeName(path).toStdString();
    OpenedMap opened = readMap(file, m_decode);
    HeightField field = std::move(opened.field);
    // A map of exactly largeMapSamples opens without a question; only a larger one asks.
    if (field.sampleCount() > static_cast<unsigned long long>(largeMapSamples)) {
        const std::optional<MapReduction> reduction =
            chooseReduction ? chooseReduction(field.width, field.height)
                            : askReduction(this, field.width, field.height, largeMapSamples);
        if (!reduction) {
            // The message names the map that stays open, if there is one.
            setStatusNow(m_sourcePath.isEmpty()
                             ? QStringLiteral("Open cancelled")
                             : QStringLiteral("Open cancelled: %1 kept").arg(m_sourcePath));
            return false;
        }
        // Replaces the full map, so the summary, the pictures and the status below describe the
        // reduced size.
        field = reducedMap(field, *reduction);
    }
    // Has to come before the branches below, since loadField takes the field by move and leaves
    // nothing to summarise.
    MapSummary summary = summarise(field, m_decode);
    WorkingMap map;
    // An 8-bit map keeps a picture of the file beside its heights; a deeper one is handed over as
    // heights alone.
    if (field.isByte())
        map.loadBitmap(colourPicture(path, field), field);
    else
        map.loadField(std::move(field));
    // The commit point: reading, reducing and converting are done, and from here the old map is
    // gone.
    m_map = std::move(map);
    m_summary = std::move(summary);
    const QImage &bitmap = m_map.loadedPicture();
    Image2->setPicture(bitmap);
    Image1->setPicture(bitmap);
    // The working picture starts out as the loaded one.
    Image3->setPicture(bitmap);
    m_sourcePath = path;
    Label11->setText(path);
    Label11->setToolTip(path);
    QString status = QStringLiteral("Image %1 loaded (Dimensions Width:%2 Height: %3)")
                         .arg(path)
                         .arg(bitmap.width())
                         .arg(bitmap.height());
    if (highPrecisionLoaded())
        status += QLatin1Char(' ') + QLatin1String(depthName(m_map.loaded().depth));
    status += statusDetails(m_summary);
    for (const std::string &note : opened.notes)
        status += noteWarning(note);
    setStatusNow(status);
    m_infoPanel->setSummary(m_summary);
    for (QGroupBox *group : {GroupBox1, GroupBox2, GroupBox3, GroupBox5})
        group->setEnabled(true);
    // Recorded only after the map is in place, so a failed or cancelled open does not enter the
    // recent list.
    recentFiles::add(path);
    rememberOpenFolder(path);
    rebuildRecentMenu();
    // A mesh still in the viewer was made from the previous map.
    markMeshStale();
    return true;
}

// Takes the map by value and moves it on, so a caller that moves its result in avoids a copy of
// the samples. setWorkingPicture does the same for a picture; both end in showWorkingMap, without
// which the preview and the stale note would lag behind the map.
void TForm4::setWorkingField(HeightField map)
{
    m_map.setWorking(std::move(map));
    showWorkingMap();
}

void TForm4::setWorkingPicture(QImage picture)
{
    m_map.setWorkingPicture(std::move(picture));
    showWorkingMap();
}

void TForm4::showWorkingMap()
{
    // The filters' input conversion may have made a new as-loaded picture:
    // shown again, the view shares it instead of keeping the old one.
    Image2->setPicture(m_map.loadedPicture());
    Image1->setPicture(m_map.workingPicture());
    Image3->setPicture(m_map.workingPicture());
    // Painted at once, so the new picture does not wait for the event loop.
    Image1->repaint();
    markMeshStale();
}

// Sets the note only when the viewer holds a mesh of either kind; an empty viewer has nothing out
// of date.
void TForm4::markMeshStale()
{
    const Scene &scene = GLSceneViewer1->scene();
    if (scene.mesh.data || scene.indexedMesh.data)
        GLSceneViewer1->setStaleNote(true);
}

void TForm4::closeEvent(QCloseEvent *event)
{
    // Stored on the way out under the key the constructor reads, while the window still has its
    // final size and place.
    QSettings().setValue(kGeometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

// Goes through closeEvent, so leaving by the menu saves the geometry just as closing the window
// does.
void TForm4::Exit1Click() { close(); }

void TForm4::HowtoConvert1Click()
{
    if (m_howTo)
        m_howTo->showCentred();
}

void TForm4::About2Click()
{
    if (m_about)
        m_about->showCentred();
}

void TForm4::Create3DPointCloud1Click() { m_mesh->convert(); }
// The same conversion as the handler above, so the two cannot drift apart.
void TForm4::Button1Click() { m_mesh->convert(); }
void TForm4::RadioButton4Click() { m_mesh->smoothShading(); }
void TForm4::RadioButton5Click() { m_mesh->flatShading(); }
void TForm4::RadioButton6Click() { m_mesh->pointCloud(); }
void TForm4::RadioButton7Click() { m_mesh->wireframe(); }
void TForm4::GLSceneViewer1MouseMove(Qt::MouseButtons buttons, int X, int Y)
{
    m_mesh->mouseMoved(buttons, X, Y);
}

void TForm4::ExportObjClick() { m_export->exportFormat(ExportFormat::Obj); }
void TForm4::ExportStlAsciiClick() { m_export->exportFormat(ExportFormat::StlAscii); }
void TForm4::ExportStlBinaryClick() { m_export->exportFormat(ExportFormat::StlBinary); }
void TForm4::ExportThreeMfClick() { m_export->exportFormat(ExportFormat::ThreeMf); }
void TForm4::ExportPlyClick() { m_export->exportFormat(ExportFormat::Ply); }
void TForm4::ExportGlbClick() { m_export->exportFormat(ExportFormat::Glb); }
void TForm4::ExportMeshClick() { m_export->exportMesh(); }

void TForm4::AdaptiveMesh1Click() { m_adaptive->makeMesh(); }
void TForm4::ErrorMap1Toggled(bool on) { m_adaptive->showErrorMap(on); }

// This handler updates the text alone; it neither changes the working map nor marks the mesh
// stale.
void TForm4::TrackBar5Change() { Label8->setText(heightLimitText(TrackBar5->value())); }
