#pragma once
// The entries a bound combo box builds from its item's selected value-name
// list, and when it must build them again.
#include <QChar>
#include <QString>
#include <QStringList>

class TBaseParamItem;
class TValueNameList;

// One "caption=value" line per caption; later entries with the same caption
// join the first one's line after the multi-value separator (when it is not
// empty). An entry without caption gets a blank caption. Values are written
// with aDecimalSeparator. Marks the joined entries' SpecTag.
QStringList ValueNameListLines(TValueNameList& aList, QChar aSeparator, const QString& aMultiValueSeparator,
                               QChar aDecimalSeparator);
// True when the selected list is another one than aLoadedIndex, or the line
// count differs from the entry count; false without item or selected list.
bool IsValueNameListReloadNeeded(const TBaseParamItem* aItem, int aLoadedIndex, int aLineCount);
