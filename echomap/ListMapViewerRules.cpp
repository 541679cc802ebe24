#include "echomap/ListMapViewerRules.h"

#include "core/TextFormat.h"
#include "core/ValueConvert.h"
#include "devices/DeviceModels.h"
#include "echomap/EchoListMapRules.h"
#include "tables/EchoConvertFunctions.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace {

QString TrListMapViewerRules(const char* s)
{
    return QCoreApplication::translate("TListMapViewerForm", s);
}

// Delphi's Trunc of a level or code (toward zero), kept within int.
int TruncInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

std::optional<int> ReadIntChild(pugi::xml_node parent, const char* name, bool& present)
{
    const pugi::xml_node n = parent.child(name);
    present = bool(n);
    int value = 0;
    if (!present || !TryTextToInt(QString::fromUtf8(n.text().get()).trimmed(), value))
        return std::nullopt;
    return value;
}

// An info parameter that is there and used.
const TEchoMapInfoParamItem* Used(const TEchoMapInfoParamItem* p)
{
    return p && p->UsedOn() ? p : nullptr;
}

TViewerSensor SensorOf(const TEchoInfoStorageHolder& holder)
{
    TViewerSensor sensor;
    if (const TEchoMapInfoParamItem* p98 = holder.EchoInfoParameters()->FindItemByParamNumberID(98)) {
        sensor.Known = true;
        sensor.Code = p98->Value();
    }
    return sensor;
}

uint16_t SensorOffset(int index, const TViewerSensor& sensor)
{
    if (!sensor.Known || index < 0 || index > 0xFFFF)
        return 0;
    return GetSensorADOffset(uint16_t(index), false, float(TruncInt(sensor.Code)));
}

double MicroVolt(double adValue, const TViewerMicroVoltSettings& s)
{
    const double div = s.UVoltDiv != 0 ? s.UVoltDiv : 1.0;
    return ADValueToMicroVolt(uint16_t(std::clamp(adValue, 0.0, 65535.0)), 0) / div;
}

