// The main road, walked as a user walks it through the program's own main
// window against a P350 and a KR610 on one paced simulated line: a network is
// added and detected, the P350 is read, changed and sent from its programming
// window (a point of its table changed on the OC-Table page), its parameters go to a file that python and the offline viewer
// read, a threshold point is dragged and applied in its echo window, polling
// and a trend window record a CSV archive that python reads, and a restart on
// the same settings file brings the layout and the defaults back.
// With TARVO_SHOTS_DIR set, each step leaves a picture of what the user sees.
#include "GuiWait.h"
#include "MainRoadProbes.h"
#include "ViewTexts.h"
#include "devices/gui/ModelPrgWindowProbe.h"
#include "common/PythonRunner.h"
#include "files/FilesTestSupport.h"

#include "app/AddNetworkForm.h"
#include "app/NodeListForm.h"
#include "app/NodeokListForm.h"
#include "app/SettingsFilePath.h"
#include "app/Tarvo2_MainForm.h"
#include "comm/ComEngine.h"
#include "comm/LogForm.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/ZorDeviceWindows.h"
#include "files/DeviceParameterEditorViewerForm.h"
#include "files/ParameterListFrame.h"
#include "files/ParameterRowsModel.h"
#include "hart/DevGeneric.h"
#include "sim/HartMultidrop.h"
#include "sim/MakerDevice.h"
#include "sim/SimLine.h"
#include "windows/ArchiveSettingsForm.h"
#include "windows/GenTrendWindow.h"

#include "../../comm/FakeCommPortListPlatform.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QDockWidget>
#include <QFileDialog>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr double kLevel = 3.25;   // metres, held still so every sample knows its value
constexpr double kDamping = 17;   // seconds (whole ones), the parameter the road changes
constexpr int kRecords = 3;       // archive records to wait for
// The linearisation point the road changes: level (m) and volume (m3).
constexpr struct {
    double in, out;
} kPoint {1.75, 5.5};
// The demo's table is empty: the guide's walk types kPoint and this one
// (level in m, volume in m3), once the P350 measures volume.
constexpr struct {
    double in, out;
} kDemoPoint {3.0, 9.0};

// Pictures are taken of the guide's walk only, not of the road's own scene.
bool gShotsOn = false;
// What differs from run to run in a view's texts (the walk's own folder, its
// line), with the names the kept texts give them.
QList<std::pair<QString, QString>> gRunPaths;

// With TARVO_SHOTS_DIR set, a picture is taken and the texts of its views are
// written beside it (name.txt), and how they look (name.looks: each widget's
// place, size and colours); with TARVO_GUIDE_TEXTS set instead, the views'
// texts and looks are compared with those kept there, so a window that no
// longer looks as its picture fails the test.
QString ShotsDir()
{
    return qEnvironmentVariable("TARVO_SHOTS_DIR");
}
QString KeptTextsDir()
{
    return qEnvironmentVariable("TARVO_GUIDE_TEXTS");
}

QStringList RunFree(const QStringList& texts)
{
    static const QRegularExpression pty(QStringLiteral("/dev/pts/[0-9]+"));
    QStringList out {QStringLiteral("locale: ") + QLocale::system().name()};
    for (QString line : texts) {
        for (const auto& [path, name] : gRunPaths)
            line.replace(path, name);
        out << line.replace(pty, QStringLiteral("<pty>"));
    }
    return out;
}

