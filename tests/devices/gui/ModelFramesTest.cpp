// The model frames over the built-in V3 models: bound boxes show the digit
// segments of P12, P13 and P40, the pictures follow the shape, relay and
// flume codes, and the simulation frame's own list and enabling.
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/MyPHCheckBoxView.h"
#include "core/BaseParamItem.h"
#include "core/CompPHSettings.h"
#include "core/ParameterHolderV3.h"
#include "devices/DevP350FlowMeasFrame.h"
#include "devices/DevTankSiloFrame.h"
#include "devices/ModelOutputsFrame.h"
#include "devices/SzimulaciosSettingsFrame.h"
#include "devices/ZorModelFrameView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class ModelHolder : public ::testing::Test {
protected:
    void Load(const char* model) { ASSERT_GT(holder.LoadBuiltInModel(QString::fromLatin1(model)), 0); }
    TBaseParamItem* Item(int number, TParamDigitSType digit = pdst_NotSegmented)
    {
        TCompPHSettings s;
        s.SetParameterNumberID(number);
        s.SetParameterDigit(digit);
        return s.FindItem(&holder);
    }
    void Set(int number, TParamDigitSType digit, double value)
    {
        TBaseParamItem* item = Item(number, digit);
        ASSERT_NE(item, nullptr) << number << "/" << digit;
        item->SetValueFromFloat(value);
    }
    TParameterHolderV3 holder;
};

using ModelFrames = ModelHolder;

TEST_F(ModelFrames, TankPictureFollowsShapeAndBottomDigits)
{
    struct Case {
        bool p350;
        int shape, bottom;
        const char* picture;
    };
    const Case cases[] = {
        { true, 3, 2, "fekvo_hengeres_b2" },        { false, 4, 2, "fekvo_hengeres_b2" },
        { true, 0, 1, "allo_hengeres_domboru_b1" }, { false, 1, 3, "allo_hengeres_domboru_b3" },
        { true, 1, 0, "allo_hengeres_kupos" },      { false, 2, 0, "allo_hengeres_kupos" },
        { true, 4, 0, "gomb" },                     { false, 5, 0, "gomb" },
        { true, 1, 2, "" },                         { false, 5, 1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.p350 ? "P350 " : "KR610 ") << c.shape << "/" << c.bottom);
        TParameterHolderV3 h;
        ASSERT_GT(h.LoadBuiltInModel(c.p350 ? QStringLiteral("P350") : QStringLiteral("KR610")), 0);
        std::unique_ptr<TDevTankSiloFrame> frame
            = c.p350 ? std::make_unique<TP350DevTankSiloFrame>() : std::make_unique<TDevTankSiloFrame>();
        frame->SetParameterHolder(&h);
        TCompPHSettings a, b;
        a.SetParameterNumberID(40);
        a.SetParameterDigit(pdst_DigitA);
        b.SetParameterNumberID(40);
        b.SetParameterDigit(pdst_DigitB);
        ASSERT_NE(a.FindItem(&h), nullptr);
        a.FindItem(&h)->SetValueFromFloat(c.shape);
        b.FindItem(&h)->SetValueFromFloat(c.bottom);
        EXPECT_EQ(zorframeview::SelectedValue(frame->TartalyAlakzat), c.shape);
        EXPECT_EQ(zorframeview::SelectedValue(frame->TartalyAlakzatBValue), c.bottom);
        EXPECT_EQ(frame->TankPictureName().toStdString(), c.picture);
        EXPECT_EQ(frame->TartalyAlakzatImage->pixmap().isNull(), std::string(c.picture).empty());
    }
}

TEST_F(ModelFrames, TankWithoutBottomValueUsesTheShapeAlone)
{
    ASSERT_NO_FATAL_FAILURE(Load("P350"));
    TP350DevTankSiloFrame frame;
    frame.SetParameterHolder(&holder);
    ASSERT_NO_FATAL_FAILURE(Set(40, pdst_DigitA, 3));
    ASSERT_NO_FATAL_FAILURE(Set(40, pdst_DigitB, 2));
    frame.TartalyAlakzatBValue->ValueComboBox()->setCurrentIndex(-1);
    EXPECT_EQ(frame.TankPictureName(), QStringLiteral("fekvo_hengeres_b0"));
    EXPECT_EQ(frame.TartalyDimenzioP41_P45[0]->ValueSpinEdit()->Decimal(), 2);
}