double MaxOf(const QVector<double>& v)
{
    return v.isEmpty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

double MinOf(const QVector<double>& v)
{
    return v.isEmpty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

TFormatSettings ViewerLabelFormat(QChar decimalSeparator)
{
    TFormatSettings fs;
    fs.DecimalSeparator = decimalSeparator;
    return fs;
}

QString PointLabelFormat(uint8_t code)
{
    return ViewerDistanceDecimals(code) == 0 ? QStringLiteral("%0.0f %s\r%0.2f %s") : QStringLiteral("%0.3f %s\r%0.2f %s");
}

void AddThresholdMapPoints(const TEchoInfoStorageHolder& holder, bool withAD, QChar sep, TListMapViewerPlot& plot)
{
    const TThresholdMapItems* th = holder.ThresholdMap();
    for (int i = 0; th && i < th->Count(); ++i) {
        const TThresholdMapItem* t = th->GetItem(i);
        if (!t->Visible())
            continue;
        const QString label = ViewerEchoPointLabel(t->DistValue(), t->DistUnitStr(), t->AmplValue(), t->AmplUnitStr(),
                                                   t->DistUnitCode(), false, QString(), sep);
        plot.Threshold.append({ t->DistValue(), t->AmplValue(), label, false });
        if (withAD)
            plot.ADThreshold.append({ t->DistValue(), double(t->ADValue()), label, false });
    }
}

// Writes the peak of each echo into the echo list.
void FindEchoPeaks(TEchoInfoStorageHolder& holder, const TEchoMapItems& map, uint16_t refMin,
                   const TViewerSensor& sensor, const TViewerMicroVoltSettings& s, THARTValueConverter* converter)
{
    TEchoListItems* list = holder.EchoList();
    double oneSample = map.OneSampleDistanceValue();
    if (converter)
        oneSample = converter->ConvertValueByUnitCode(oneSample, map.OneSampleDistanceValueUnitCode(), list->DistUnitCode());
    if (!(oneSample > 0) || !std::isfinite(oneSample))
        return;
    list->BeginUpdate();
    for (int k = 0; k < list->Count(); ++k) {
        TEchoListItem* e = list->GetItem(k);
        const int peak = ViewerPeakSampleIndex(map, TruncInt(e->DistValue() / oneSample));
        if (peak < 0)
            continue;
        const TEchoMapItem* p = map.GetItem(peak);
        e->SetExtraValue(ViewerSampleMicroVolt(peak, p->ADValue(), refMin, sensor, s));
        e->SetExtraValue2(p->DistValue());
        e->SetAmplADValue(p->ADValue());
    }
    list->EndUpdate();
}

void AddEchoListPoints(const TEchoInfoStorageHolder& holder, bool microVolts, bool withAD, QChar sep,
                       TListMapViewerPlot& plot)
{
    const TEchoListItems* list = holder.EchoList();
    const QString measured = microVolts && holder.MDistValueValid()
        ? ViewerMeasuredDistanceSuffix(holder.MDistValue(), holder.MDistValueUnitStr(), holder.MDistValueUnitCode(), sep)
        : QString();
    for (int k = 0; k < list->Count(); ++k) {
        const TEchoListItem* e = list->GetItem(k);
        const bool selected = e->IsSelectedPeak();
        const double x = ViewerRoundDistance(e->DistValue(), e->DistUnitCode());
        const QString label = ViewerEchoPointLabel(e->DistValue(), e->DistUnitStr(), e->AmplValue(), e->AmplUnitStr(),
                                                   e->DistUnitCode(), selected, selected ? measured : QString(), sep);
        plot.EchoList.append({ x, microVolts ? e->ExtraValue() : double(e->AmplADValue()), label, selected });
        if (withAD)
            plot.ADEchoList.append({ x, double(e->AmplADValue()), label, selected });
    }
}

} // namespace

TListMapViewerDrawKind ListMapViewerDrawKindOf(int devTypeID)
{
    if (devTypeID == -1)
        return lvdk_None;
    if (const TZorDeviceModel* model = ZorDeviceModelByType(devTypeID); model && model->EchoAmplitudeInADIncrements)
        return lvdk_ADIncrements;
    return lvdk_MicroVolts;
}

TViewerHeaderDeviceInfo ReadViewerHeaderDeviceInfo(pugi::xml_node ext)
{
    TViewerHeaderDeviceInfo info;
    const pugi::xml_node ident = ext ? ext.child("DeviceIdentifyInfo") : pugi::xml_node();
    if (!ident)
        return info;
    bool present = false;
    info.DevTypeID = ReadIntChild(ident, "DevTypeID", present);
    if (present && !info.DevTypeID) {
        info.DevTypeID = -1;
        info.Ok = false;
    }
    info.DevID = ReadIntChild(ident, "DevID", present);
    if (present && !info.DevID) {
        info.DevID = -1;
        info.Ok = false;
    }
    return info;
}

int ViewerDistanceDecimals(uint8_t distUnitCode)
{
    return distUnitCode == kViewerMillimetreUnitCode ? 0 : 3;
}

double ViewerAxisIncrement(uint8_t distUnitCode)
{
    return distUnitCode == kViewerMillimetreUnitCode ? 1.0 : 0.001;
}

double ViewerRoundDistance(double value, uint8_t distUnitCode)
{
    const double scale = std::pow(10.0, ViewerDistanceDecimals(distUnitCode));
    // Halves to the even neighbour, as the processor rounds.
    return std::nearbyint(value * scale) / scale;
}

QString ViewerEchoPointLabel(double dist, const QString& distUnit, double ampl, const QString& amplUnit,
                             uint8_t distUnitCode, bool selectedPeak, const QString& measuredSuffix,
                             QChar decimalSeparator)
{
    QString label = Format(PointLabelFormat(distUnitCode), { dist, distUnit, ampl, amplUnit },
                           ViewerLabelFormat(decimalSeparator));
    if (selectedPeak)
        label += QStringLiteral("\r") + TrListMapViewerRules("Selected peak");
    return label + measuredSuffix;
}

QString ViewerMeasuredDistanceSuffix(double dist, const QString& unit, uint8_t distUnitCode, QChar decimalSeparator)
{
    return Format(ViewerDistanceDecimals(distUnitCode) == 0 ? QStringLiteral("\r(%0.0f %s)")
                                                            : QStringLiteral("\r(%0.3f %s)"),
                  { dist, unit }, ViewerLabelFormat(decimalSeparator));
}

QString ViewerMaxDistanceLabel(bool microVolts, int paramNumber, double value, const QString& unit,
                               QChar decimalSeparator)
{
    const QString fmt = microVolts ? TrListMapViewerRules("Max. Distance (P%0.2d=%0.3f%s)") : TrListMapViewerRules("Zero-level Distance (P%0.2d=%0.3f%s)");
    return Format(fmt, { paramNumber, value, unit }, ViewerLabelFormat(decimalSeparator));
}

QString ViewerDeadZoneLabel(int paramNumber, double value, const QString& unit, QChar decimalSeparator)
{
    return Format(TrListMapViewerRules("Dead zone\r(Min. Distance, P%0.2d=%0.3f%s)"), { paramNumber, value, unit },
                  ViewerLabelFormat(decimalSeparator));
}

QString ViewerProximityText()
{
    return TrListMapViewerRules("Proximity measurement is active.");
}

bool ViewerThresholdCodeDigits(double code, int digits[4])
{
    if (!std::isfinite(code) || code < 0)
        return false;
    const qint64 n = qint64(std::trunc(std::min(code, 9.0e15)));
    // The code's leading zeros count: 234 is d0 = 0, d1 = 2, d2 = 3, d3 = 4.
    const QString text = n < 10000 ? QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) : QString::number(n);
    for (int i = 0; i < 4; ++i) {
        if (!text[i].isDigit())
            return false;
        digits[i] = text[i].digitValue();
    }
    return true;
}