// Writes what a picture shows beside it (picture.png -> picture.<ending>), or
// compares it with what is kept there.
void KeepOrCompare(const QStringList& shown, const char* picture, const char* ending,
                   QString (*firstDifference)(const QStringList&, const QStringList&))
{
    const QString name = QString::fromLatin1(picture).replace(QStringLiteral(".png"), QString::fromLatin1(ending));
    if (!ShotsDir().isEmpty()) {
        QFile file(QDir(ShotsDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
        file.write((shown.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    QFile file(QDir(KeptTextsDir()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no " << name.toStdString() << " kept beside the picture " << picture
                                                << " in " << KeptTextsDir().toStdString()
                                                << ": retake the guide's pictures with bash scripts/screenshots.sh";
    QStringList kept = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!kept.isEmpty() && kept.back().isEmpty())
        kept.removeLast();
    const QString difference = firstDifference(kept, shown);
    EXPECT_TRUE(difference.isEmpty()) << "docs/images/" << picture << " no longer shows the window as it is now ("
                                      << name.toStdString() << ", " << difference.toStdString()
                                      << ")\nRetake the guide's pictures, their texts and looks with: bash scripts/screenshots.sh"
                                         " (then look at each picture and commit them together)";
}

// A window drawn as the one the user works in, its selections in the active
// colours: offscreen every window is active, under Xvfb without a window
// manager none is until asked.
void Activate(QWidget* w)
{
    QWidget* window = w->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 5000))
            QApplication::setActiveWindow(window);
    }
    QApplication::processEvents();
}

// What the views of one picture show and how they look, each view active as it
// is read; their pictures as drawn then.
QList<QPixmap> KeepOrCompareViews(const QList<QWidget*>& views, const char* picture)
{
    QStringList texts, looks;
    QList<QPixmap> drawn;
    for (QWidget* view : views) {
        if (view != views.front()) {
            texts << QStringLiteral("-- in front:");
            looks << QStringLiteral("-- in front:");
        }
        Activate(view);
        texts << viewtexts::ViewTexts(view);
        looks << viewtexts::ViewLooks(view);
        drawn << view->grab();
    }
    KeepOrCompare(RunFree(texts), picture, ".txt", viewtexts::FirstDifference);
    KeepOrCompare(looks, picture, ".looks", viewtexts::FirstLookDifference);
    return drawn;
}

// The guide's pictures, and the looks kept beside them, are taken in one font
// whatever the machine's own fonts and settings are: the files of Debian's
// fonts-dejavu-core (scripts/install-deps.sh installs it), drawn without
// hinting, which a machine's font settings would choose otherwise.
constexpr const char* kGuideFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
constexpr int kGuideFontPoints = 9;

std::optional<QFont> GuideFont(QString* why)
{
    QString family;
    for (const char* path : kGuideFontFiles) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty()) {
            *why = QStringLiteral("the font file %1 cannot be read: install fonts-dejavu-core (bash scripts/install-deps.sh)")
                       .arg(QString::fromLatin1(path));
            return std::nullopt;
        }
        family = families.front();
    }
    QFont font(family, kGuideFontPoints);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The picture of a window as the user sees it.
void Shot(QWidget* w, const char* name)
{
    if (!w || !gShotsOn)
        return;
    QApplication::processEvents();
    const QList<QPixmap> drawn = KeepOrCompareViews({w}, name);
    if (ShotsDir().isEmpty())
        return;
    const QString path = QDir(ShotsDir()).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(drawn.front().save(path, "PNG")) << path.toStdString();
}

// A window in front of another, placed as they stand on the screen (or at the
// right edge when it would fall outside).
void ShotOver(QWidget* back, QWidget* front, const char* name)
{
    if (!back || !front || !gShotsOn)
        return;
    QApplication::processEvents();
    const QList<QPixmap> drawn = KeepOrCompareViews({back, front}, name);
    if (ShotsDir().isEmpty())
        return;
    QPixmap picture = drawn[0];
    const QPixmap& over = drawn[1];
    QPoint at = front->frameGeometry().topLeft() - back->frameGeometry().topLeft();
    if (!QRect(QPoint(0, 0), picture.size()).contains(QRect(at, over.size())))
        at = QPoint(std::max(0, picture.width() - over.width() - 8), std::max(0, picture.height() - over.height() - 8));
    QPainter painter(&picture);
    painter.drawPixmap(at, over);
    painter.setPen(Qt::darkGray);
    painter.drawRect(QRect(at, over.size()).adjusted(0, 0, -1, -1));
    painter.end();
    EXPECT_TRUE(picture.save(QDir(ShotsDir()).filePath(QString::fromLatin1(name)), "PNG"));
}

// The user's descriptor page as the device keeps it (little-endian): the
// index of the gain in use (bytes 9-10), the four gain multipliers (floats
// from byte 11) and the three main threshold points from byte 37 on, six
// bytes apart: distance (float) and level (raw AD increments).
struct TDescriptorPoint {
    float distance = 0;
    uint16_t level = 0;
};
struct TDescriptorPage {
    double gain = 0;
    std::vector<TDescriptorPoint> main;
};
float F32At(const sim::Bytes& b, size_t at)
{
    const uint32_t bits = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
TDescriptorPage DecodeDescriptor(const sim::Bytes& page)
{
    TDescriptorPage d;
    if (page.size() < 55)
        return d;
    const size_t gainIndex = size_t(page[9] | page[10] << 8);
    if (gainIndex < 4)
        d.gain = F32At(page, 11 + 4 * gainIndex);
    for (size_t at = 37; d.main.size() < 3; at += 6)
        d.main.push_back({F32At(page, at), uint16_t(page[at + 4] | page[at + 5] << 8)});
    return d;
}

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        SettingsFileNameWithPath = folder.filePath(QStringLiteral("0A1B2C3D4E5F.ini"));
        hart->AddDevice(sim::DeviceKind::P350, 0);
        hart->AddDevice(sim::DeviceKind::KR610, 1);
        p350 = std::dynamic_pointer_cast<sim::MakerDevice>(hart->Device(0));
        ASSERT_TRUE(p350);
        p350->SetLevel(kLevel);
        if (!Demo())
            p350->SetLinearisation({{0.5f, 1.0f}, {1.5f, 4.0f}, {3.0f, 10.0f}});
        line = std::make_unique<sim::SimLine>(hart);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
        gShotsOn = Demo() && (!ShotsDir().isEmpty() || !KeptTextsDir().isEmpty());
        // The demo's line is a link named as scripts/run.sh --demo names it, so the
        // pictures show the port the guide's reader sees.
        if (Demo()) {
            ASSERT_NO_FATAL_FAILURE(gShotsOn ? MakePictureDemoLink() : MakeDemoLink());
        }
        if (gShotsOn) {
            QString why;
            const std::optional<QFont> font = GuideFont(&why);
            ASSERT_TRUE(font) << why.toStdString();
            machineFont = QApplication::font();
            QApplication::setFont(*font);
        }
        if (Demo())
            gRunPaths = {{Port(), QStringLiteral("<line>")}, {folder.path(), QStringLiteral("<folder>")}};
        if (!ShotsDir().isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(ShotsDir())) << ShotsDir().toStdString();
        }
        // Replies at the speed of a real 1200-baud HART line.
        line->SetPace(true);
        // The demo's port is one the system does not list, named as TARVO2_EXTRA_PORTS names it.
        fake.System->Ports = {TSerialPortEntry {Demo() ? Port() : QStringLiteral("\\Device\\Serial0"), Port()}};

        messages.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            return (r.Buttons & mb_Yes) ? mb_Yes : (r.Buttons & mb_Ok) ? mb_Ok : SafeAnswer(r.Buttons);
        };
        messages.FormRunner = [this](QObject* form) { return RunForm(form); };
    }
    void TearDown() override
    {
        form.reset();
        if (line)
            line->Stop();
        // Only the link this walk made, and only while it still points at our line.
        if (ownDemoLink && QFileInfo(demoLink).isSymLink() && QFile::symLinkTarget(demoLink) == ownDemoTarget)
            QFile::remove(demoLink);
        SettingsFileNameWithPath.clear();
        if (machineFont)
            QApplication::setFont(*machineFont);
        gShotsOn = false;
        gRunPaths.clear();
    }

    // Where scripts/run.sh --demo puts its link; a name already taken (a demo
    // running beside) leaves the walk on a link in its own folder.
    void MakeDemoLink()
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR", QStringLiteral("/tmp"));
        const QString target = QString::fromStdString(line->SlavePath());
        demoLink = QDir(runtime).filePath(QStringLiteral("tarvo2-demo-line"));
        if (!QFileInfo(demoLink).exists() && !QFileInfo(demoLink).isSymLink() && QFile::link(target, demoLink)) {
            ownDemoLink = true;
            ownDemoTarget = QFile::symLinkTarget(demoLink);
            return;
        }
        demoLink = folder.filePath(QStringLiteral("tarvo2-demo-line"));
        ASSERT_TRUE(QFile::link(target, demoLink));
    }
    // The pictures' walk always takes the name run.sh gives the link without
    // XDG_RUNTIME_DIR: its length sizes the add-network dialog and the status
    // bars, so a name that differed from machine to machine would move them.
    // Another walk holding it (a test beside, in another tree) is waited for;
    // a link left by a walk that died points at no line any more and is taken.
    void MakePictureDemoLink()
    {
        const QString target = QString::fromStdString(line->SlavePath());
        demoLink = QStringLiteral("/tmp/tarvo2-demo-line");
        QString holder;
        bool made = false;
        for (const QDeadlineTimer deadline(480000); !made && !deadline.hasExpired();) {
            made = QFile::link(target, demoLink);
            if (made)
                break;
            const QFileInfo there(demoLink);
            holder = there.isSymLink() ? there.symLinkTarget() : QStringLiteral("a file that is no link");
            if (there.isSymLink() && !there.exists())
                QFile::remove(demoLink);
            else
                QThread::msleep(500);
        }
        ASSERT_TRUE(made) << demoLink.toStdString() << " stayed taken (" << holder.toStdString()
                          << ") for 8 minutes: the guide's pictures show that port; stop the demo that holds it";
        ownDemoLink = true;
        ownDemoTarget = QFile::symLinkTarget(demoLink);
    }
    // The guide's demo walk (defaults, an empty table) rather than the road's own scene.
    virtual bool Demo() const { return false; }
    QString Port() const { return Demo() ? demoLink : QString::fromStdString(line->SlavePath()); }
    // What the road types into "Timeout time:" and "Cycle time:"; the walk leaves the defaults.
    int TimeoutTyped() const { return Demo() ? 800 : 1500; }
    int GapTyped() const { return Demo() ? 800 : 300; }

    // The program's start as main.cpp makes it, on this test's ports.
    void StartProgram()
    {
        form = std::make_unique<TTarvo2_MainForm>(QStringList {}, nullptr, nullptr, fake.Make());
        form->SetDevWindowFactory(&windows);
        ASSERT_TRUE(form->CommunicationPortsList()->CreateComportListAndRefreshUSBModemToList());
        form->show();
        ASSERT_TRUE(WaitFor([this] { return form->isVisible(); }));
        QApplication::processEvents();
    }

    // The forms the program runs through the message service, answered as the user would.
    int RunForm(QObject* object)
    {
        if (pointEdit) {
            if (const int edited = modelprobe::AnswerPointEdit(object, pointEdit->first, pointEdit->second); edited >= 0)
                return edited;
        }
        // The add-network dialog shows; the step that armed it answers it.
        if (qobject_cast<TAddNetworkForm*>(object))
            return ExecDialogAsShown(object);
        if (auto* prg = qobject_cast<THARTZorModelPrgWForm*>(object)) {
            prg->show();
            if (!WaitFor([&] { return prg->NetworkHooked(); }))
                return 0;
            WaitPrgIdle(*prg);
            if (PrgScenario)
                PrgScenario(*prg);
            prg->done(0);
            return prg->result();
        }
        if (auto* files = qobject_cast<QFileDialog*>(object)) {
            if (FileAnswer.isEmpty())
                return QDialog::Rejected;
            files->selectFile(FileAnswer);
            return QDialog::Accepted;
        }
        if (auto* archive = qobject_cast<TArchiveSettingsForm*>(object)) {
            archive->FilePathEdit->setText(ArchivePath);
            archive->DateFormatEdit->setText(QStringLiteral("yyyy.mm.dd"));
            archive->TimeFormatEdit->setText(QStringLiteral("hh:mm:ss"));
            archive->DecimalSeparatorEdit->setText(QStringLiteral("."));
            archive->ListSeparatorEdit->setText(QStringLiteral(";"));
            return archive->StoreEdits() ? 1 : 0;
        }
        unexpectedForms << QString::fromLatin1(object->metaObject()->className());
        return 0;
    }

    TNodeListForm* Node() const
    {
        TOneNetworksNodeItem* item = form ? form->GetNodeItem(0) : nullptr;
        return item ? item->NodeForm() : nullptr;
    }
    TBaseHARTNetwork* Network() const { return Node() ? Node()->HartNetwork() : nullptr; }
    bool NetworkIdle() const { return Network() && !Network()->ActivityInProgress(); }
    bool WaitPrgIdle(THARTZorModelPrgWForm& w)
    {
        return WaitFor([&] { return !w.isVisible() || (!w.AblakTiltva() && NetworkIdle()); }, 60000);
    }
    void Select(int row) { Node()->DeviceListView()->setCurrentItem(Node()->DeviceListView()->topLevelItem(row)); }
    QString Asked() const { return asked.join(QStringLiteral(" | ")); }

    void AddNetworkStep();
    void ProgrammingStep();
    void ParameterFileStep();
    void ViewerStep();
    void EchoStep();
    void PollingAndTrendStep();
    void RestartStep();

    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::shared_ptr<sim::MakerDevice> p350;
    std::unique_ptr<sim::SimLine> line;
    QTemporaryDir folder;
    TZorDeviceWindows windows; // outlives the form's networks
    TFakeBackends fake;
    TScriptedMessageService messages;
    TMessageServiceScope messageScope {messages};
    std::unique_ptr<TTarvo2_MainForm> form;
    QStringList asked;
    QStringList unexpectedForms;

    std::function<void(THARTZorModelPrgWForm&)> PrgScenario;
    QString FileAnswer;
    QString ArchivePath;
    std::optional<std::pair<double, double>> pointEdit; // what the user types into the table's point editor

    QString parameterFile;
    QRect mainGeometry;
    QString demoLink;
    bool ownDemoLink = false;
    QString ownDemoTarget;
    std::optional<QFont> machineFont; // the font before the guide's pictures pinned theirs
};

