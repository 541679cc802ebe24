// The picture table: every name resolves to a resource that is a PNG of the
// size the table promises, and the index and device lookups pick the right one.
#include "controls/PHControlBinding.h"
#include "controls/ProgramPictures.h"
#include "core/HARTDeviceCodes.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Width and height from the PNG's own header, read without Qt's image code.
bool PngSize(const QString& path, int& width, int& height)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
    // type at offset 12, then the width at 16 and the height at 20.
    const QByteArray head = f.read(24);
    // The length is tested first, so every index used below lies inside the array. A short or
    // foreign file gives false instead of a meaningless size.
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return false;
    // PNG stores its numbers with the highest byte first. Each byte passes through uchar because a
    // plain char may be signed: 0x80 would widen to 0xFFFFFF80 and spoil the higher bytes. The
    // bytes 00 00 01 2C give 300.
    auto be32 = [&head](int at) {
        return (quint32(uchar(head[at])) << 24) | (quint32(uchar(head[at + 1])) << 16)
               | (quint32(uchar(head[at + 2])) << 8) | quint32(uchar(head[at + 3]));
    };
    // Written only on success; after a false return the caller's variables keep their old values.
    width = int(be32(16));
    height = int(be32(20));
    return true;
}

} // namespace

TEST(ProgramPictures, EveryNameIsAPngOfItsSize)
{
    QSet<QString> names;
    // An empty table would let the loop below pass without a single check.
    ASSERT_FALSE(ProgramPictures().empty());
    for (const TProgramPicture& picture : ProgramPictures()) {
        const QString name = QLatin1String(picture.Name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(names.contains(name)) << "listed twice";
        names.insert(name);
        const QString path = ProgramPicturePath(name);
        ASSERT_FALSE(path.isEmpty());
        // The group decides the folder, so a picture filed under the wrong group fails here even
        // if its file exists.
        EXPECT_TRUE(path.startsWith(picture.Group == ppg_DevicePicture ? ":/pictures/" : ":/icons/"));
        int w = 0, h = 0;
        ASSERT_TRUE(PngSize(path, w, h)) << path.toStdString();
        EXPECT_EQ(w, picture.Width);
        EXPECT_EQ(h, picture.Height);
    }
    // An unknown name and a null name both give an empty path, which callers can test for.
    EXPECT_TRUE(ProgramPicturePath(QStringLiteral("no_such_picture")).isEmpty());
    EXPECT_TRUE(ProgramPicturePath(QString()).isEmpty());
}

TEST(ProgramPictures, StateImagesAreSixDistinctPictures)
{
    QSet<QString> paths;
    for (TMyImageIndexType kind : { tmi_Empty, tmi_Valid, tmi_NotValid, tmi_Changed, tmi_Insecure, tmi_Refused }) {
        const QString path = StateImagePath(kind);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        paths.insert(path);
    }
    // Existence alone would not notice two kinds sharing one picture; the set would then hold five
    // paths.
    EXPECT_EQ(paths.size(), 6);
    // An index outside the kinds gives an empty path; it is not clamped to the nearest kind.
    EXPECT_TRUE(StateImagePath(-1).isEmpty());
    EXPECT_TRUE(StateImagePath(6).isEmpty());
    // A value the device refused: the parameter list's own mark.
    EXPECT_EQ(StateImagePath(tmi_Refused), ProgramPicturePath(QStringLiteral("param_refused")));
    EXPECT_EQ(StateImagePath(tmi_NotValid), ProgramPicturePath(QStringLiteral("state_not_valid")));
    EXPECT_EQ(StateImagePath(tmi_Changed), ProgramPicturePath(QStringLiteral("state_changed")));
}

// The two lists number their marks differently: 2 is list_wrong in one and param_ok in the other,
// and the refused mark is 6 in one and 5 in the other. An index must therefore go to the function
// of its own list.
TEST(ProgramPictures, RowMarksByIndex)
{
    struct TCase {
        int Index;
        const char* List;  // table list views
        const char* Param; // parameter list
    };
    // A nullptr stands for an empty path. The rows -1 and 9 lie beyond both lists, and 3 and 4
    // share one picture in the table lists.
    const TCase cases[] = {
        { -1, nullptr, nullptr },
        { 0, "list_downloaded", nullptr },
        { 1, "list_ok", "param_applied" },
        { 2, "list_wrong", "param_ok" },
        { 3, "list_changed", "param_not_in_device" },
        { 4, "list_changed", nullptr },
        { 5, "list_not_initialized", "param_refused" },
        { 6, "param_refused", nullptr },
        { 7, nullptr, "param_read_only" },
        { 8, nullptr, "param_saved" },
        { 9, nullptr, nullptr },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_EQ(ListStateImagePath(c.Index), c.List ? ProgramPicturePath(QLatin1String(c.List)) : QString());
        EXPECT_EQ(ParameterStateImagePath(c.Index), c.Param ? ProgramPicturePath(QLatin1String(c.Param)) : QString());
    }
}

TEST(ProgramPictures, DevicePictureByIdentity)
{
    using namespace hartcodes;
    struct TCase {
        uint8_t Manufacturer;
        uint8_t Type;
        bool Tessamount;
        TDevicePictureKind Kind;
    };
    // The Tessamount flag outweighs the plain type picture: P350 and PQ450 then share one kind,
    // while KR610 has its own. ZB710 has no picture of its own and falls back to the maker's
    // general one.
    const TCase cases[] = {
        { kMakerManufacturerCode, kDevTypeP350, false, dpk_P350 },
        { kMakerManufacturerCode, kDevTypePL350, false, dpk_PL350 },
        { kMakerManufacturerCode, kDevTypePQ450, false, dpk_PQ450 },
        { kMakerManufacturerCode, kDevTypeKR610, false, dpk_KR610 },
        { kMakerManufacturerCode, kDevTypeP350, true, dpk_TessamountY45 },
        { kMakerManufacturerCode, kDevTypePQ450, true, dpk_TessamountY45 },
        { kMakerManufacturerCode, kDevTypeKR610, true, dpk_TessamountKR610 },
        { kMakerManufacturerCode, kDevTypeZB710, false, dpk_ZorGeneric },
        // the same type code from another maker is not ours
        { kPartnerManufacturerCode, kDevTypeP350, false, dpk_GenericHART },
        { 0x26, 0x05, false, dpk_GenericHART },
    };
    QSet<QString> paths;
    for (const TCase& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(c.Type));
        const TDevicePictureKind kind = DevicePictureKindFor(c.Manufacturer, c.Type, c.Tessamount);
        EXPECT_EQ(kind, c.Kind);
        const QString path = DevicePicturePath(kind);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        paths.insert(path);
    }
    // Ten cases give eight paths, because the Y45 and the generic HART kinds are each expected
    // twice.
    EXPECT_EQ(paths.size(), 8); // every kind but none has its own picture
    EXPECT_TRUE(DevicePicturePath(dpk_None).isEmpty());
}
