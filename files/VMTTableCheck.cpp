#include "files/VMTTableCheck.h"

#include "core/TextFormat.h"
#include "tables/VMTContainer.h"
#include "tables/VMTContainerV3.h"

#include <QCoreApplication>

bool CheckVMTPoints(const std::vector<TVMTCheckPoint>& points, bool LehetNullaKetOutElem, int& ErrorCode,
                    int& ErrorHely)
{
    ErrorHely = -1;
    ErrorCode = 0;
    if (points.empty()) {
        ErrorCode = vmtcheck::Empty;
        return false;
    }
    for (const TVMTCheckPoint& p : points)
        if (p.Wrong) {
            ErrorCode = vmtcheck::PointWrong;
            ErrorHely = p.Row;
            return false;
        }
    if (points.size() == 1) {
        if (points[0].Source != 0 && points[0].Output != 0)
            return true;
        ErrorCode = vmtcheck::OnlyZero;
        ErrorHely = points[0].Row;
        return false;
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const TVMTCheckPoint& a = points[i];
        const TVMTCheckPoint& b = points[i + 1];
        // A NaN compares false: it never counts as rising.
        if (!(a.Source < b.Source)) {
            ErrorCode = vmtcheck::SourceNotRising;
            ErrorHely = b.Row;
            return false;
        }
        if (LehetNullaKetOutElem && a.Output == 0) {
            if (i < 2) // the first two points may both read zero
                continue;
            ErrorCode = vmtcheck::OutputNotRising;
            ErrorHely = b.Row;
            return false;
        }
        if (!(a.Output < b.Output)) {
            ErrorCode = vmtcheck::OutputNotRising;
            ErrorHely = b.Row;
            return false;
        }
    }
    return true;
}

bool CheckVMTTable(const TVMTHolder* table, bool LehetNullaKetOutElem, int& ErrorCode, int& ErrorHely)
{
    if (!table) {
        ErrorHely = -1;
        ErrorCode = vmtcheck::NoTable;
        return false;
    }
    std::vector<TVMTCheckPoint> points;
    for (int i = 0; i < table->Count(); ++i)
        if (const TVMTItem* it = table->Items(i); it->ValueOkValid())
            points.push_back({ i + 1, it->InputValue(), it->OutputValue(), false });
    return CheckVMTPoints(points, LehetNullaKetOutElem, ErrorCode, ErrorHely);
}

bool CheckVMTTable(const TVMTableItems_V3* table, bool LehetNullaKetOutElem, int& ErrorCode, int& ErrorHely)
{
    if (!table) {
        ErrorHely = -1;
        ErrorCode = vmtcheck::NoTable;
        return false;
    }
    std::vector<TVMTCheckPoint> points;
    for (int i = 0; i < table->Count(); ++i) {
        const TVMTableItem_V3* it = table->Items(i);
        const bool wrong = it->ItemState() == BTItemS_ItemValueWrong;
        if (wrong || it->ValueOkValid())
            points.push_back({ i + 1, it->InputValue(), it->OutputValue(), wrong });
    }
    return CheckVMTPoints(points, LehetNullaKetOutElem, ErrorCode, ErrorHely);
}

QString VMTCheckErrorText(int ErrorCode, int ErrorHely)
{
    auto tr = [](const char* s) { return QCoreApplication::translate("VMTTableCheck", s); };
    switch (ErrorCode) {
    case vmtcheck::NoTable:
        return tr("There is no linearisation table to check!");
    case vmtcheck::OnlyZero:
        return tr("The table contains values of only 0.0 items! \r\n Please check the values");
    case vmtcheck::SourceNotRising:
    case vmtcheck::OutputNotRising:
        return Format(tr("The table values are not strictly monotone increasing! [%d/%d] \r\nPlease check your values!"),
                      { ErrorHely, ErrorCode });
    case vmtcheck::PointWrong:
        return Format(tr("The values of point %d could not be converted!\r\nThe table is not sent; please check the "
                         "point and the unit settings."),
                      { ErrorHely });
    default:
        return {};
    }
}