// The guide's walk on the demo line: its pictures come from here.
class GuideDemo : public MainRoad {
protected:
    bool Demo() const override { return true; }
};

// 1. "Add Network" on the simulator's port with the detection range and line
// timing typed in and kept as the defaults, then Detect: both devices listed.
void MainRoad::AddNetworkStep()
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // As large as the screen lets it be, off its corner (the form keeps itself on the screen).
    const QRect screen = form->screen()->availableGeometry();
    mainGeometry = QRect(screen.left() + 30, screen.top() + 20, std::min(1180, screen.width() - 60), std::min(820, screen.height() - 60));
    form->setGeometry(mainGeometry);
    // The road's user wants the system log at hand; the guide's pictures show the
    // program as it starts, with the log hidden.
    if (!Demo()) {
        form->MainFormAction_SystemLog->trigger();
        ASSERT_TRUE(form->MainLogFormDockPanel()->isVisible());
    }

    form->CreateAddNetworkFormOnce();
    TAddNetworkForm* dialog = form->AddNetworkDialog();
    ASSERT_NE(dialog, nullptr);
    bool filled = false;
    // Once shown and its port scan is over, the user fills it in and presses OK.
    dialog->OnAfterShowForm = [this, dialog, &filled](TObject*) {
        if (!WaitFor([dialog] { return !dialog->SelfRefreshProgress(); }, 10000))
            return;
        dialog->SetSelectedComPort(Port());
        dialog->SetMoreMode(true);
        // The answer time-out ("Timeout time") and the silence that ends an answer ("Cycle time").
        if (!Demo()) {
            dialog->TimeoutSpinEdit()->setValue(1500);
            dialog->CycleTimeSpinEdit()->setValue(300);
            dialog->StartAddressSpinEdit()->setValue(0);
            dialog->EndAddressSpinEdit()->setValue(1);
        }
        EXPECT_EQ(dialog->TimeoutSpinEdit()->value(), TimeoutTyped());
        EXPECT_EQ(dialog->CycleTimeSpinEdit()->value(), GapTyped());
        dialog->OnlyFirstDetectCheckBox()->setChecked(false);
        dialog->SaveAsDefaultCheckBox()->setChecked(true);
        dialog->adjustSize();
        filled = true;
        Shot(dialog, "02-add-network.png");
        dialog->OkClick();
        if (dialog->isVisible())
            dialog->CancelClick();
    };
    form->MainFormAction_AddNetwork->trigger();
    dialog->OnAfterShowForm = nullptr;
    ASSERT_TRUE(filled) << "the dialog never showed";
    ASSERT_EQ(form->NodeNums(), 1) << Asked().toStdString();
    TOneNetworksNodeItem* item = form->GetNodeItem(0);
    EXPECT_EQ(item->Transport()->Port(), Port());
    EXPECT_EQ(item->Transport()->WaitTimeout(), TimeoutTyped());
    EXPECT_EQ(form->DefaultNetworkSettings()->CycleTime(), TimeoutTyped()) << "kept as the default";
    ASSERT_NE(Node(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Shot(form.get(), "01-main-window.png"));

    ASSERT_TRUE(Node()->Action_DeviceDetecting->isEnabled());
    Node()->Action_DeviceDetecting->trigger();
    // The demo's range is every short address up to 15: the silent ones take their time-outs.
    ASSERT_TRUE(WaitFor([this] { return Node()->RowCount() == 2 && NetworkIdle(); }, Demo() ? 180000 : 60000))
        << Node()->RowCount() << " rows; " << Asked().toStdString();
    for (int row = 0; row < 2; ++row) {
        const auto device = hart->Device(uint8_t(row));
        EXPECT_EQ(Node()->CellText(row, dlc_Address), QString::number(row));
        EXPECT_EQ(Node()->CellText(row, dlc_DeviceID), QStringLiteral("%1").arg(device->DeviceId(), 6, 16, QLatin1Char('0')));
        EXPECT_EQ(Node()->CellText(row, dlc_Tag), QString::fromStdString(device->Tag()).trimmed());
        EXPECT_EQ(Node()->RowState(row), drs_Valid);
    }
    EXPECT_EQ(form->NodeokListForm()->DeviceCountOf(item->NodeID()), 2);
    // The first device chosen, as a window system that gives the list the focus shows it.
    Select(0);
    ASSERT_NO_FATAL_FAILURE(Shot(Node(), "03-detected.png"));
}

