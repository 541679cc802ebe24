#pragma once
// What the parameter value dialog shows of one item of the flat parameter
// table, and how an edited value goes back into it: numbers only within the
// item's enabled limits, texts as they are; a stored change clears the
// item's status index.
#include "core/parametercontener.h"

#include <QString>

enum TEditParameterPage { epp_SingleValue, epp_IntegerValue, epp_StringValue };

struct TEditParameterView {
    TEditParameterPage Page = epp_SingleValue;
    QString NumberCaption; // "P05 ="
    QString Unit;
    QString Hint;          // the parameter's name
    int Decimals = 0;
    double Value = 0;
    double Minimum = 0;
    double Maximum = 0;
    bool MinimumCheck = false;
    bool MaximumCheck = false;
    QString Text;
    int MaxTextLength = 0; // 0: no limit
};

TEditParameterView EditParameterViewOf(const TParameterItem& item);

enum TEditParameterResult { epr_Stored, epr_Unchanged, epr_NotAccepted };

// Numeric pages: refused outside the enabled limits; stored when different.
TEditParameterResult ApplyEditedNumber(TParameterItem& item, double value);
// Text page: stored when different.
TEditParameterResult ApplyEditedText(TParameterItem& item, const QString& text);

QString EditParameterNotAcceptedText();
// The values the item takes by its enabled limits ("The possible values are:
// [0 m..2.5 m]"); empty without a limit.
QString EditParameterLimitText(const TParameterItem& item);
// The not-accepted text followed by the item's limits.
QString EditParameterNotAcceptedText(const TParameterItem& item);
// Why the item refuses this number; empty when it takes it.
QString EditParameterRefusalText(const TParameterItem& item, double value);
