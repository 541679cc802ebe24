#pragma once
// One panel of the node window's status bar. A new text repaints the panel
// alone and is laid out only when drawn: the bar is laid out again only when
// a panel that follows its text needs more room than it has. The line-state panel changes several times per
// exchange, so its colours are painted here rather than set as a style, and
// each look it comes back to is drawn once and then only copied.
#include "controls/TextPiecesView.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QWidget>

class TNodeStatusPanel : public QWidget {
public:
    // width: the panel's least width; growsWithText: it widens for a longer
    // text instead of cutting it (the others share the bar's stretch).
    TNodeStatusPanel(QWidget* parent, int width, bool growsWithText, Qt::Alignment alignment = Qt::AlignLeft);

    QString text() const { return FText; }
    // The text; the panel's hint shows it whole.
    void SetText(const QString& text);
    // A background of its own (invalid: the bar's) and bold text.
    void SetLook(const QColor& background, bool bold);
    QColor Background() const { return FBackground; }
    bool Bold() const { return FBold; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont TextFont() const;
    // The text as drawn: measured once per text, size or look, not per paint.
    void Prepare();
    // The width a panel that grows with its text asks for the prepared text.
    int GrownHintWidth() const;
    // The pieces of the current look's font.
    TTextPieces& Pieces();
    // The panel; pieces of the text that cannot reach into `dirty` (null: all) are left out.
    void Draw(QPainter& painter, const QRect& dirty = {});
    // The panel as drawn for the current text and look, at the current size:
    // kept only for texts that come back (a countdown's never do).
    const QPixmap& Picture();

    struct TPrepared {
        QString Shown;
        int ShownWidth = 0;
        int FullWidth = 0;
        int Room = 0;
    };
    QString FText;
    QString FShown; // the text, cut to the panel's room
    int FShownWidth = 0;
    int FFullWidth = 0;
    TTextPieces FPieces[2]; // plain, bold
    QHash<QString, TPrepared> FPreparedTexts;
    // By text: the line state's texts each come with their own look.
    struct TPicture {
        QColor Background;
        QRgb TextColor = 0;
        bool Bold = false;
        QPixmap Pixmap;
    };
    QHash<QString, TPicture> FPictures;
    bool FPrepared = false;
    bool FTextCameBack = false;
    QColor FBackground;
    bool FBold = false;
    int FWidth;
    bool FGrowsWithText;
    Qt::Alignment FAlignment;
    int FHintWidth;
};

// The line state's look: "WAIT" and "TX" yellow, "RX" green, "FAILED" red,
// each bold; any other text plain on the bar's colour (an invalid colour).
void LineStateLook(const QString& text, QColor& background, bool& bold);