// 2 and 3. The P350's programming window: read everything, change the damping,
// switch the OC-Table page to the table and read it, Send; the device holds the
// damping. Then "Save to file".
void MainRoad::ProgrammingStep()
{
    Select(0);
    ASSERT_TRUE(Node()->Action_DeviceSettings->isEnabled());
    parameterFile = folder.filePath(QStringLiteral("p350.par"));
    bool ran = false;
    PrgScenario = [&](THARTZorModelPrgWForm& w) {
        w.resize(1100, 760);
        ASSERT_FALSE(w.IsAnyDevSettingsChanged()) << "the opening read marks nothing";
        // Read everything: a volume changed at the device since the opening comes in.
        ASSERT_TRUE(p350->SetParam(47, 42.5));
        const size_t before = line->Requests().size();
        w.SetDownloadDeviceSettingsButtonOn(true);
        w.SetDownloadDeviceSettingsButtonEnabled(true);
        w.DownloadDeviceSettingsFromDeviceGomb->click();
        ASSERT_TRUE(WaitPrgIdle(w));
        EXPECT_GT(line->Requests().size(), before);
        EXPECT_NEAR(modelprobe::ModelValue(w, 47), 42.5, 1e-4) << "the read brought the device's value";
        EXPECT_NEAR(mainroad::ModelDamping(w), p350->Param(6).value, 1e-4);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        ASSERT_NO_FATAL_FAILURE(Shot(&w, "04-p350-programming.png"));

        // The damping on the Application page.
        ASSERT_TRUE(mainroad::ShowPrgPage(w, QStringLiteral("Application")));
        ASSERT_TRUE(mainroad::SetDamping(w, kDamping));
        EXPECT_TRUE(w.IsAnyDevSettingsChanged());
        if (Demo()) {
            // The demo P350 measures level; for a table of volumes the guide
            // sets "Operating mode (P01):" to Volume, sends it and reads again.
            TPHCustomComboBox* mode = nullptr;
            for (QWidget* c : w.ApplicationTabSheet->findChildren<QWidget*>())
                if (auto* box = dynamic_cast<TPHCustomComboBox*>(c); box && box->CPHSettings()->ParameterNumberID() == 1)
                    mode = box;
            ASSERT_NE(mode, nullptr);
            ASSERT_TRUE(modelprobe::Pick(mode, 2));
            w.MentesGomb->click();
            ASSERT_TRUE(WaitPrgIdle(w));
            EXPECT_EQ(int(p350->Param(1).value), 2) << Asked().toStdString();
            w.DownloadDeviceSettingsFromDeviceGomb->click();
            ASSERT_TRUE(WaitPrgIdle(w));
        }

        // The table on the OC-Table page: its calculation mode to the table
        // (the thousands digit of P40), then read.
        ASSERT_TRUE(mainroad::ShowPrgPage(w, QStringLiteral("OC-Table")));
        ASSERT_TRUE(modelprobe::UseTable(w));
        ASSERT_TRUE(modelprobe::ReadTable(w));
        ASSERT_TRUE(WaitPrgIdle(w));
        if (Demo()) {
            // The demo's table is empty: two points typed in the user's units.
            ASSERT_EQ(modelprobe::TableCount(w), 0) << Asked().toStdString();
            pointEdit = {kPoint.in, kPoint.out};
            ASSERT_TRUE(modelprobe::AddTablePoint(w));
            pointEdit = {kDemoPoint.in, kDemoPoint.out};
            ASSERT_TRUE(modelprobe::AddTablePoint(w));
            pointEdit.reset();
            ASSERT_EQ(modelprobe::TableCount(w), 2) << Asked().toStdString();
        } else {
            ASSERT_EQ(modelprobe::TableCount(w), 3) << Asked().toStdString();
            EXPECT_NEAR(modelprobe::TablePoint(w, 1).in, 1.5, 1e-4);
            EXPECT_NEAR(modelprobe::TablePoint(w, 1).out, 4.0, 1e-4);
            // The second point typed in the user's units (a level and a volume).
            pointEdit = {kPoint.in, kPoint.out};
            ASSERT_TRUE(modelprobe::EditTablePoint(w, 1));
            pointEdit.reset();
        }
        // "Calc. table values" makes the typed point the device's point.
        const int changed = Demo() ? 0 : 1;
        EXPECT_NEAR(modelprobe::UserTablePoint(w, changed).in, kPoint.in, 1e-4);
        asked.clear();
        ASSERT_TRUE(modelprobe::CalcTableValues(w));
        EXPECT_TRUE(Asked().contains(QStringLiteral("completed successfully"))) << Asked().toStdString();
        EXPECT_NEAR(modelprobe::TablePoint(w, changed).in, kPoint.in, 1e-4);
        EXPECT_NEAR(modelprobe::TablePoint(w, changed).out, kPoint.out, 1e-4);
        ASSERT_NO_FATAL_FAILURE(Shot(&w, "05-linearisation.png"));

        // Send: the damping, the calculation mode and the changed point reach the device.
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        w.MentesGomb->click();
        ASSERT_TRUE(WaitPrgIdle(w));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << Asked().toStdString();
        EXPECT_NEAR(p350->Param(6).value, kDamping, 1e-4);
        EXPECT_EQ(int(p350->Param(40).value) / 1000, 1) << "the table switch: " << p350->Param(40).value;
        const std::vector<sim::LinPoint> lin = p350->Linearisation();
        if (Demo()) {
            ASSERT_EQ(lin.size(), 2u) << Asked().toStdString();
            EXPECT_NEAR(lin[0].in, kPoint.in, 1e-4);
            EXPECT_NEAR(lin[0].out, kPoint.out, 1e-4);
            EXPECT_NEAR(lin[1].in, kDemoPoint.in, 1e-4);
            EXPECT_NEAR(lin[1].out, kDemoPoint.out, 1e-4);
        } else {
            ASSERT_EQ(lin.size(), 3u) << Asked().toStdString();
            EXPECT_NEAR(lin[0].in, 0.5, 1e-4);
            EXPECT_NEAR(lin[1].in, kPoint.in, 1e-4);
            EXPECT_NEAR(lin[1].out, kPoint.out, 1e-4);
            EXPECT_NEAR(lin[2].out, 10.0, 1e-4);
        }

        // Save to file.
        ASSERT_TRUE(w.SaveDeviceSettingsToFileGomb->isVisibleTo(&w));
        FileAnswer = parameterFile;
        asked.clear();
        w.SaveDeviceSettingsToFileGomb->click();
        ASSERT_TRUE(WaitPrgIdle(w));
        FileAnswer.clear();
        EXPECT_TRUE(Asked().contains(QStringLiteral("The parameters saved successfully done!"))) << Asked().toStdString();
        ran = true;
    };
    Node()->Action_DeviceSettings->trigger();
    PrgScenario = nullptr;
    ASSERT_TRUE(ran) << "the programming window never ran; forms: " << unexpectedForms.join(' ').toStdString();
    ASSERT_TRUE(WaitFor([this] { return NetworkIdle(); }, 30000));
}