bool ViewerThresholdStepsOf(double code, double p67, double p68, bool p82Used, double p82, TViewerThresholdSteps& steps)
{
    int d[4] = {};
    if (!ViewerThresholdCodeDigits(code, d))
        return false;
    // A 16-bit level, as the device keeps it.
    int c = uint16_t(std::max(TruncInt(p68 * 0.875 - 2250), 900) + d[3] * 250);
    steps.Proximity = p82Used && (TruncInt(p82) % 2 != 0);
    if (steps.Proximity)
        c = TruncInt(c * 0.875);
    steps.StartLevel = c;
    steps.StepHeight = (d[2] + 1) * 25;
    steps.SamplesPerStep = (d[0] + 1) * 4;
    steps.FloorLevel = TruncInt(p67 + 100 + d[1] * 50);
    return true;
}

double ViewerSampleMicroVolt(int index, uint16_t a, uint16_t refMin, const TViewerSensor& sensor,
                             const TViewerMicroVoltSettings& s)
{
    double value = a;
    if (s.DistGainModeOn) {
        const uint16_t offset = SensorOffset(index, sensor);
        value = int(refMin) + offset < int(a) ? double(int(a) - offset) : double(refMin);
    }
    return MicroVolt(value, s);
}

QVector<TViewerLinePoint> ViewerSteppedThresholdLine(const QVector<double>& distances, const TViewerThresholdSteps& steps,
                                                     double startDistance, int series2Count, const TViewerSensor& sensor,
                                                     const TViewerMicroVoltSettings& s)
{
    QVector<TViewerLinePoint> line;
    const int count = int(distances.size());
    int start = -1;
    for (int i = 0; i <= count - 2 && start < 0; ++i)
        if (!(distances[i] < startDistance))
            start = i;
    if (start < 0 || steps.SamplesPerStep <= 0)
        return line;
    const int c = steps.StartLevel, h = steps.StepHeight, n = steps.SamplesPerStep, f = steps.FloorLevel;
    bool floorReached = false;
    const auto y = [&](int i, int g) {
        if (s.ThresholdLineLogOrLinMode == 0)
            return double(g);
        double value = g;
        if (s.DistGainModeOn) {
            const int offset = SensorOffset(i, sensor);
            if (!floorReached && g > f + offset)
                value = g - offset;
            else {
                floorReached = true;
                value = f;
            }
        }
        return MicroVolt(value, s);
    };
    int g = c;
    int e = c;
    for (int i = start; i < count; ++i) {
        line.append({ distances[i], double(g), y(i, g) });
        if (g > f && i > start) {
            g = c - ((i - start) / n) * h;
            if (g < f) {
                g = f;
                e = f;
            } else if (i + 1 < series2Count - 1) {
                e = c - ((i - start + 1) / n) * h;
            }
            if (e != g) {
                line.append({ distances[i], double(e), y(i, e) });
                g = e;
            }
        }
    }
    return line;
}

