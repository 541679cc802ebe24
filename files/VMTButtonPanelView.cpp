/*
 * Creates the button column for a table frame and returns pointers to its parts. The widgets
 * belong to the panel, and the panel to the given parent, so the returned struct owns nothing. No
 * signals are connected here; that is left to the caller.
 */
#include "files/VMTButtonPanelView.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TVMTButtonPanel NewVMTButtonPanel(QWidget* parent, const QString& panelName, const QString& deviceCaption)
{
    // A free function has no tr() of its own, so the texts are looked up under a fixed context.
    auto tr = [](const char* s) { return QCoreApplication::translate("VMTButtonPanel", s); };
    TVMTButtonPanel p;
    p.Panel = new QWidget(parent);
    p.Panel->setObjectName(panelName);
    auto* device = new QGroupBox(deviceCaption, p.Panel);
    device->setObjectName(QStringLiteral("VMTGetSendDelAll_GroupBox"));
    auto* file = new QGroupBox(tr("File"), p.Panel);
    file->setObjectName(QStringLiteral("VMTLoadSavedToFile_GroupBox"));
    // Installs itself as the box's layout; the button helper below relies on box->layout() being
    // there.
    new QVBoxLayout(device);
    new QVBoxLayout(file);
    auto button = [](QGroupBox* box, const QString& caption, const QString& hint, const char* name) {
        auto* b = new QPushButton(caption, box);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        box->layout()->addWidget(b);
        return b;
    };
    p.Get = button(device, tr("Get"), tr("Get from device"), "VMT_LekerGomb");
    p.Send = button(device, tr("Send"), tr("Send to device"), "VMT_ElkuldGomb");
    p.DelAll = button(device, tr("Del All"), tr("Del all VMT item from device"), "VMT_DelAllGomb");
    p.Load = button(file, tr("Load"), tr("VMT list load from file"), "VMT_BetoltGomb");
    p.Save = button(file, tr("Save"), tr("VMT list save to file"), "VMT_MentesGomb");
    p.Send->setEnabled(false);
    p.DelAll->setEnabled(false);
    p.Save->setEnabled(false);
    auto* l = new QVBoxLayout(p.Panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(device);
    l->addWidget(file);
    // Takes up the spare height, so both groups stay at the top.
    l->addStretch(1);
    return p;
}
