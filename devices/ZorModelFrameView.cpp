/*
 * Builds the caption-and-value lines of a page, ties them to a parameter holder, lays them out in
 * a box layout and puts PNG resources into labels. A line starts in NewSpinLine or NewComboLine,
 * which give it its parameter number and digit through SetUpLine; BindLine then attaches the
 * holder, and AddLines aligns and stacks the lines. Creation has to come before binding, because
 * the combo version of BindLine reads back the digit set there. The functions keep no state of
 * their own and work on the widgets passed in.
 */
#include "devices/ZorModelFrameView.h"

#include "controls/MyBaseControlWithPHForDTMView.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace zorframeview {

namespace {

constexpr int kSpinValueWidth = 110;
constexpr int kComboValueMinWidth = 120;

// The object name is built from the number alone, 12 giving "P12Line", so lines for different
// digits of one parameter carry the same name.
void SetUpLine(TMyBaseControlWithPHForDTM* line, const QString& caption, int parameterNumber, TParamDigitSType digit)
{
    TCompPHSettings* s = line->CPHSettings();
    s->SetParameterNumberID(parameterNumber);
    s->SetParameterDigit(digit);
    // A refused value says which values the parameter takes.
    s->NotValidHintSettings()->SetShowNotValidHint(true);
    line->CaptionLabel()->SetCaption(caption);
    line->setObjectName(QStringLiteral("P%1Line").arg(parameterNumber));
}

} // namespace

TMyPHSpinEditForDTM* NewSpinLine(QWidget* parent, const QString& caption, int parameterNumber, int decimals,
                                 TParamDigitSType digit)
{
    auto* line = new TMyPHSpinEditForDTM(parent);
    SetUpLine(line, caption, parameterNumber, digit);
    line->ValueSpinEdit()->SetDecimal(decimals);
    line->SetValueWidth(kSpinValueWidth);
    return line;
}

TMyPHComboBoxForDTM* NewComboLine(QWidget* parent, const QString& caption, int parameterNumber,
                                  TParamDigitSType digit)
{
    auto* line = new TMyPHComboBoxForDTM(parent);
    SetUpLine(line, caption, parameterNumber, digit);
    line->SetValueWidth(kComboValueMinWidth);
    return line;
}

void BindLine(TMyPHSpinEditForDTM* line, TParameterHolderV3* holder)
{
    line->SetParameterHolder(holder);
}

void BindLine(TMyPHComboBoxForDTM* line, TParameterHolderV3* holder)
{
    TValueComboBox* box = line->ValueComboBox();
    box->SetUseValueNameList(true);
    line->SetParameterHolder(holder);
    // The item can be null after binding; the box then stays as the binding left it and only the
    // width is set.
    const TBaseParamItem* item = line->GetParameterItem();
    const bool digit = line->CPHSettings()->ParameterDigit() != pdst_NotSegmented;
    if (item && digit && !(item->SelectedValueNameList() && item->SelectedValueNameList()->Count() > 0)) {
        // The entries run from "0=0" to "9=9", caption and value being the same digit. The name
        // list is switched off before they go in, and box and line are refreshed afterwards so
        // that both show the item's value against the new entries.
        QStringList numbered;
        for (int d = 0; d <= 9; ++d)
            numbered << QStringLiteral("%1=%1").arg(d);
        box->SetUseValueNameList(false);
        box->SetItems(numbered);
        box->setEnabled(true);
        box->RefreshFromParameterItem();
        line->RefreshFromParameterItem();
    }
    // Measured last, since the size hint depends on the entries now in the box; 120 is the lower
    // bound.
    line->SetValueWidth(std::max(kComboValueMinWidth, box->sizeHint().width()));
}

void AlignCaptions(std::initializer_list<TMyBaseControlWithPHForDTM*> lines)
{
    // Two passes: the widest caption must be known before a width can be set. If the widest text
    // measures 80 pixels, every line gets 84. Null lines are skipped in both passes.
    int width = 0;
    for (TMyBaseControlWithPHForDTM* line : lines)
        if (line)
            width = std::max(width, line->CaptionLabel()->fontMetrics().horizontalAdvance(line->CaptionLabel()->text()));
    for (TMyBaseControlWithPHForDTM* line : lines)
        if (line)
            line->CaptionLabel()->SetLabelWidth(width + 4);
}

void AddLines(QBoxLayout* layout, std::initializer_list<TMyBaseControlWithPHForDTM*> lines)
{
    AlignCaptions(lines);
    // Each line as wide as it needs: its hint then stands beside its value, not at the group's edge.
    for (TMyBaseControlWithPHForDTM* line : lines)
        if (line)
            layout->addWidget(line, 0, Qt::AlignLeft);
}

QList<TMyBaseControlWithPHForDTM*> LinesBelow(const QWidget* root)
{
    QList<TMyBaseControlWithPHForDTM*> lines;
    // The search is recursive and leaves out root itself.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* line = dynamic_cast<TMyBaseControlWithPHForDTM*>(w))
            lines << line;
    return lines;
}

void SetLinesStateImageList(QWidget* root, const TMyImageList* icons)
{
    for (TMyBaseControlWithPHForDTM* line : LinesBelow(root))
        line->SetStateImageList(icons);
}

int SelectedValue(const TPHCustomComboBox* box)
{
    // The index is tested first, so the box is not asked for a value while nothing is selected.
    return box->currentIndex() < 0 ? -1 : box->CaptionValueInInteger();
}

int SelectedValue(const TMyPHComboBoxForDTM* line)
{
    return SelectedValue(line->ValueComboBox());
}

QString PictureResourcePath(const QString& name)
{
    if (name.isEmpty())
        return {};
    // The name comes without its extension. Qt resource paths are case-sensitive, so the directory
    // is listed and the file's own spelling returned: "abc" finds "ABC.png".
    const QString wanted = name + QStringLiteral(".png");
    const QDir dir(QStringLiteral(":/pictures"));
    for (const QString& file : dir.entryList(QDir::Files))
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    return {};
}

bool LoadBitmapResourceToImage(const QString& name, QLabel* image)
{
    const QString path = PictureResourcePath(name);
    QPixmap picture;
    // The picture is loaded into a local pixmap first, so the label is touched only after success.
    if (path.isEmpty() || !picture.load(path))
        return false;
    image->setPixmap(picture);
    return true;
}

QString ShowPictureOrClear(const QString& name, QLabel* image)
{
    if (LoadBitmapResourceToImage(name, image))
        return name;
    image->clear();
    return {};
}

} // namespace zorframeview
