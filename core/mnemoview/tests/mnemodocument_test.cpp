// The mnemo's document on its own: read from a file and written back with no
// widget made, objects kept as elements by a loader that makes no controls.

#include "mnemodocument.h"

#include "mnemoxml.h"
#include "sxutils.h"

#include "qtgtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

// An object that is its stored element: it writes back what it read.
class ElementItem : public TMnemoItem
{
public:
    // The element must hold a readable ID, because the parsed value is dereferenced without a
    // check.
    explicit ElementItem(const QDomElement &e) : m_id(*sx::ParseGuid(mnxml::ChildText(e, "ID")))
    {
        // The deep import copies the element into a document of its own, so the item stays whole
        // after the file's document is gone.
        m_doc.appendChild(m_doc.importNode(e, true));
    }
    // With no control, no name and empty bounds, the item gives the document nothing but its ID
    // and its stored element. Saving must therefore rely on SaveToXML alone.
    QWidget *Control() const override { return nullptr; }
    const TMOInterfaces &Intf() const override { return m_intf; }
    QUuid ID() const override { return m_id; }
    QString Name() const override { return {}; }
    void SetName(const QString &) override {}
    QRectF Bounds() const override { return {}; }
    void SetBounds(const QRectF &) override {}
    void SetScale(double) override {}
    bool SaveToXML(QDomElement parent) override
    {
        // A node can be appended only within its own document, so the stored element is imported
        // again into the one being written. The stored copy stays as it is, and the item can be
        // saved more than once.
        parent.appendChild(parent.ownerDocument().importNode(m_doc.documentElement(), true));
        return true;
    }
    void LoadFromXML(const QDomElement &, bool) override {}
    void SetID(const QUuid &) override {}

private:
    QDomDocument m_doc;
    QUuid m_id;
    TMOInterfaces m_intf;
};

// An unreadable file gives empty bytes. Two such results would compare equal, so the test also
// looks for a known fragment in the saved text.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The edit time may differ between two saves and would spoil the comparison. The pattern stops at
// the next angle bracket, so it removes this element alone.
QByteArray WithoutEditTime(QByteArray text)
{
    return QString::fromUtf8(text)
        .remove(QRegularExpression(QStringLiteral("<LastEditTime>[^<]*</LastEditTime>")))
        .toUtf8();
}

const QUuid MnemoID = sx::Guid("{0A1B2C3D-3333-4222-8333-444455556666}");

// Objects of the known class load; others are kept as stored.
void UseElementLoader(TMnemoDocument &doc)
{
    // The lambda refers to the document that holds it, so that document must stay where it is. A
    // throw is how a loader refuses an object: the document then keeps the element as stored and
    // goes on with the rest.
    doc.loadObject = [&doc](const QDomElement &c, int) {
        if (c.attribute(QStringLiteral("ClassID")) !=
            QStringLiteral("{11111111-0000-4000-8000-000000000001}"))
            throw TMnemoError(QStringLiteral("Не найден класс"));
        doc.AddObject(std::make_unique<ElementItem>(c));
    };
}

TEST(MnemoDocument, ReadsAndWritesAFileBackUnchangedWithoutAWidget)
{
    const QString folder = qEnvironmentVariable("SCOPIX_TEST_WORK") + QStringLiteral("/document");
    // The folder is emptied because QFile::copy does not overwrite; a second.xml from an earlier
    // run would make the copy fail.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString first = folder + QStringLiteral("/first.xml");
    const QString second = folder + QStringLiteral("/second.xml");
    // The sample holds one control of the known class and one of a class the loader refuses. The
    // group's only member is the refused one, so the group survives only if kept controls still
    // count. The nested property has an attribute and text, to show that content the document does
    // not understand is written back too.
    const QString xml =
        QStringLiteral(
            "<Mnemo ID=\"%1\"><Name>Схема</Name><Comments>к</Comments><BkColor>255</BkColor>"
            "<Width>640</Width><Height>480</Height><Engineering>false</Engineering>"
            "<Scaleable>true</Scaleable><PopUp>true</PopUp>"
            "<ParamList><FlowletPar>$00$01$02$000A</FlowletPar></ParamList><Controls>"
            "<Control "
            "ClassID=\"{11111111-0000-4000-8000-000000000001}\"><ID>{0C000000-0000-4000-8000-"
            "000000000001}</ID><Left>1</Left><Top>2</Top><Width>3</Width><Height>4</Height>"
            "<Name>Свой</Name><Properties><P a=\"1\">x</P></Properties></Control>"
            "<Control "
            "ClassID=\"{22222222-0000-4000-8000-000000000002}\"><ID>{0C000000-0000-4000-8000-"
            "000000000002}</ID><Left>5</Left><Top>6</Top><Width>7</Width><Height>8</Height>"
            "<Name>Чужой</Name><Properties/></Control></Controls><Groups>"
            "<Group ID=\"{6A000000-0000-4000-8000-000000000009}\"><Name>Г</Name>"
            "<HideInDesign>true</HideInDesign>"
            "<Control ID=\"{0C000000-0000-4000-8000-000000000002}\"/></Group></Groups></Mnemo>")
            .arg(sx::GuidToString(MnemoID));
    {
        // The inner block closes the file, so its bytes are on disk before the document reads it.
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
    }
    // The hand-written file in the program's own layout first.
    {
        TMnemoDocument doc(MnemoID);
        UseElementLoader(doc);
        doc.SetFileName(first);
        ASSERT_TRUE(doc.Load()) << doc.Data().LoadErrors.join('\n').toStdString();
        ASSERT_TRUE(doc.Save());
    }
    // After the first save the file has the layout the program writes. The copy is loaded and
    // saved again while first.xml stays as the reference, so a difference means that reading or
    // writing changed something, not that the hand-written spacing did.
    ASSERT_TRUE(QFile::copy(first, second));

    TMnemoDocument doc(MnemoID);
    UseElementLoader(doc);
    doc.SetFileName(second);
    ASSERT_TRUE(doc.Load());
    // One control was loaded and one was kept. Load still returned true, so a refused class does
    // not count as a failed load.
    EXPECT_EQ(doc.ObjectCount(), 1);
    EXPECT_EQ(doc.Data().KeptControls.size(), 1);
    EXPECT_EQ(doc.Data().Groups.count(), 1);
    EXPECT_EQ(doc.Data().Header.Name, QStringLiteral("Схема"));
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(WithoutEditTime(ReadBytes(second)), WithoutEditTime(ReadBytes(first)));
    EXPECT_TRUE(ReadBytes(second).contains("<P a=\"1\">x</P>"));
    // This looks at the whole process, so a widget left alive by another test in it would fail the
    // check as well.
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

} // namespace