TEST_F(ModelFrames, VMTNoticeFollowsDigitD)
{
    for (bool p350 : { true, false }) {
        SCOPED_TRACE(p350 ? "P350" : "KR610");
        TParameterHolderV3 h;
        ASSERT_GT(h.LoadBuiltInModel(p350 ? QStringLiteral("P350") : QStringLiteral("KR610")), 0);
        std::unique_ptr<TDevTankSiloFrame> frame
            = p350 ? std::make_unique<TP350DevTankSiloFrame>() : std::make_unique<TDevTankSiloFrame>();
        frame->SetParameterHolder(&h);
        TCompPHSettings d;
        d.SetParameterNumberID(40);
        d.SetParameterDigit(pdst_DigitD);
        TBaseParamItem* item = d.FindItem(&h);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(frame->MsgLabelVisible());
        for (int value : { 1, 2, 0, 1 }) {
            item->SetValueFromFloat(value);
            const bool on = value == 1 || (!p350 && value == 2);
            EXPECT_EQ(frame->VMTOnStateCheckBox->isChecked(), on) << value;
            EXPECT_EQ(frame->Top0MsgGroupBox->isVisibleTo(frame.get()), on) << value;
            EXPECT_TRUE(frame->VMTOnStateCheckBox->isHidden()) << "the box only carries the state";
        }
        frame->SetMsgLabelVisible(false);
        EXPECT_FALSE(frame->Top0MsgGroupBox->isVisibleTo(frame.get()));
        if (p350) {
            auto* box = static_cast<TP350DevTankSiloFrame*>(frame.get())->CalculationModeVMTOnOff;
            EXPECT_EQ(zorframeview::SelectedValue(box), 1);
        }
    }
}

TEST_F(ModelFrames, P350OutputsShowTheDigitsOfP12AndP13AndTheRelayPicture)
{
    ASSERT_NO_FATAL_FAILURE(Load("P350"));
    TOutputsFrameP350 frame;
    ASSERT_NO_FATAL_FAILURE(Set(12, pdst_DigitA, 1));
    ASSERT_NO_FATAL_FAILURE(Set(12, pdst_DigitB, 2));
    ASSERT_NO_FATAL_FAILURE(Set(12, pdst_DigitC, 3));
    ASSERT_NO_FATAL_FAILURE(Set(13, pdst_DigitC, 4));
    ASSERT_NO_FATAL_FAILURE(Set(13, pdst_DigitA, 1));
    ASSERT_NO_FATAL_FAILURE(Set(13, pdst_DigitB, 0));
    ASSERT_NO_FATAL_FAILURE(Set(14, pdst_NotSegmented, 2.5));
    ASSERT_NO_FATAL_FAILURE(Set(15, pdst_NotSegmented, 2.5));
    frame.SetParameterHolder(&holder);
    EXPECT_EQ(frame.RelayInvertedValue, nullptr);
    ASSERT_NE(frame.RecoveryMode, nullptr);
    EXPECT_EQ(zorframeview::SelectedValue(frame.ErrorIndicationByCurrentOutput), 1);
    EXPECT_EQ(zorframeview::SelectedValue(frame.CurrentGeneratorMode), 2);
    EXPECT_EQ(zorframeview::SelectedValue(frame.RecoveryMode), 3);
    EXPECT_EQ(zorframeview::SelectedValue(frame.RelayPulseFactorUnits), 4);
    // Digits without value names are offered by number, none blank.
    TValueComboBox* mode = frame.RelayModeValue->ValueComboBox();
    ASSERT_EQ(mode->count(), 10);
    for (int i = 0; i < mode->count(); ++i)
        EXPECT_EQ(mode->itemText(i), QString::number(i));
    EXPECT_TRUE(mode->isEnabled());

    EXPECT_EQ(frame.RelayPictureName(), QStringLiteral("P350ReleFunkcio_02")) << "EN = DEN";
    // EN alone does not redraw.
    ASSERT_NO_FATAL_FAILURE(Set(14, pdst_NotSegmented, 4));
    EXPECT_EQ(frame.RelayParamValueEn->ValueSpinEdit()->Value(), 4);
    EXPECT_EQ(frame.RelayPictureName(), QStringLiteral("P350ReleFunkcio_02"));
    ASSERT_NO_FATAL_FAILURE(Set(13, pdst_DigitB, 1));
    EXPECT_EQ(frame.RelayPictureName(), QStringLiteral("P350ReleFunkcio_03"));
    ASSERT_NO_FATAL_FAILURE(Set(13, pdst_DigitB, 7));
    EXPECT_EQ(frame.RelayPictureName(), QStringLiteral("P350ReleFunkcio_00"));
    ASSERT_NO_FATAL_FAILURE(Set(13, pdst_DigitA, 4));
    EXPECT_EQ(frame.RelayPictureName(), QStringLiteral("P350ReleFunkcio_07"));
    ASSERT_NO_FATAL_FAILURE(Set(13, pdst_DigitA, 2));
    EXPECT_TRUE(frame.RelayPictureName().isEmpty());
    EXPECT_TRUE(frame.RelayDiagramImage->pixmap().isNull());

    // A user's choice writes the digit back.
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    double written = -1;
    ASSERT_TRUE(Item(13, pdst_DigitA)->GetValueAsFloat(written));
    EXPECT_EQ(written, 1);

    EXPECT_TRUE(frame.RelayBoxVisible());
    frame.SetRelayBoxVisible(false);
    EXPECT_FALSE(frame.RelayBoxVisible());
}

