// The helpers: vector texts, picture listings, textures, materials, copying
// into the model folder, quality texts.

#include "messages.h"
#include "solidfigmisc.h"

#include "fulldisk.h"
#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace solidfig;

namespace {

// Tests the free functions of solidfigmisc.h on temporary folders and small material libraries.
// Write and Read handle whole files, so a test can compare contents before and after a copy.
// CopyFileQZ asks through message boxes, which MessageScript answers and records: an answer has to
// be pushed before the call that asks, and the records are cleared where a test counts them
// afresh.
QString Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// A file that cannot be opened reads as empty, the same as an empty one.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SolidFigVectorText, WritesTruncatedShortestTexts)
{
    const struct
    {
        Vector3 v;
        const char *text;
    } cases[] = {
        {{0, 1, 0}, "{0;1;0}"},
        {{0.4f, -0.255f, 5}, "{0.4;-0.25;5}"},
        {{0.289f, 0, -1}, "{0.28;0;-1}"},
        // A stored 0.29 is 0.28999999… in binary and stays 0.29.
        {{0.29f, -0.29f, 1.15f}, "{0.29;-0.29;1.15}"},
        // Nothing left of a small negative: never "-0".
        {{-0.001f, -0.009f, 0.004f}, "{0;0;0}"},
        {{100.999f, -12.5f, 1e-7f}, "{100.99;-12.5;0}"},
    };
    // The last case also covers size: 100.999 is cut to 100.99, and 1e-7 becomes a plain 0 and no
    // text with an exponent.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TransVectToStr(c.v), c.text);
    }
}