int ViewerPeakSampleIndex(const TEchoMapItems& map, int centre)
{
    const int count = map.Count();
    int first = centre - 5;
    if (first < 0)
        first = 0;
    else if (first > count - 1)
        first = std::max(count - 5, 0);
    const int end = std::min(centre + 5, count);
    int best = -1;
    uint16_t bestValue = 0;
    for (int i = first; i < end; ++i) {
        const uint16_t a = map.GetItem(i)->ADValue();
        if (a > bestValue) {
            bestValue = a;
            best = i;
        }
    }
    return best;
}

void BuildListMapViewerMarkers(const TEchoInfoStorageHolder& holder, const TViewerMicroVoltSettings& s,
                               bool withADSeries, TListMapViewerPlot& plot)
{
    plot.Markers.clear();
    plot.ProximityActive = false;
    if (plot.Kind == lvdk_None)
        return;
    const bool microVolts = plot.Kind == lvdk_MicroVolts;
    const TEchoMapInfoParameters* info = holder.EchoMapParamInfos();
    const uint8_t axisUnit = holder.EchoMap() ? holder.EchoMap()->DistUnitCode() : 0;
    const auto at = [axisUnit](const TEchoMapInfoParamItem* p) {
        return MarkerDistanceOnAxis(p->Value(), p->ValueUnitCode(), axisUnit);
    };
    if (const TEchoMapInfoParamItem* p = Used(info->MaxDistance()))
        plot.Markers.append({ at(p), ViewerMaxDistanceLabel(microVolts, p->ItemNumberID(), p->Value(), p->ValueUnit(),
                                                            s.DecimalSeparator) });
    if (const TEchoMapInfoParamItem* p = Used(info->BlockingValue1()))
        plot.Markers.append({ at(p), ViewerDeadZoneLabel(p->ItemNumberID(), p->Value(), p->ValueUnit(), s.DecimalSeparator) });
    if (!microVolts)
        return;

    plot.Threshold.clear();
    plot.ADThreshold.clear();
    const TEchoMapInfoParamItems* items = holder.EchoInfoParameters();
    const TEchoMapInfoParamItem* code = Used(info->TresholdValue());
    const TEchoMapInfoParamItem* p67 = items->FindItemByParamNumberID(67);
    const TEchoMapInfoParamItem* p68 = items->FindItemByParamNumberID(68);
    const TEchoMapInfoParamItem* p82 = items->FindItemByParamNumberID(82);
    const TEchoMapItems* map = holder.EchoMap();
    TViewerThresholdSteps steps;
    if (!code || !p67 || !p68 || !p82 || !map
        || !ViewerThresholdStepsOf(code->Value(), p67->Value(), p68->Value(), p82->UsedOn(), p82->Value(), steps))
        return;
    plot.ProximityActive = steps.Proximity;
    QVector<double> distances;
    distances.reserve(map->Count());
    for (int i = 0; i < map->Count(); ++i)
        distances.append(map->GetItem(i)->DistValue());
    const TEchoMapInfoParamItem* p75 = info->BlockingValueP75();
    const double startDistance = p75 ? p75->Value() : 0.0;
    const auto line = ViewerSteppedThresholdLine(distances, steps, startDistance, int(plot.EchoMapX.size()),
                                                 SensorOf(holder), s);
    for (const TViewerLinePoint& p : line) {
        plot.Threshold.append({ p.X, p.Y, QString(), false });
        if (withADSeries)
            plot.ADThreshold.append({ p.X, p.Level, QString(), false });
    }
}

