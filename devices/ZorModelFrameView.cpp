#include "devices/ZorModelFrameView.h"

#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHSpinEditView.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

namespace zorframeview {

TMyPHComboBox* NewBoundComboBox(QWidget* parent, int parameterNumber, TParamDigitSType digit)
{
    auto* box = new TMyPHComboBox(parent);
    box->CPHSettings()->SetParameterNumberID(parameterNumber);
    box->CPHSettings()->SetParameterDigit(digit);
    return box;
}

TMyPHSpinEditCustom* NewBoundSpinEdit(QWidget* parent, int parameterNumber, int decimals)
{
    auto* spin = new TMyPHSpinEditCustom(parent);
    spin->CPHSettings()->SetParameterNumberID(parameterNumber);
    spin->SetDecimal(decimals);
    return spin;
}

void BindComboBox(TMyPHComboBox* box, TParameterHolderV3* holder)
{
    box->SetUseValueNameList(true);
    box->SetParameterHolder(holder);
    const TBaseParamItem* item = box->GetParameterItem();
    const bool digit = box->CPHSettings()->ParameterDigit() != pdst_NotSegmented;
    if (!item || !digit || (item->SelectedValueNameList() && item->SelectedValueNameList()->Count() > 0))
        return;
    QStringList numbered;
    for (int d = 0; d <= 9; ++d)
        numbered << QStringLiteral("%1=%1").arg(d);
    box->SetUseValueNameList(false);
    box->SetItems(numbered);
    box->setEnabled(true);
    box->RefreshFromParameterItem();
}

int SelectedValue(const TMyPHComboBox* box)
{
    return box->currentIndex() < 0 ? -1 : box->CaptionValueInInteger();
}

QString PictureResourcePath(const QString& name)
{
    if (name.isEmpty())
        return {};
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
