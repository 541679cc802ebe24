#pragma once
// The right-hand panel of device and file buttons both table generations'
// frames show: "Get", "Send", "Del All" over "Load", "Save".
#include <QString>

class QPushButton;
class QWidget;

struct TVMTButtonPanel {
    QWidget* Panel = nullptr;
    QPushButton* Get = nullptr;
    QPushButton* Send = nullptr;
    QPushButton* DelAll = nullptr;
    QPushButton* Load = nullptr;
    QPushButton* Save = nullptr;
};

// "Send", "Del All" and "Save" start disabled.
TVMTButtonPanel NewVMTButtonPanel(QWidget* parent, const QString& panelName, const QString& deviceCaption);
