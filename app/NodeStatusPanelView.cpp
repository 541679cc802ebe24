#include "app/NodeStatusPanelView.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QToolTip>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kTextMargin = 4;
}

TNodeStatusPanel::TNodeStatusPanel(QWidget* parent, int width, bool growsWithText, Qt::Alignment alignment)
    : QWidget(parent)
    , FWidth(width)
    , FGrowsWithText(growsWithText)
    , FAlignment(alignment)
    , FHintWidth(width)
{
    setMinimumWidth(width);
    // Opaque: a new text repaints the panel, not the bar with all its panels.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont TNodeStatusPanel::TextFont() const
{
    QFont f = font();
    f.setBold(FBold);
    // Latin status texts need no shaping, and laying them out is most of their cost.
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    return f;
}

void TNodeStatusPanel::Prepare()
{
    // The line state and the polling texts come back again and again: each is
    // measured once (a handful are kept); new ones are drawn from pieces.
    const int room = width() - 2 * kTextMargin;
    const QString key = (FBold ? QStringLiteral("B") : QStringLiteral("N")) + FText;
    if (const auto it = FPreparedTexts.constFind(key); it != FPreparedTexts.constEnd() && it->Room == room) {
        FShown = it->Shown;
        FShownWidth = it->ShownWidth;
        FFullWidth = it->FullWidth;
        FPrepared = true;
        FTextCameBack = true;
        return;
    }
    FTextCameBack = false;
    TTextPieces& pieces = Pieces();
    FShown = FText;
    FFullWidth = int(std::ceil(pieces.Width(FText)));
    FShownWidth = FFullWidth;
    if (FFullWidth > room) {
        FShown = QFontMetrics(pieces.Font()).elidedText(FText, Qt::ElideRight, room);
        FShownWidth = int(std::ceil(pieces.Width(FShown)));
    }
    if (FPreparedTexts.size() >= 16)
        FPreparedTexts.clear();
    FPreparedTexts.insert(key, {FShown, FShownWidth, FFullWidth, room});
    FPrepared = true;
}

TTextPieces& TNodeStatusPanel::Pieces()
{
    TTextPieces& pieces = FPieces[FBold ? 1 : 0];
    pieces.SetFont(TextFont());
    return pieces;
}

void TNodeStatusPanel::SetText(const QString& text)
{
    if (text == FText)
        return;
    const QString before = FText;
    const bool drawnWhole = FPrepared && FShown == FText && !(FAlignment & Qt::AlignHCenter);
    FText = text;
    FPrepared = false;
    // Laid out when it is drawn: a panel of a hidden window costs nothing.
    if (!drawnWhole || !isVisible()) {
        update();
        return;
    }
    Prepare();
    if (FShown != FText || (FGrowsWithText && GrownHintWidth() != FHintWidth)) {
        FPrepared = false; // the paint cuts the text or widens the panel
        update();
        return;
    }
    // A text drawn as the last one was up to its first change (the countdown's
    // seconds) is repainted from there.
    update(Pieces().ChangedArea(before, FText, kTextMargin, rect()));
}

void TNodeStatusPanel::SetLook(const QColor& background, bool bold)
{
    if (background == FBackground && bold == FBold)
        return;
    if (bold != FBold)
        FPrepared = false;
    FBackground = background;
    FBold = bold;
    update();
}

int TNodeStatusPanel::GrownHintWidth() const
{
    return std::max(FWidth, FFullWidth + 2 * kTextMargin);
}

QSize TNodeStatusPanel::sizeHint() const
{
    return {FHintWidth, fontMetrics().height() + 2};
}

QSize TNodeStatusPanel::minimumSizeHint() const
{
    return {FWidth, fontMetrics().height() + 2};
}

void TNodeStatusPanel::paintEvent(QPaintEvent* event)
{
    if (!FPrepared) {
        Prepare();
        // A longer message widens its panel (the bar is laid out once for it).
        if (FGrowsWithText) {
            const int hint = GrownHintWidth();
            if (hint != FHintWidth) {
                FHintWidth = hint;
                updateGeometry();
            }
        }
    }
    QPainter p(this);
    if (FTextCameBack)
        p.drawPixmap(0, 0, Picture());
    else
        Draw(p, event->rect());
}

void TNodeStatusPanel::Draw(QPainter& p, const QRect& dirty)
{
    p.fillRect(rect(), FBackground.isValid() ? QBrush(FBackground) : palette().brush(QPalette::Window));
    TTextPieces& pieces = Pieces();
    p.setFont(pieces.Font());
    p.setPen(palette().color(QPalette::ButtonText));
    const int room = width() - 2 * kTextMargin;
    const int x = (FAlignment & Qt::AlignHCenter) ? kTextMargin + (room - FShownWidth) / 2 : kTextMargin;
    pieces.Draw(p, QPointF(x, (height() - pieces.Height()) / 2), FShown, dirty);
}

// Copying a drawn panel costs far less than drawing its text again, and the
// line state comes back to the same few looks with every exchange.
const QPixmap& TNodeStatusPanel::Picture()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The text's colour is in the look: a panel disabled with its window
    // (while a network is detected) draws it grey, and must not keep that.
    const QRgb textColor = palette().color(QPalette::ButtonText).rgba();
    if (const auto it = FPictures.constFind(FText); it != FPictures.constEnd() && it->Background == FBackground
        && it->TextColor == textColor && it->Bold == FBold && it->Pixmap.size() == pixels)
        return it->Pixmap;
    QPixmap picture(pixels);
    picture.setDevicePixelRatio(ratio);
    {
        QPainter p(&picture);
        Draw(p);
    }
    if (FPictures.size() >= 16)
        FPictures.clear();
    return FPictures.insert(FText, {FBackground, textColor, FBold, picture})->Pixmap;
}

void TNodeStatusPanel::resizeEvent(QResizeEvent* event)
{
    FPrepared = false;
    FPictures.clear();
    QWidget::resizeEvent(event);
}

bool TNodeStatusPanel::event(QEvent* event)
{
    // The hint is the whole text, asked for only when the mouse rests on the
    // panel (setting it with every text would cost each change an event).
    if (event->type() == QEvent::ToolTip) {
        if (FText.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), FText, this);
        return true;
    }
    return QWidget::event(event);
}

void TNodeStatusPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        FPrepared = false;
        FPreparedTexts.clear();
        FPictures.clear();
        update();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        FPictures.clear();
        update();
    }
    QWidget::changeEvent(event);
}

void LineStateLook(const QString& text, QColor& background, bool& bold)
{
    bold = true;
    if (text == QLatin1String("WAIT") || text == QLatin1String("TX"))
        background = Qt::yellow;
    else if (text == QLatin1String("RX"))
        background = QColor(0x00, 0xFF, 0x00);
    else if (text == QLatin1String("FAILED"))
        background = Qt::red;
    else {
        background = QColor();
        bold = false;
    }
}
