#pragma once
// TH7DevAStatusErrorFrame: the bytes of a HART 7 command-48 reply as hex
// values and bit lists, one roll-out per byte, bound by byte index.
#include "windows/H7DevAStatusErrorItems.h"

#include <QPointer>
#include <QScrollArea>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class TRollOutView;

class TH7DevAStatusErrorFrame : public QScrollArea {
    Q_OBJECT

public:
    explicit TH7DevAStatusErrorFrame(QWidget* parent = nullptr);
    ~TH7DevAStatusErrorFrame() override;

    // Rebuilds the roll-outs (a model frame labels its device-specific bytes).
    void SetRollOuts(const std::vector<TH7RollOutItem>& items);
    TBaseStatusAndErrorHolder* DeviceErrorAndStatus() const { return FAdditionalStatusErrorHolder.data(); }
    // Not owned; nil clears every field.
    void SetDeviceErrorAndStatus(TBaseStatusAndErrorHolder* holder);

    // What the frame shows for a byte (tests and the model windows read it).
    QString HexText(int byteIndex) const;
    bool HexEnabled(int byteIndex) const;
    QListWidget* BitList(int byteIndex) const;
    TRollOutView* RollOut(int byteIndex) const;

private:
    struct TBound {
        int ByteIndex;
        TRollOutView* Roll;
        QLabel* Hex;
        QListWidget* Bits; // null: no bit list
    };
    void ClearFields();
    void DisplayFields();
    const TBound* Find(int byteIndex) const;

    QWidget* FBody;
    std::vector<TBound> FBound;
    QPointer<TBaseStatusAndErrorHolder> FAdditionalStatusErrorHolder;
    std::unique_ptr<TAdditionalTransStatusErrorEventLink> FAStatusErrorHolderEventLink;
};