TEST(SolidFigVectorText, ReadsSkippingTheFirstCharacter)
{
    const struct
    {
        const char *text;
        Vector3 v;
    } good[] = {
        {"{1.5;-2;3}", {1.5f, -2, 3}},
        {"(1.5;-2;3}", {1.5f, -2, 3}},
        {"{0.28;0;-1}", {0.28f, 0, -1}},
        {"{1;2;3}trailing", {1, 2, 3}},
    };
    for (const auto &c : good) {
        SCOPED_TRACE(c.text);
        // The first character is skipped without a look, so a round bracket does as well. Reading
        // ends at the closing brace, and what follows is ignored.
        EXPECT_EQ(TransStrToVect(c.text), c.v);
        float x = 0, y = 0, z = 0;
        TransStrToCoord(c.text, x, y, z);
        // Both readers have to give the same numbers for the same text.
        EXPECT_EQ((Vector3{x, y, z}), c.v);
    }
    // In turn: two numbers, no closing brace, an empty first number, a letter, no text at all, and
    // an empty third number.
    for (const char *bad : {"{1.5;-2}", "{1.5;-2;3", "{;1;2}", "{1;x;2}", "", "{1;2;}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TransStrToVect(bad), EConvertError);
    }
}

TEST(SolidFigMisc, VariantTextsAndQualityBits)
{
    // An unset variant is an empty text and no error.
    EXPECT_EQ(OleVariantToString(QVariant()), "");
    EXPECT_EQ(OleVariantToString(QVariant(QString("abc"))), "abc");
    EXPECT_EQ(OleVariantToString(QVariant(12)), "12");
    for (TQualityBits q : {qb4bit, qb8bit, qb16bit, qb24bit, qb32bit})
        EXPECT_EQ(StrToQualityBits(QualityBitsToStr(q)), q);
    EXPECT_EQ(QualityBitsToStr(qb24bit), "qb24bit");
    // Unknown names fall back to qb16bit. The match is exact in case: QB8BIT is unknown as well,
    // or it would give qb8bit.
    EXPECT_EQ(StrToQualityBits("qb64bit"), qb16bit);
    EXPECT_EQ(StrToQualityBits("QB8BIT"), qb16bit);
}

TEST(SolidFigMisc, ListsPicturesOnlyWithAnEmptyFirstEntry)
{
    QTemporaryDir dir;
    for (const char *name : {"A.BMP", "b.jpeg", "c.txt", "d.ico", "e.Gif", "f.png"})
        Write(dir.filePath(name), "x");
    // A folder with a picture's extension must not be listed.
    QDir(dir.path()).mkdir("d.bmp");
    // The old content has to go: the list is replaced, not extended.
    QStringList list = {"stale"};
    GetNameImagesInFolder(dir.path() + '/', list);
    EXPECT_EQ(list, (QStringList{"", "A.BMP", "b.jpeg", "d.ico", "e.Gif"}));
    // A missing folder still gives the empty entry, which stands for no picture.
    GetNameImagesInFolder(dir.filePath("missing/"), list);
    EXPECT_EQ(list, QStringList{""});
}

TEST(SolidFigMisc, LoadsTexturesIntoTheLastMaterialAndNeverThrows)
{
    QTemporaryDir dir;
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    const QString png = dir.filePath("t.png");
    ASSERT_TRUE(pic.save(png));
    const QString bmp = dir.filePath("t.bmp");
    ASSERT_TRUE(pic.save(bmp));
    // Listed formats the platform cannot read fail like a broken file.
    const QString pcx = Write(dir.filePath("t.pcx"), "not a picture");
    const QString wmf = Write(dir.filePath("t.wmf"), "not a picture");

    scene3d::MaterialLibrary lib;
    QImage image;
    // The texture goes into the last material, so an empty library is a failure and not a crash.
    EXPECT_FALSE(DoLoadTexture(lib, png, &image)) << "no material";
    // Two materials, so the checks can tell the last one from the others.
    lib.add();
    scene3d::Material &last = lib.add();
    // The file is readable; the missing image alone makes the call fail.
    EXPECT_FALSE(DoLoadTexture(lib, png, nullptr));
    EXPECT_FALSE(DoLoadTexture(lib, dir.filePath("none.png"), &image));
    EXPECT_FALSE(DoLoadTexture(lib, pcx, &image));
    EXPECT_FALSE(DoLoadTexture(lib, wmf, &image));
    EXPECT_FALSE(DoLoadTexture(lib, dir.path(), &image));
    // None of the failures above may leave the texture switched on.
    EXPECT_FALSE(last.textureEnabled);
    EXPECT_TRUE(DoLoadTexture(lib, bmp, &image));
    EXPECT_EQ(image.size(), QSize(4, 4));
    EXPECT_TRUE(last.textureEnabled);
    EXPECT_EQ(last.texture.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(lib.at(0).textureEnabled);
    DoTextureClear(lib);
    EXPECT_FALSE(last.textureEnabled);
}

TEST(SolidFigMisc, MaterialsTakeColoursModesAndBindings)
{
    scene3d::MaterialLibrary lib;
    lib.add();
    lib.add();
    // The low byte is red: 0x8080FF is red FF, green 80, blue 80, and 0xFFFF80 is red 80, green
    // FF, blue FF.
    SetMaterialAmbient(lib, 0x8080FF);
    SetMaterialDiffuse(lib, 0xFFFF80);
    // 7 is no known mode and gives Fill. It comes after 2, so it has to set Fill and cannot just
    // leave Points standing.
    for (const std::uint8_t mode : {0, 1, 2, 7}) {
        SetWireFillFrame(mode, lib);
        const auto want = mode == 1   ? scene3d::PolygonMode::Lines
                          : mode == 2 ? scene3d::PolygonMode::Points
                                      : scene3d::PolygonMode::Fill;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(lib.at(i).frontMode, want);
            EXPECT_EQ(lib.at(i).backMode, want);
        }
    }
    DoWireFrame(lib);
    EXPECT_EQ(lib.at(1).backMode, scene3d::PolygonMode::Lines);
    DoFill(lib);
    EXPECT_EQ(lib.at(1).backMode, scene3d::PolygonMode::Fill);
    // Checked after the mode changes, which must leave the colours alone.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lib.at(i).frontAmbient, QColor(0xFF, 0x80, 0x80));
        EXPECT_EQ(lib.at(i).backAmbient, QColor(0xFF, 0x80, 0x80));
        EXPECT_EQ(lib.at(i).frontDiffuse, QColor(0x80, 0xFF, 0xFF));
        EXPECT_EQ(lib.at(i).backDiffuse, QColor(0x80, 0xFF, 0xFF));
    }

    scene3d::Cylinder top;
    auto *child = top.add<scene3d::Sphere>();
    auto *grandchild = child->add<scene3d::Cube>();
    SetMaterialToFigure(&top, lib, lib.at(1));
    EXPECT_EQ(top.materialLibrary, &lib);
    // The name comes from the library, which counts from 0, so the second material is
    // LibMaterial1.
    EXPECT_EQ(top.materialName, "LibMaterial1");
    EXPECT_EQ(child->materialName, "LibMaterial1");
    EXPECT_EQ(grandchild->materialLibrary, nullptr) << "direct children only";
    // A null figure is accepted and nothing happens.
    SetMaterialToFigure(nullptr, lib, lib.at(0));
}