// 3. Python reads the parameter file: the damping sent, and the rest of the device.
void MainRoad::ParameterFileStep()
{
    ASSERT_TRUE(QFileInfo::exists(parameterFile)) << Asked().toStdString();
    const QJsonObject back = filestest::ReadBack(parameterFile, QStringLiteral("xml"));
    QString decimal = QStringLiteral(".");
    for (const auto& kv : back[QStringLiteral("ls")].toArray())
        if (kv.toArray()[0].toString() == QStringLiteral("DecimalSeparator"))
            decimal = kv.toArray()[1].toString();
    QMap<int, double> values;
    for (const auto& item : back[QStringLiteral("items")].toArray()) {
        QMap<QString, QString> a;
        for (const auto& kv : item.toArray())
            a[kv.toArray()[0].toString()] = kv.toArray()[1].toString();
        values[a[QStringLiteral("ID")].toInt()] = QString(a[QStringLiteral("Value")]).replace(decimal, QStringLiteral(".")).toDouble();
    }
    ASSERT_TRUE(values.contains(6)) << "python found no damping in " << values.size() << " parameters";
    EXPECT_NEAR(values[6], kDamping, 1e-4);
    EXPECT_GE(values.size(), 10);
    for (int number : {4, 47}) { // distance unit and total volume, as the device holds them
        if (values.contains(number)) {
            EXPECT_NEAR(values[number], p350->Param(number).value, 1e-3) << number;
        }
    }
}

