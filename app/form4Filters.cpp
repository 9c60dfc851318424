// Filter commands of the main window: blur, bilateral smoothing, invert.
// Each runs one Kestrov filter over the bitmap as loaded and makes the
// result the working map, shown in the preview and the working picture;
// filters never stack. Errors from making the records leave the working map
// as it was. A 16-bit or float map is filtered at its own precision
// instead, and the pictures show the result's 8-bit view.
#include "app/form4.h"

#include "filters/filterRun.h"
#include "filters/heightFieldFilter.h"

#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The filter's output record as a picture, which becomes the working map.
void showResult(TForm4 &w, const TFImage *result)
{
    if (!result)
        return;
    QImage picture(result->width, result->height, QImage::Format_RGB32);
    if (picture.isNull() && result->width > 0 && result->height > 0)
        throw std::bad_alloc();
    const std::size_t rowBytes = std::size_t(result->width) * sizeof(TFColor32);
    for (int y = 0; y < result->height; ++y)
        std::memcpy(picture.scanLine(y),
                    result->pixels + std::size_t(y) * std::size_t(result->width), rowBytes);
    w.setWorkingPicture(std::move(picture));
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
    FilterRun filter(kestrov(), "filterBlur", m_map.loadedPicture(), filterHandle, inRecord,
                     outRecord);
    if (const int mode = checkedBlurMode(*this); mode >= 0)
        filter.setInteger("mode", mode);
    if (RadioButton3->isChecked() && position == 0) {
        // A Gaussian of radius 0 is the as-loaded map itself.
        m_map.restart();
        showWorkingMap();
        return;
    }
    filter.setInteger("radius", position);
    filter.run();
    showResult(*this, filter.output());
}

// The value labels carry the bilateral parameters: read back from their text.
void TForm4::smoothBilateral()
{
    if (highPrecisionLoaded()) {
        HeightFilterRequest request;
        request.filter = HeightFilter::Bilateral;
        request.domainSigma = float(parseGeneral(Label5->text()));
        request.rangeSigma = float(parseGeneral(Label7->text()));
        filterField(*this, request);
        return;
    }
    FilterRun filter(kestrov(), "filtersmoothbilateral", m_map.loadedPicture(), filterHandle,
                     inRecord, outRecord);
    filter.setFloat("domainSigma", float(parseGeneral(Label5->text())));
    filter.setFloat("rangeSigma", float(parseGeneral(Label7->text())));
    filter.run();
    showResult(*this, filter.output());
}

void TForm4::TrackBar2Change()
{
    Label5->setText(formatGeneral(TrackBar2->value() / 10.0));
    smoothBilateral();
}

void TForm4::TrackBar3Change()
{
    Label7->setText(formatGeneral(TrackBar3->value() / 100.0));
    smoothBilateral();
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
    FilterRun filter(kestrov(), "invert", m_map.loadedPicture(), filterHandle, inRecord, outRecord);
    filter.run();
    showResult(*this, filter.output());
}