TEST(SolidFigMisc, CopyFileAsksBeforeOverwriting)
{
    using scopix::MessageScript::pushAnswer;
    using scopix::MessageScript::records;
    QTemporaryDir dir;
    const QString source = Write(dir.filePath("model.3ds"), "new");
    const QString target = dir.filePath("proj/Scopix/GLScene/model.3ds");
    // The script is shared between tests, so leftovers of an earlier one would spoil the counts.
    scopix::MessageScript::clear();

    // Missing folders are made.
    EXPECT_TRUE(CopyFileQZ(source, target));
    EXPECT_EQ(Read(target), "new");
    // With no file at the target there is nothing to ask.
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(QFileInfo(target).isWritable());

    Write(target, "old");
    pushAnswer(QMessageBox::No);
    // A refusal keeps the old file but still returns true: the target exists, and the caller can
    // go on with it.
    EXPECT_TRUE(CopyFileQZ(source, target));
    EXPECT_EQ(Read(target), "old");
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records()[0].caption, "Переписать файл ?");
    EXPECT_EQ(records()[0].text,
              "Файл " + target + " существует\n\rПереписать существующий файл ?");
    EXPECT_EQ(records()[0].icon, QMessageBox::Question);

    pushAnswer(QMessageBox::Yes);
    EXPECT_TRUE(CopyFileQZ(source, target));
    EXPECT_EQ(Read(target), "new");

    // Drops the two questions recorded so far, so the error below is the first record.
    scopix::MessageScript::clear();
    const QString missing = dir.filePath("none.3ds");
    const QString other = dir.filePath("other.3ds");
    // The target does not exist either, so no question comes first, just the error.
    EXPECT_FALSE(CopyFileQZ(missing, other));
    EXPECT_FALSE(QFileInfo::exists(other));
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records()[0].caption, "Ошибка !");
    EXPECT_EQ(records()[0].text, "Не удалось скопировать файл " + missing + "\n\r в файл " + other);
    EXPECT_EQ(records()[0].icon, QMessageBox::Critical);
}

TEST(SolidFigMisc, CopyFileOnAFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString source = Write(dir.filePath("model.3ds"), QByteArray(100000, 'n'));
    const QString target = Write(dir.filePath("copy.3ds"), "old");
    scopix::MessageScript::clear();
    // The target exists, so the question comes before the copy; it is record 0 and the error
    // record 1.
    scopix::MessageScript::pushAnswer(QMessageBox::Yes);
    {
        FullDisk full;
        // If the disk were not full the copy would succeed and the test would say nothing, so it
        // stops here.
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(CopyFileQZ(source, target));
    }
    // The old content survives, so the target is not given up before the new copy is complete.
    EXPECT_EQ(Read(target), "old");
    ASSERT_EQ(scopix::MessageScript::records().size(), 2);
    EXPECT_EQ(scopix::MessageScript::records()[1].caption, "Ошибка !");
}
