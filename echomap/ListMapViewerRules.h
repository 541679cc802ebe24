#pragma once
// What the offline echo-map viewer draws, decided without a chart: the
// drawing chosen by the device type recorded in the file, the series points
// and labels in AD increments or in microvolts, the stepped threshold line
// derived from the device's threshold code, the echo peaks found in the echo
// map (written into the loaded echo list), the device identity of a file
// header and the CSV file name.
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

class TEchoInfoStorageHolder;
class TEchoMapItems;
class THARTValueConverter;
namespace pugi {
class xml_node;
}

enum TListMapViewerDrawKind { lvdk_None, lvdk_ADIncrements, lvdk_MicroVolts };

// P350 family and KR610: AD increments; -1: nothing; every other code: microvolts.
TListMapViewerDrawKind ListMapViewerDrawKindOf(int devTypeID);

// The identity in a file header's "ExtendedHeaderData". A value that is not an
// integer reads as -1 and refuses the file (Ok false); a missing one stays empty.
struct TViewerHeaderDeviceInfo {
    std::optional<int> DevTypeID;
    std::optional<int> DevID;
    bool Ok = true;
};
TViewerHeaderDeviceInfo ReadViewerHeaderDeviceInfo(pugi::xml_node extendedHeaderData);

// Distance unit code 49 (millimetres) draws whole numbers, every other unit three decimals.
inline constexpr uint8_t kViewerMillimetreUnitCode = 49;
int ViewerDistanceDecimals(uint8_t distUnitCode);
double ViewerAxisIncrement(uint8_t distUnitCode);
double ViewerRoundDistance(double value, uint8_t distUnitCode);
// "%0.0f %s\r%0.2f %s" (or "%0.3f ..."), with "\rSelected peak" for the
// selected echo and "\r(<measured> <unit>)" when a measured distance is given.
// Numbers in labels take the decimal separator of the chart's axes.
QString ViewerEchoPointLabel(double dist, const QString& distUnit, double ampl, const QString& amplUnit,
                             uint8_t distUnitCode, bool selectedPeak = false, const QString& measuredSuffix = QString(),
                             QChar decimalSeparator = QLatin1Char('.'));
// The label of sample `index` of the AD-increment echo map: "%0.3f, %d".
QString ViewerADSampleLabel(double dist, int index, QChar decimalSeparator = QLatin1Char('.'));
// "\r(%0.0f %s)" or "\r(%0.3f %s)" of the measured distance.
QString ViewerMeasuredDistanceSuffix(double dist, const QString& unit, uint8_t distUnitCode,
                                     QChar decimalSeparator = QLatin1Char('.'));
// The distance markers of the info parameters (P%0.2d = number).
QString ViewerMaxDistanceLabel(bool microVolts, int paramNumber, double value, const QString& unit,
                               QChar decimalSeparator = QLatin1Char('.'));
QString ViewerDeadZoneLabel(int paramNumber, double value, const QString& unit,
                            QChar decimalSeparator = QLatin1Char('.'));
QString ViewerProximityText();

// The threshold code's steps. Levels are raw AD levels.
struct TViewerThresholdSteps {
    int StartLevel = 0;     // c
    int StepHeight = 0;     // h
    int SamplesPerStep = 0; // n
    int FloorLevel = 0;     // f
    bool Proximity = false; // the start level was lowered for proximity measurement
};
// The four digits d0..d3 of the code: a code below 1000 counts with its
// leading zeros ("0234"); false for a negative code or a non-digit.
bool ViewerThresholdCodeDigits(double code, int digits[4]);
bool ViewerThresholdStepsOf(double code, double p67, double p68, bool p82Used, double p82, TViewerThresholdSteps& steps);

// One point of a drawn line: x, the raw level and the drawn value.
struct TViewerLinePoint {
    double X = 0;
    double Level = 0;
    double Y = 0;
};

struct TViewerMicroVoltSettings {
    bool DistGainModeOn = true;
    bool ShowAdoJel = false;
    double NotShowAdoJelOffszetDist = 0.0;
    uint8_t ThresholdLineLogOrLinMode = 1;
    double UVoltDiv = 1.0;
    double DistanceFactor = 1.0;
    double DistanceOffset = 0.0;
    QChar DecimalSeparator = QLatin1Char('.'); // of the labels
};

// The sensor code (parameter 98) used for the AD offset of a sample, when known.
struct TViewerSensor {
    bool Known = false;
    double Code = 0;
};

// Amplitude in microvolts of sample index with AD value a (reference minimum
// refMin): the sensor's offset is taken off in gain mode.
double ViewerSampleMicroVolt(int index, uint16_t a, uint16_t refMin, const TViewerSensor& sensor,
                             const TViewerMicroVoltSettings& s);

// The stepped threshold line over the map's samples (distances), starting at
// the first sample not before startDistance; series2Count is the number of
// drawn echo-map points (it ends the steps' look-ahead).
QVector<TViewerLinePoint> ViewerSteppedThresholdLine(const QVector<double>& distances, const TViewerThresholdSteps& steps,
                                                     double startDistance, int series2Count, const TViewerSensor& sensor,
                                                     const TViewerMicroVoltSettings& s);

// The index of the sample with the greatest AD value (the first of equal
// maxima) within five samples either side of centre; -1 when all are 0.
int ViewerPeakSampleIndex(const TEchoMapItems& map, int centre);

// Everything the viewer's chart shows, by series.
struct TViewerLabelledPoint {
    double X = 0;
    double Y = 0;
    QString Label;
    bool Selected = false;
};
struct TViewerMarker {
    double X = 0;
    QString Label;
};
struct TListMapViewerPlot {
    TListMapViewerDrawKind Kind = lvdk_None;
    QVector<double> EchoMapX, EchoMapY;         // series 2
    QVector<TViewerLabelledPoint> Threshold;    // series 3
    QVector<TViewerLabelledPoint> EchoList;     // series 5
    QVector<double> ADEchoMapX, ADEchoMapY;     // series 6
    QVector<QString> ADEchoMapLabels;           // series 6 in microvolts: "distance, index"
    QVector<TViewerLabelledPoint> ADThreshold;  // series 7
    QVector<TViewerLabelledPoint> ADEchoList;   // series 8
    QString DistanceUnit;                       // bottom axis title unit
    QString AmplitudeUnit;                      // "ADInc." or "uV"
    int Decimals = 3;
    double AxisIncrement = 0.001;
    bool HasAxisRange = false;
    double AxisMin = 0, AxisMax = 0;
    QVector<TViewerMarker> Markers;             // 2nd bottom axis
    bool ProximityActive = false;               // corner info
};

// Builds the plot of echo map 0; in microvolts the echo peaks found are
// written into the holder's echo list (ExtraValue, ExtraValue2, AmplADValue).
// converter: the one-sample distance into the echo list's unit (null: as it stands).
// withADSeries: fill series 6 to 8.
TListMapViewerPlot BuildListMapViewerPlot(TEchoInfoStorageHolder& holder, TListMapViewerDrawKind kind,
                                          const TViewerMicroVoltSettings& s, bool withADSeries,
                                          THARTValueConverter* converter);
// The info parameters' part of the plot: the distance markers and, in
// microvolts, the threshold line of the threshold code (series 3 and 7) and
// the corner info; the drawn echo map of the plot ends the line's steps.
void BuildListMapViewerMarkers(const TEchoInfoStorageHolder& holder, const TViewerMicroVoltSettings& s,
                               bool withADSeries, TListMapViewerPlot& plot);

// The CSV name: the extension replaced by (or extended with) ".csv".
QString ViewerCsvFileName(const QString& chosen);