// 4. The offline viewer of the Tools menu opens the file: the damping row.
void MainRoad::ViewerStep()
{
    form->MainFormAction_ParameterFileViewer->trigger();
    TDeviceParameterEditorViewerForm* viewer = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<TDeviceParameterEditorViewerForm*>(w); v && v->isVisible())
                viewer = v;
        return viewer != nullptr;
    }));
    FileAnswer = parameterFile;
    viewer->LoadFromFileButton()->click();
    FileAnswer.clear();
    ASSERT_NE(viewer->MyDevice(), nullptr) << Asked().toStdString();
    EXPECT_EQ(viewer->MyDevice()->GetClassName(), QStringLiteral("ZorP350_Device"));
    const TParameterRowsModel* rows = viewer->ParameterListFrame()->Rows();
    const int row = rows->RowOfNumber(6);
    ASSERT_GE(row, 0);
    double shown = std::nan("");
    ASSERT_TRUE(TryTextToFloat(rows->Row(row).Value, shown)) << rows->Row(row).Value.toStdString();
    EXPECT_NEAR(shown, kDamping, 1e-4);
    viewer->resize(900, 600);
    ASSERT_NO_FATAL_FAILURE(Shot(viewer, "06-parameter-viewer.png"));
    viewer->close();
}

// 5. The echo window: a main threshold point dragged up and applied; the
// device's user descriptor page holds the new level at that point.
void MainRoad::EchoStep()
{
    Select(0);
    ASSERT_TRUE(Node()->Action_ShowDeviceEchoMapWindow->isEnabled());
    const TDescriptorPage before = DecodeDescriptor(p350->DescriptorPage(0));
    ASSERT_EQ(before.main.size(), 3u);
    ASSERT_GT(before.gain, 0);
    // The window shows a level as gain × raw + offset (parameter 34), cut to a whole increment.
    const double offset = p350->Param(34).value;
    Node()->Action_ShowDeviceEchoMapWindow->trigger();
    QWidget* echo = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        echo = mainroad::ShowingEchoWindow();
        return echo && mainroad::EchoMapPoints(echo) > 0 && mainroad::ThresholdLinePoints(echo) > 0 && NetworkIdle();
    }, 120000)) << Asked().toStdString();

    const mainroad::TMovedThresholdPoint moved = mainroad::DragMainThresholdPoint(echo, 150);
    ASSERT_TRUE(moved.Moved) << "no main threshold point could be moved";
    ASSERT_NO_FATAL_FAILURE(Shot(echo, "07-echo-window.png"));
    const size_t requests = line->Requests().size();
    ASSERT_TRUE(mainroad::ApplyThresholds(echo));
    ASSERT_TRUE(WaitFor([&] { return line->Requests().size() > requests && NetworkIdle(); }, 60000)) << Asked().toStdString();

    const TDescriptorPage after = DecodeDescriptor(p350->DescriptorPage(0));
    ASSERT_EQ(after.main.size(), 3u);
    EXPECT_DOUBLE_EQ(after.gain, before.gain);
    int changed = 0;
    for (size_t i = 0; i < 3; ++i) {
        const TDescriptorPoint& was = before.main[i];
        const TDescriptorPoint& is = after.main[i];
        EXPECT_FLOAT_EQ(is.distance, was.distance) << i;
        if (is.level == was.level)
            continue;
        ++changed;
        EXPECT_NEAR(is.distance, moved.Distance, 1e-3) << "the dragged point";
        EXPECT_NEAR(std::trunc(before.gain * was.level + offset), moved.Before, 1) << "the level shown before the drag";
        EXPECT_NEAR(is.level, std::trunc((moved.Level - offset) / before.gain), 1) << "the level the drag left";
        EXPECT_GT(is.level, was.level);
    }
    EXPECT_EQ(changed, 1) << "exactly the dragged point changed";
    Node()->Action_CloseEchoMapWindow->trigger();
}

