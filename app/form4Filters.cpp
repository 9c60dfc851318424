// Filter commands of the main window: blur, bilateral smoothing, invert.
// Each runs one Kestrov filter over the as-loaded depth map (Image2) and
// shows the result in the preview and the working depth map; filters never
// stack. Errors from making the records leave both pictures as they were.
// A 16-bit or float map is filtered at its own precision instead, and the
// pictures show the result's 8-bit view.
#include "form4.h"

#include "filterRun.h"
#include "heightFieldFilter.h"
#include "imageIOVideo.h"
#include "timage.h"

#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>

namespace {

void showResult(const TFImage *result, TImage &preview, TImage &working)
{
    imageToControl(result, preview);
    imageToControl(result, working);
}

// The checked blur type: 0 Fast, 1 Fast anisotropic, 2 Gaussian; -1 for none.
int checkedBlurMode(const TForm4 &w)
{
    const QRadioButton *types[] = {w.RadioButton1, w.RadioButton2, w.RadioButton3};
    for (int mode = 0; mode < 3; ++mode)
        if (types[mode]->isChecked())
            return mode;
    return -1;
}

// The filter over the as-loaded field into the working one.
void filterField(TForm4 &w, const HeightFilterRequest &request)
{
    w.setWorkingField(filterHeightField(w.loadedField(), request));
}

} // namespace

void TForm4::TrackBar1Change()
{
    const int position = TrackBar1->value();
    Label3->setText(QString::number(position));
    if (highPrecisionLoaded()) {
        HeightFilterRequest request;
        request.filter = HeightFilter::Blur;
        request.radius = position;
        request.mode = std::max(0, checkedBlurMode(*this));
        if (RadioButton3->isChecked() && position == 0)
            setWorkingField(loadedField());
        else
            filterField(*this, request);
        return;
    }
    FilterRun filter(kestrov(), "filterBlur", Image2->picture(), filterHandle, inRecord, outRecord);
    if (const int mode = checkedBlurMode(*this); mode >= 0)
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
    if (w.highPrecisionLoaded()) {
        HeightFilterRequest request;
        request.filter = HeightFilter::Bilateral;
        request.domainSigma = float(parseGeneral(w.Label5->text()));
        request.rangeSigma = float(parseGeneral(w.Label7->text()));
        filterField(w, request);
        return;
    }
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
    if (highPrecisionLoaded()) {
        HeightFilterRequest request;
        request.filter = HeightFilter::Invert;
        filterField(*this, request);
        return;
    }
    FilterRun filter(kestrov(), "invert", Image2->picture(), filterHandle, inRecord, outRecord);
    filter.run();
    showResult(filter.output(), *Image1, *Image3);
}
