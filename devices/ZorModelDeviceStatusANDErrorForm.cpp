/*
 * Turns a model's status table into the form the base window takes, sixteen status and sixteen
 * error entries, and passes it to the base constructor. The roll-outs can follow only in the
 * constructor's body, because the frame they go into belongs to the base, which must exist by
 * then.
 */
#include "devices/ZorModelDeviceStatusANDErrorForm.h"

#include "windows/H7DevAStatusErrorFrame.h"

namespace {

TStatusErrorItemTable WindowTable(const TModelStatusTable& model)
{
    TStatusErrorItemTable table { model.Context, {}, {} };
    for (size_t i = 0; i < 16; ++i) {
        table.Status[i] = { model.Status[i].Text, model.Status[i].Color };
        table.Error[i] = { model.Error[i].Text, model.Error[i].Color };
    }
    return table;
}

} // namespace

TZorModelDeviceStatusANDErrorForm::TZorModelDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID,
                                                                     int aDeviceID, zormblock::TModel model)
    : TZorGenDeviceStatusANDErrorWithAStatusHV7Form(node, aNodeID, aDeviceID, WindowTable(ZorModelStatusItems(model)))
{
    std::vector<TH7RollOutItem> items = H7GenericRollOuts();
    H7LabelDeviceSpecificBytes(items, ZorModelAStatusByteLabels());
    HARTV7AdditionalStatusErrorFrm->SetRollOuts(items);
}