// 6. Polling with the P350's measuring window, and its trend window recording
// a CSV archive; python reads the archive.
void MainRoad::PollingAndTrendStep()
{
    ArchivePath = folder.filePath(QStringLiteral("trend.csv"));
    TDev_HartGeneric* node = Network()->GetDevice_(0);
    ASSERT_NE(node, nullptr);
    Node()->SetRowChecked(0, true);
    ASSERT_TRUE(Node()->Action_PollingStartStop->isEnabled());
    Node()->Action_PollingStartStop->trigger();
    ASSERT_TRUE(Network()->PollingStateIsProgress());
    auto* meas = dynamic_cast<QWidget*>(node->DeviceMeasWin());
    ASSERT_NE(meas, nullptr) << "polling shows the ticked row's measuring window";

    Select(0);
    ASSERT_TRUE(Node()->Action_TrendWindowOn->isEnabled());
    Node()->Action_TrendWindowOn->trigger();
    auto* trend = dynamic_cast<TGenTrendWindow*>(node->DeviceTrendWin());
    ASSERT_NE(trend, nullptr);
    ASSERT_TRUE(trend->StartRecording()) << Asked().toStdString();
    EXPECT_EQ(trend->ArchivePathEdit()->text(), ArchivePath);
    ASSERT_TRUE(WaitFor([&] { return trend->Archive()->SavedRecordNum() >= kRecords; }, 120000))
        << trend->Archive()->SavedRecordNum() << " records; " << Asked().toStdString();
    ASSERT_NO_FATAL_FAILURE(ShotOver(form.get(), meas, "08-polling.png"));
    ASSERT_NO_FATAL_FAILURE(Shot(trend, "09-trend.png"));
    Node()->Action_PollingStartStop->trigger();
    ASSERT_TRUE(WaitFor([&] { return !Network()->PollingStateIsProgress() && NetworkIdle(); }, 30000));
    trend->StopRecording();
    const int samples = trend->Samples().SampleCount();
    const int records = trend->Archive()->SavedRecordNum();
    ASSERT_GE(records, kRecords);

    const auto read = testsupport::RunPython(QStringLiteral(R"(
import csv, json, sys
with open(sys.argv[1], newline='') as f:
    rows = list(csv.reader(f, delimiter=';'))
print(json.dumps({"header": rows[0], "rows": rows[1:]}))
)"),
                                             {ArchivePath});
    ASSERT_EQ(read.exitCode, 0) << read.err.constData();
    const QJsonObject csv = QJsonDocument::fromJson(read.out).object();
    const QJsonArray header = csv[QStringLiteral("header")].toArray();
    ASSERT_GE(header.size(), 3);
    EXPECT_TRUE(header[0].toString().startsWith(QStringLiteral("Time stamp [yyyy.mm.dd hh:mm:ss]")));
    EXPECT_TRUE(header[1].toString().startsWith(QStringLiteral("PV"))) << header[1].toString().toStdString();
    const QJsonArray rows = csv[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), records);
    const double pv = p350->PrimaryValue();
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonArray r = rows[i].toArray();
        ASSERT_EQ(r.size(), header.size()) << i;
        EXPECT_NEAR(r[1].toString().toDouble(), pv, 1e-3) << "record " << i << " against the device's PV";
        // The record is the trend's sample of that moment.
        const int sample = samples - records + i;
        ASSERT_GE(sample, 0);
        EXPECT_NEAR(r[1].toString().toDouble(), trend->Samples().Value(0, sample), 1e-3) << i;
        EXPECT_NEAR(r[2].toString().toDouble(), trend->Samples().Value(1, sample), 1e-3) << i;
    }
}

