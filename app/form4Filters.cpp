// Filter commands of the main window: blur, bilateral smoothing, invert.
// Each runs one Kestrov filter over the as-loaded depth map (Image2) and
// shows the result in the preview and the working depth map; filters never
// stack. Errors from making the records leave both pictures as they were.
#include "form4.h"

#include "filterRun.h"
#include "imageIOVideo.h"
#include "timage.h"

#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace {

void showResult(const TFImage *result, TImage &preview, TImage &working)
{
    imageToControl(result, preview);
    imageToControl(result, working);
}

} // namespace

void TForm4::TrackBar1Change()
{
    const int position = TrackBar1->value();
    Label3->setText(QString::number(position));
    FilterRun filter(kestrov(), "filterBlur", Image2->picture(), filterHandle, inRecord, outRecord);
    const QRadioButton *types[] = {RadioButton1, RadioButton2, RadioButton3};
    for (int mode = 0; mode < 3; ++mode)
        if (types[mode]->isChecked())
            filter.setInteger("mode", mode);
    if (RadioButton3->isChecked() && position == 0) {
        // A Gaussian of radius 0 is the as-loaded map itself.
        Image1->setPicture(Image2->picture());
        Image3->setPicture(Image2->picture());
        Image1->repaint();
        return;
    }
    filter.setInteger("radius", position);
    filter.run();
    showResult(filter.output(), *Image1, *Image3);
}

namespace {

// The value labels carry the bilateral parameters: read back from their text.
void smoothBilateral(TForm4 &w)
{
    FilterRun filter(w.kestrov(), "filtersmoothbilateral", w.Image2->picture(), w.filterHandle,
                     w.inRecord, w.outRecord);
    filter.setFloat("domainSigma", float(parseGeneral(w.Label5->text())));
    filter.setFloat("rangeSigma", float(parseGeneral(w.Label7->text())));
    filter.run();
    showResult(filter.output(), *w.Image1, *w.Image3);
}

} // namespace

void TForm4::TrackBar2Change()
{
    Label5->setText(formatGeneral(TrackBar2->value() / 10.0));
    smoothBilateral(*this);
}

void TForm4::TrackBar3Change()
{
    Label7->setText(formatGeneral(TrackBar3->value() / 100.0));
    smoothBilateral(*this);
}

void TForm4::InvertDepthmap1Click()
{
    if (Label11->text() == QLatin1String("none"))
        return;
    FilterRun filter(kestrov(), "invert", Image2->picture(), filterHandle, inRecord, outRecord);
    filter.run();
    showResult(filter.output(), *Image1, *Image3);
}