TEST_F(ModelFrames, KR610OutputsChooseTheRelayPictureByValues)
{
    ASSERT_NO_FATAL_FAILURE(Load("KR610"));
    TOutputsFrameKR610 frame;
    frame.SetParameterHolder(&holder);
    EXPECT_EQ(frame.RecoveryMode, nullptr);
    EXPECT_EQ(frame.RelayPulseFactorValue, nullptr);
    ASSERT_NE(frame.RelayInvertedValue, nullptr);
    ASSERT_NO_FATAL_FAILURE(Set(14, pdst_NotSegmented, 1));
    ASSERT_NO_FATAL_FAILURE(Set(15, pdst_NotSegmented, 3));
    struct Step {
        TParamDigitSType digit;
        int value;
        const char* picture;
    };
    const Step steps[] = {
        { pdst_DigitB, 1, "KR610ReleFunkcio_04" }, { pdst_DigitA, 3, "KR610ReleFunkcio_07" },
        { pdst_DigitA, 0, "KR610ReleFunkcio_04" }, { pdst_DigitB, 0, "KR610ReleFunkcio_02" },
        { pdst_DigitB, 5, "KR610ReleFunkcio_00" }, { pdst_DigitC, 1, "KR610ReleFunkcio_00" },
        { pdst_DigitA, 1, "" },
    };
    for (const Step& s : steps) {
        ASSERT_NO_FATAL_FAILURE(Set(13, s.digit, s.value));
        EXPECT_EQ(frame.RelayPictureName().toStdString(), s.picture) << s.digit << "=" << s.value;
    }
    EXPECT_EQ(zorframeview::SelectedValue(frame.RelayInvertedValue), 1);
}

TEST_F(ModelFrames, FlumePictureFollowsTheFlumeChoice)
{
    ASSERT_NO_FATAL_FAILURE(Load("P350"));
    TDevP350FlowMeasFrame frame;
    frame.SetParameterHolder(&holder);
    EXPECT_EQ(frame.FlumePictureName(), QStringLiteral("PharshallCsatornaKepek_00_08"));
    for (auto [value, picture] : { std::pair { 12, "PharshallCsatornaKepek_12" }, std::pair { 3, "PharshallCsatornaKepek_00_08" },
                                   std::pair { 9, "PharshallCsatornaKepek_09" } }) {
        ASSERT_NO_FATAL_FAILURE(Set(340, pdst_NotSegmented, value));
        EXPECT_EQ(zorframeview::SelectedValue(frame.ParshallCsatorna), value);
        EXPECT_EQ(frame.FlumePictureName().toStdString(), picture);
        EXPECT_FALSE(frame.ParshaFlumeImage->pixmap().isNull());
    }
    ASSERT_NO_FATAL_FAILURE(Set(341, pdst_NotSegmented, 1.25));
    EXPECT_DOUBLE_EQ(frame.P41SpinEdit->ValueSpinEdit()->Value(), 1.25);
}

