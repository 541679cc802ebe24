#pragma once
// The lines of a text file held in memory, for every text reader of the
// program (parameter and table files, the KR610 echo CSV, settings files).
//
// The file is never copied or split into a list: the constructor walks its
// lines once, and a line longer than the reader's limit (a file of another
// kind, or a damaged one) stops that walk at once, looking no further than
// the limit. Where the reader asks, a last line that holds text but no line
// end refuses the file too: the file was cut off in the middle of a row. A
// refused file hands out no line, so nothing of it is ever half taken.
//
// Lines end with LF or CR LF (and, where asked, a lone CR); a final line end
// starts no further line; a UTF-8 byte-order mark at the start is skipped.
#include <QByteArrayView>
#include <QString>

#include <iterator>

struct TTextLineRules {
    // The longest line the form holds, without its line end.
    qsizetype MaxLineBytes = 4096;
    // A last line with anything but blanks and no line end is a cut-off file.
    bool LastLineMustEnd = false;
    // A CR not followed by LF ends a line too; otherwise it is text.
    bool LoneCrEndsLine = false;
};

// "“name”, line N: why" (the file name without its folder; no name: "Line N: why").
QString FileLineText(const QString& fileName, int line, const QString& why);

// How the rows of a file write the numbers of one column: the digits after
// the decimal mark ('.' or ','; -1: none), where every row seen gives the
// same. A last row without its line end may have been cut inside its last
// number (35 of 350,00, 30,0 of 30,00): a number of another form than every
// row before it gives was cut there; one of the same form is whole as far as
// the file can tell.
class TColumnNumberForm {
public:
    void See(QStringView number);
    // Of the form every row seen gives; any, before a row or after rows of several forms.
    bool Fits(QStringView number) const;
    // That form's decimals (-1: no decimal mark); meaningful where Fits could refuse.
    int Decimals() const { return FDecimals; }
    static int DecimalsOf(QStringView number);

private:
    int FRows = 0;
    int FDecimals = -1;
    bool FMixed = false;
};

class TTextLines {
public:
    enum TRefusal { tl_None, tl_LineTooLong, tl_CutOff };

    struct TLine {
        int Number = 0; // 1-based
        QByteArrayView Bytes; // without the line end
        // A line end follows. A last line without one is whole only where
        // its reader finds every field of its row in it; else it was cut off.
        bool Ended = true;
        // The line is the last and ends in a CR without its LF: whole, but
        // not as a saver ends it.
        bool CrWithoutLf = false;
        // The last line, not ended as every saver ends it (no line end, or a
        // CR without its LF): a reader takes it only whole, and says so.
        bool EndMissing() const { return !Ended || CrWithoutLf; }
    };

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TLine;
        using difference_type = std::ptrdiff_t;
        using pointer = const TLine*;
        using reference = const TLine&;

        reference operator*() const { return FLine; }
        pointer operator->() const { return &FLine; }
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const { return FNext == o.FNext && FLine.Number == o.FLine.Number; }

    private:
        friend class TTextLines;
        const_iterator(const TTextLines* owner, qsizetype from);
        const TTextLines* FOwner = nullptr;
        qsizetype FNext = 0;
        TLine FLine;
    };

    // The view must outlive this object.
    TTextLines(QByteArrayView bytes, const TTextLineRules& rules);

    bool Ok() const { return FRefusal == tl_None; }
    TRefusal Refusal() const { return FRefusal; }
    // The line that refused the file (1-based), 0 when none did.
    int RefusedLine() const { return FRefusedLine; }
    // Why the file was refused, without the file and the line; empty when it is not.
    QString RefusalWhy() const;
    // Why a last line without its line end that is no whole row is refused.
    static QString CutOffWhy();
    // Names the file, the line and why; empty when the file is not refused.
    QString RefusalText(const QString& fileName) const;

    // Lines of the file, blank ones too (0 for a refused file).
    int Count() const { return FCount; }
    // Lines holding anything but blanks.
    int NonBlankCount() const { return FNonBlank; }
    // The whole file is UTF-8; otherwise Decode takes each byte as Latin-1.
    bool Utf8() const { return FUtf8; }
    QString Decode(QByteArrayView line) const;
    // Nothing but blanks (space, tab, CR, VT, FF).
    static bool IsBlank(QByteArrayView line);
    // Decodes lines until `count` are decoded or the file ends.
    QStringList FirstLines(int count) const;

    // The lines in order; none for a refused file.
    const_iterator begin() const;
    const_iterator end() const;

private:
    QByteArrayView FData;
    TTextLineRules FRules;
    TRefusal FRefusal = tl_None;
    int FRefusedLine = 0;
    int FCount = 0;
    int FNonBlank = 0;
    bool FUtf8 = true;
};