TListMapViewerPlot BuildListMapViewerPlot(TEchoInfoStorageHolder& holder, TListMapViewerDrawKind kind,
                                          const TViewerMicroVoltSettings& s, bool withADSeries,
                                          THARTValueConverter* converter)
{
    TListMapViewerPlot plot;
    plot.Kind = kind;
    const TEchoMapItems* map = holder.EchoMap();
    if (kind == lvdk_None || !map)
        return plot;
    const bool microVolts = kind == lvdk_MicroVolts;
    const uint8_t unitCode = map->DistUnitCode();
    plot.DistanceUnit = map->DistUnitStr();
    plot.AmplitudeUnit = microVolts ? QStringLiteral("uV") : QStringLiteral("ADInc.");
    plot.Decimals = ViewerDistanceDecimals(unitCode);
    plot.AxisIncrement = ViewerAxisIncrement(unitCode);

    const TEchoMapInfoParamItem* deadZone = Used(holder.EchoMapParamInfos()->BlockingValue1());
    const TViewerSensor sensor = SensorOf(holder);
    const TEchoMapItem* minItem = map->GetMinItemBy(tEMIF_ByADInc);
    const uint16_t refMin = minItem ? minItem->ADValue() : 0;
    for (int i = 0; i < map->Count(); ++i) {
        const TEchoMapItem* p = map->GetItem(i);
        const double x = ViewerRoundDistance(p->DistValue(), unitCode);
        if (withADSeries) {
            plot.ADEchoMapX.append(x);
            plot.ADEchoMapY.append(p->ADValue());
            if (microVolts)
                plot.ADEchoMapLabels.append(ViewerADSampleLabel(x, i, s.DecimalSeparator));
        }
        if (!microVolts) {
            if (s.ShowAdoJel || i > map->IndexOfSampleAtZeroDistance()) {
                plot.EchoMapX.append(x);
                plot.EchoMapY.append(p->ADValue());
            }
        } else if (s.ShowAdoJel || (deadZone && !(deadZone->Value() + s.NotShowAdoJelOffszetDist > p->DistValue()))) {
            plot.EchoMapX.append(x * s.DistanceFactor + s.DistanceOffset);
            plot.EchoMapY.append(ViewerSampleMicroVolt(i, p->ADValue(), refMin, sensor, s));
        }
    }
    if (!microVolts)
        AddThresholdMapPoints(holder, withADSeries, s.DecimalSeparator, plot);
    else
        FindEchoPeaks(holder, *map, refMin, sensor, s, converter);
    AddEchoListPoints(holder, microVolts, withADSeries, s.DecimalSeparator, plot);

    if (!plot.EchoMapX.isEmpty()) {
        plot.HasAxisRange = true;
        plot.AxisMin = microVolts ? 0.0 : 1.05 * MinOf(plot.EchoMapX);
        plot.AxisMax = 1.2 * MaxOf(plot.EchoMapX);
    }
    BuildListMapViewerMarkers(holder, s, withADSeries, plot);
    return plot;
}

QString ViewerADSampleLabel(double dist, int index, QChar decimalSeparator)
{
    return Format(QStringLiteral("%0.3f, %d"), { dist, index }, ViewerLabelFormat(decimalSeparator));
}

QString ViewerCsvFileName(const QString& chosen)
{
    if (chosen.isEmpty())
        return chosen;
    const QFileInfo fi(chosen);
    const QString suffix = fi.suffix();
    // "name.dat" becomes "name.csv"; "name" becomes "name.csv".
    const QString base = suffix.isEmpty() ? chosen : chosen.left(chosen.size() - suffix.size() - 1);
    return base + QStringLiteral(".csv");
}
