/*
 * Looks up rows in a table of file forms and builds the filter texts of a file dialog from them.
 * Rows lacking a caption or an extension are left out of the filters, and FileFormOfFilter skips
 * them in the same way.
 */
#include "files/FileForms.h"

#include <QCoreApplication>

const TFileFormRow* FileFormRowOf(TFileFormTable forms, TFileForm form)
{
    for (const TFileFormRow& row : forms)
        if (row.Form == form)
            return &row;
    return nullptr;
}

QStringList FileFormFilters(TFileFormTable forms, const char* context)
{
    QStringList filters;
    for (const TFileFormRow& row : forms)
        if (row.FilterCaption && row.Extension)
            filters << QStringLiteral("%1 (*.%2)").arg(QCoreApplication::translate(context, row.FilterCaption),
                                                       QLatin1String(row.Extension));
    return filters;
}

QString FileFormPatterns(TFileFormTable forms)
{
    QStringList patterns;
    for (const TFileFormRow& row : forms)
        if (row.FilterCaption && row.Extension)
            patterns << QStringLiteral("*.") + QLatin1String(row.Extension);
    return QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

const TFileFormRow& FileFormOfFilter(TFileFormTable forms, int filterIndex)
{
    // Counts from 1 and only rows that have a filter, so the number fits the order of
    // FileFormFilters. If the second of three rows has none, index 2 gives the third.
    int index = 0;
    for (const TFileFormRow& row : forms)
        if (row.FilterCaption && row.Extension && ++index == filterIndex)
            return row;
    // An index of 0 or past the last filter falls back to the first row, so the table must not be
    // empty.
    return forms.front();
}