// 7. The main form's close road, then a new start on the same settings file.
void MainRoad::RestartStep()
{
    const QRect geometry = form->geometry();
    form->close();
    EXPECT_FALSE(form->isVisible());
    form.reset();
    EXPECT_TRUE(QFileInfo::exists(SettingsFileNameWithPath));

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(form->geometry(), geometry);
    EXPECT_EQ(form->geometry(), mainGeometry);
    EXPECT_FALSE(form->MainLogFormDockPanel()->isVisible()) << "the system log starts hidden without LOG_FORM_ON";
    EXPECT_FALSE(form->MainFormAction_SystemLog->isChecked());
    EXPECT_TRUE(form->ProjectDockPanel()->isVisible());
    EXPECT_EQ(form->dockWidgetArea(form->ProjectDockPanel()), Qt::LeftDockWidgetArea);
    const TNodeNetworkSettingsHolder* defaults = form->DefaultNetworkSettings();
    EXPECT_EQ(defaults->CycleTime(), TimeoutTyped());
    EXPECT_EQ(defaults->GapTime(), GapTyped());
    EXPECT_EQ(defaults->SDStartAddress(), 0);
    EXPECT_EQ(defaults->SDEndAddress(), 1);
    EXPECT_FALSE(defaults->OnlyFirstDetect());
    EXPECT_EQ(defaults->SelectedComPort(), Port());
    EXPECT_EQ(form->NodeNums(), 0);
    form->close();
}

TEST_F(MainRoad, AddDetectProgramSaveViewEchoTrendAndRestart)
{
    {
        SCOPED_TRACE("1. add a network and detect");
        ASSERT_NO_FATAL_FAILURE(AddNetworkStep());
    }
    {
        SCOPED_TRACE("2. programming window: read, change, send, save");
        ASSERT_NO_FATAL_FAILURE(ProgrammingStep());
    }
    {
        SCOPED_TRACE("3. python reads the parameter file");
        ASSERT_NO_FATAL_FAILURE(ParameterFileStep());
    }
    {
        SCOPED_TRACE("4. the offline viewer shows the file");
        ASSERT_NO_FATAL_FAILURE(ViewerStep());
    }
    {
        SCOPED_TRACE("5. echo window: drag, apply");
        ASSERT_NO_FATAL_FAILURE(EchoStep());
    }
    {
        SCOPED_TRACE("6. polling, trend and its archive");
        ASSERT_NO_FATAL_FAILURE(PollingAndTrendStep());
    }
    {
        SCOPED_TRACE("7. close and start again");
        ASSERT_NO_FATAL_FAILURE(RestartStep());
    }
    EXPECT_TRUE(unexpectedForms.isEmpty()) << unexpectedForms.join(' ').toStdString();
}

// The user guide's walk on the demo line: the defaults of the Add Network
// dialog, every short address searched, the demo P350's empty table given two
// points. scripts/screenshots.sh takes the guide's pictures here (and writes
// the texts of each beside it); the test tests_app_gui_guide_pictures walks it
// again under the pictures' locale and compares the texts, so a window that
// no longer looks as its picture fails. Its many silent addresses on a paced
// line take minutes, so it runs only for those two.
TEST_F(GuideDemo, TheWalkOfTheUserGuide)
{
    if (ShotsDir().isEmpty() && KeptTextsDir().isEmpty())
        GTEST_SKIP() << "run by tests_app_gui_guide_pictures and scripts/screenshots.sh";
    ASSERT_NO_FATAL_FAILURE(AddNetworkStep());
    ASSERT_NO_FATAL_FAILURE(ProgrammingStep());
    ASSERT_NO_FATAL_FAILURE(ViewerStep());
    ASSERT_NO_FATAL_FAILURE(EchoStep());
    ASSERT_NO_FATAL_FAILURE(PollingAndTrendStep());
    EXPECT_TRUE(unexpectedForms.isEmpty()) << unexpectedForms.join(' ').toStdString();
}

} // namespace
