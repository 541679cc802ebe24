#pragma once
// The list view of the echo-map info parameters. Its columns grow to show
// every name, value and unit whole (a long one scrolls rather than being
// cut), and it asks for the room its columns take.
#include "controls/EchoInfoParamListModel.h"
#include "controls/MyCustomListView.h"

class TEchoInfoParamListView : public TMyCustomListViewV2 {
    Q_OBJECT
public:
    explicit TEchoInfoParamListView(QWidget* parent = nullptr);

    TEchoInfoParamListModel* Model() const { return static_cast<TEchoInfoParamListModel*>(ListModel()); }
    TEchoMapInfoParameters* EchoInfoParamHolder() const { return Model()->EchoInfoParamHolder(); }
    void SetEchoInfoParamHolder(TEchoMapInfoParameters* holder);

    // Widens each column to its content, never below its own width.
    void FitColumnsToContents();
    // The columns' widths with the frame and a vertical scroll bar.
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void FitSoon();
    bool FFitPending = false;
};
