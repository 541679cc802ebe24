/*
 * Turns a value-name list into combo box lines and tells whether lines loaded earlier must be
 * rebuilt.
 */
#include "controls/MyPHComboBoxRules.h"

#include "core/BaseParamItem.h"
#include "core/TextFormat.h"
#include "core/ValueNameLists.h"

// Entries with the same caption share one line: Off 0, On 1 and On 2, with separators "=" and ";",
// give "Off=0" and "On=1;2". SpecTag marks entries already merged, so it is cleared first, and the
// marks stay on the list afterwards. With an empty aMultiValueSeparator each entry gets its own
// line.
QStringList ValueNameListLines(TValueNameList& aList, QChar aSeparator, const QString& aMultiValueSeparator,
                               QChar aDecimalSeparator)
{
    aList.SetAllItemSpecTagValueTo(false);
    QStringList lines;
    for (int i = 0; i < aList.Count(); ++i) {
        TValueNameListItem* entry = aList.GetItem(i);
        if (!entry || entry->SpecTag())
            continue;
        const QString caption = entry->Caption().isEmpty() ? QStringLiteral(" ") : entry->Caption();
        QString line = caption + aSeparator + FloatToStr(entry->Value(), aDecimalSeparator);
        if (!aMultiValueSeparator.isEmpty()) {
            for (int j = i + 1; j < aList.Count(); ++j) {
                TValueNameListItem* other = aList.GetItem(j);
                if (other && !other->SpecTag() && other->Caption() == entry->Caption()) {
                    line += aMultiValueSeparator + FloatToStr(other->Value(), aDecimalSeparator);
                    other->SetSpecTag(true);
                }
            }
        }
        lines << line;
    }
    return lines;
}

bool IsValueNameListReloadNeeded(const TBaseParamItem* aItem, int aLoadedIndex, int aLineCount)
{
    if (!aItem)
        return false;
    TValueNameListsItem* listsItem = aItem->SelectedValueNameListsItem();
    if (!listsItem)
        return false;
    const TValueNameList* list = listsItem->ValueNameList();
    // The null test must come before Count is read; a missing list counts as a reason to reload.
    return listsItem->Index() != aLoadedIndex || !list || list->Count() != aLineCount;
}