TEST(ModelPictures, EveryNamedPictureIsAResourceFoundRegardlessOfCase)
{
    EXPECT_FALSE(zorframeview::PictureResourcePath(QStringLiteral("KR610RELEFUNKCIO_00")).isEmpty());
    EXPECT_TRUE(zorframeview::PictureResourcePath(QStringLiteral("no_such_picture")).isEmpty());
    QLabel image;
    EXPECT_TRUE(zorframeview::LoadBitmapResourceToImage(QStringLiteral("gomb"), &image));
    const QPixmap shown = image.pixmap();
    EXPECT_FALSE(zorframeview::LoadBitmapResourceToImage(QStringLiteral("no_such_picture"), &image));
    EXPECT_EQ(image.pixmap().cacheKey(), shown.cacheKey()) << "a failed load leaves the image";
}

TEST(SimulationFrame, ModeEnablesTheParametersAndUnknownModesShowTheirNumber)
{
    TSzimulaciosSettingsFrame frame;
    EXPECT_EQ(frame.SimCycleTimeValueSPE->value(), 60);
    EXPECT_EQ(frame.SimCycleTimeValueSPE->maximum(), 999);
    EXPECT_EQ(frame.SimOverAllTimeValueSPE->minimum(), 1);
    EXPECT_EQ(frame.SimOverAllTimeValueSPE->maximum(), 9999);
    frame.SetSimMode(1);
    EXPECT_EQ(frame.SimMode(), 1);
    EXPECT_TRUE(frame.IsSimModeOn());
    for (QWidget* w : std::initializer_list<QWidget*> { frame.SimCycleTimeValueSPE, frame.SimLowerValueSPE,
                                                        frame.SimUpperValueSPE, frame.SimOverAllTimeValueSPE })
        EXPECT_TRUE(w->isEnabled());
    frame.SetSimMode(0);
    EXPECT_FALSE(frame.IsSimModeOn());
    EXPECT_FALSE(frame.SimLowerValueSPE->isEnabled());
    EXPECT_FALSE(frame.SimCycleTimeValueSPE->isEnabled());

    // A mode the list has no text for.
    frame.SetSimMode(3);
    EXPECT_EQ(frame.SimMode(), 3);
    EXPECT_EQ(frame.SimulationModeComboBox->currentText(), QStringLiteral("3"));
    EXPECT_TRUE(frame.SimUpperValueSPE->isEnabled());
    frame.SetSimMode(3);
    EXPECT_EQ(frame.SimulationModeComboBox->count(), 4) << "the entry is added once";
    for (int i = 0; i < frame.SimulationModeComboBox->count(); ++i)
        EXPECT_FALSE(frame.SimulationModeComboBox->itemText(i).isEmpty()) << i;

    // The user's choice enables as setting the mode does.
    frame.SimulationModeComboBox->setCurrentIndex(0);
    emit frame.SimulationModeComboBox->activated(0);
    EXPECT_FALSE(frame.SimUpperValueSPE->isEnabled());

    frame.SetSimParamsUnitsStr(QStringLiteral("m"));
    EXPECT_EQ(frame.SimParamsUnitsStr(), QStringLiteral("m"));
    EXPECT_EQ(frame.SimUpperValueUnitLabel->text(), QStringLiteral("m"));
    frame.SetSimLowerValue(1.2346);
    EXPECT_DOUBLE_EQ(frame.SimLowerValue(), 1.235);
    frame.SetSimOverAllTime(15);
    EXPECT_EQ(frame.SimOverAllTime(), 15);
    EXPECT_TRUE(frame.OverAllTimeEditVisible());
    frame.SetOverAllTimeEditVisible(false);
    EXPECT_FALSE(frame.OverAllTimeEditVisible());
}

} // namespace
