#pragma once
#include <vector>

#include <QChartView>
#include <QPointF>
#include <QString>

#include "report/axisscale.h"
#include "report/waveformdata.h"

class ChartLegend;
class QValueAxis;

// A zoomable chart of waveforms: drag a rectangle to zoom in, right-click
// to see it all again; each zoom redraws from the full data.
class WaveformChart : public QChartView {
    Q_OBJECT
public:
    WaveformChart(const char* objectName, const QString& title, QWidget* parent);

    void SetData(WaveformData data, double timeScale, const QString& timeUnit);
    void Clear();
    const WaveformData& Data() const { return data_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Redraw();
    // The whole waveform: the axes as the data set them.
    void ShowWhole();

    WaveformData data_;
    double timeScale_ = 1;
    ChartLegend* legend_ = nullptr;
    QValueAxis* xAxis_ = nullptr;
    QValueAxis* voltAxis_ = nullptr;
    QValueAxis* ampereAxis_ = nullptr;
    bool redrawing_ = false;
    AxisScale fullScale_[3];  // x, volts, amperes as the data set them
};
