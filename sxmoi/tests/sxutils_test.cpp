/*
 * Checks the text, number, colour, file and XML helpers on which stored data depends. Most tests
 * run a table of inputs against exact results, so a change in one digit, one letter's case or one
 * rounding step shows up. Parsers return an empty optional for bad input, and the tests look for
 * that rather than for a default value. The depth test passes its own small limit to keep the
 * samples short.
 */
#include "sxutils.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

#include <limits>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>

using namespace sx;

TEST(SxUtils, GuidText)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{a5b9288f-2396-4bae-8679-e3b30f700c39}"));
    // Output is upper case whatever the input was, while parsing takes either case, with or
    // without braces.
    EXPECT_EQ(GuidToString(id), QStringLiteral("{A5B9288F-2396-4BAE-8679-E3B30F700C39}"));
    EXPECT_EQ(GuidToPlainString(id), QStringLiteral("A5B9288F-2396-4BAE-8679-E3B30F700C39"));
    EXPECT_EQ(ParseGuid(QStringLiteral("A5B9288F-2396-4BAE-8679-E3B30F700C39")), id);
    EXPECT_EQ(ParseGuid(QStringLiteral("{a5b9288f-2396-4bae-8679-e3b30f700c39}")), id);
    // The last three texts are one digit short, end in a letter that is not hex, and have a plus
    // sign in place of a dash.
    for (const char *bad :
         {"", "{}", "not-a-guid", "{A5B9288F-2396-4BAE-8679-E3B30F700C3}",
          "{A5B9288F-2396-4BAE-8679-E3B30F700C3Z}", "{A5B9288F+2396-4BAE-8679-E3B30F700C39}"})
        EXPECT_FALSE(ParseGuid(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(SxUtils, Hex)
{
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(BytesToHex(QByteArray("\x00\x1f\xab", 3)), QStringLiteral("001FAB"));
    EXPECT_EQ(HexToBytes(QStringLiteral("001fab")), QByteArray("\x00\x1f\xab", 3));
    // A lone digit is half a byte, so an odd count is refused rather than padded.
    EXPECT_FALSE(HexToBytes(QStringLiteral("0")).has_value());
    EXPECT_FALSE(HexToBytes(QStringLiteral("0G")).has_value());
}

TEST(SxUtils, RealsAreWrittenInTheCLocale)
{
    // If the locale is not installed, setlocale changes nothing and the checks still hold.
    std::setlocale(LC_ALL, "ru_RU.UTF-8"); // a comma locale, where installed
    struct Case
    {
        double v;
        const char *text;
    };
    for (const Case c : {Case{1.5, "1.5"}, Case{20, "20"}, Case{-0.25, "-0.25"}, Case{0, "0"},
                         Case{100000, "100000"}, Case{0.1, "0.1"}, Case{1e-7, "1E-7"}})
        EXPECT_EQ(FormatReal(c.v), QString::fromLatin1(c.text));
    // A float must be written with its own short digits. Widened to double first, 0.1f would show
    // as about 0.10000000149.
    EXPECT_EQ(FormatReal(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(FormatReal(3.3f), QStringLiteral("3.3"));
    EXPECT_EQ(ParseReal(QStringLiteral("1.5")), 1.5);
    // A comma is read as a decimal point, and the next check shows that spaces around a number are
    // ignored.
    EXPECT_EQ(ParseReal(QStringLiteral("1,5")), 1.5);
    EXPECT_EQ(ParseReal(QStringLiteral(" -2E3 ")), -2000.0);
    EXPECT_FALSE(ParseReal(QStringLiteral("1.5x")).has_value());
    EXPECT_FALSE(ParseReal(QString()).has_value());
    // Only finite numbers; the texts FormatReal writes for the others come
    // back through ParseRealOrSpecial.
    for (const char *t : {"nan", "NAN", "inf", "-INF", "infinity", "1e400"})
        EXPECT_FALSE(ParseReal(QString::fromLatin1(t)).has_value()) << t;
    // Should the text fail to parse, value_or gives 0, which is not NaN, so the check fails
    // instead of reading an empty optional.
    EXPECT_TRUE(std::isnan(ParseRealOrSpecial(FormatReal(std::nan(""))).value_or(0)));
    EXPECT_EQ(ParseRealOrSpecial(FormatReal(-HUGE_VAL)), -HUGE_VAL);
    EXPECT_EQ(ParseRealOrSpecial(QStringLiteral("2,5")), 2.5);
    // Digits of other scripts are no number; a long one is read whole.
    EXPECT_FALSE(ParseReal(QStringLiteral("１")).has_value());
    EXPECT_FALSE(ParseReal(QStringLiteral("2²")).has_value());
    // With 90 zeros after the point the digit stands at place 91, hence 1e-91. A parser with a
    // short fixed buffer would lose it.
    EXPECT_EQ(ParseReal(QStringLiteral("0.") + QString(90, QLatin1Char('0')) + QStringLiteral("1")),
              1e-91);
    // The locale belongs to the whole process, so it is reset before other tests run.
    std::setlocale(LC_ALL, "C");
}

TEST(SxUtils, Bools)
{
    EXPECT_EQ(ParseBool(QStringLiteral("TRUE")), true);
    EXPECT_EQ(ParseBool(QStringLiteral("False")), false);
    // -1 reads as true, and a word outside the accepted set gives no value rather than false.
    EXPECT_EQ(ParseBool(QStringLiteral("-1")), true);
    EXPECT_EQ(ParseBool(QStringLiteral("0")), false);
    EXPECT_FALSE(ParseBool(QStringLiteral("yes")).has_value());
}

TEST(SxUtils, WindowsColours)
{
    // Windows keeps red in the lowest byte and blue in the third, the reverse of the usual RRGGBB:
    // 0x0000FF is pure red, and pure blue is 0xFF0000.
    EXPECT_EQ(ColorFromWin(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorToWin(QColor(0, 0, 255)), 0xFF0000u);
    // A high byte of FF marks a system colour index instead of a mix of red, green and blue.
    EXPECT_EQ(ColorFromWin(0xFF00000F), QColor(0xD4, 0xD0, 0xC8)); // clBtnFace
}

TEST(SxUtils, RoundsHalvesToEven)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding up would give 3
    // and 4.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.6), 3);
}

// A mnemo object stored with <Width>8.1e109</Width> reached the conversion.
TEST(SxUtils, RoundingOutsideIntStopsAtItsEnds)
{
    // Converting a double outside the range of int is undefined in C++, so the value has to be
    // limited before the cast.
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        int expected;
    } cases[] = {
        {8.1e109, Max},
        {-1e300, Min},
        {inf, Max},
        {-inf, Min},
        {2147483647.4, Max},
        {2147483648.0, Max},
        {-2147483648.6, Min},
        {-2147483647.0, -2147483647},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

TEST(SxUtils, FixedNotationWithSignificantDigits)
{
    // precision limits the significant digits and digits sets the decimals shown. 1234567.891 with
    // 8 keeps 1234567.9 and is padded to 1234567.90, while 123456789 needs nine digits before the
    // point and switches to an exponent. 9999999.5 with 7 rounds up to eight digits and switches
    // as well. Halves go away from zero here, so 12.125 gives 12.13, and a result of zero loses
    // its minus sign.
    const struct
    {
        double v;
        int precision, digits;
        const char *text;
    } cases[] = {
        {0, 8, 2, "0.00"},
        {1.5, 8, 2, "1.50"},
        {123456.789, 8, 2, "123456.79"},
        {1234567.891, 8, 2, "1234567.90"},
        {12345678.9, 8, 2, "12345679.00"},
        {123456789.0, 8, 2, "1.2345679E+08"},
        {1e20, 8, 2, "1.0000000E+20"},
        {0.001, 8, 2, "0.00"},
        {12.5, 7, 2, "12.50"},
        {-45.125, 7, 2, "-45.13"},
        {99999.99, 7, 2, "99999.99"},
        {1234567.0, 7, 2, "1234567.00"},
        {12345678.0, 7, 2, "1.234568E+07"},
        {125.78, 0, 0, "1E+02"},
        {125.78, 3, 0, "126"},
        {0.5, 7, 0, "1"},
        {12.125, 7, 2, "12.13"},
        {-0.001, 7, 2, "0.00"},
        {9999999.5, 7, 2, "1.000000E+07"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFixed(c.v, c.precision, c.digits), QString(c.text))
            << c.v << " " << c.precision << " " << c.digits;
    EXPECT_EQ(FormatFixed(std::nan(""), 7, 2), "NAN");
}

TEST(SxUtils, EntryIgnoringCaseFindsFilesAndFoldersCopiedInAnotherCase)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("Scopix")));
    // List.xml and LIST.XML must exist side by side, which needs a file system that tells case
    // apart.
    for (const QString &name : {QStringLiteral("PASSP.XML"), QStringLiteral(".Hidden"),
                                QStringLiteral("List.xml"), QStringLiteral("LIST.XML")}) {
        QFile f(dir.filePath(name));
        // Opening for writing creates the empty file, and f closes it at the end of each pass.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    const struct
    {
        QString asked, found;
    } cases[] = {
        {QStringLiteral("Scopix"), QStringLiteral("Scopix")},
        {QStringLiteral("scopix"), QStringLiteral("Scopix")},
        {QStringLiteral("Passp.xml"), QStringLiteral("PASSP.XML")},
        {QStringLiteral(".hidden"), QStringLiteral(".Hidden")},
        // An entry of exactly that name wins over one differing only in case.
        {QStringLiteral("LIST.XML"), QStringLiteral("LIST.XML")},
        {QStringLiteral("List.xml"), QStringLiteral("List.xml")},
        // Nothing alike: the name as asked, so a new file gets that name.
        {QStringLiteral("Mnemos"), QStringLiteral("Mnemos")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EntryIgnoringCase(tmp.path(), c.asked), dir.filePath(c.found))
            << qPrintable(c.asked);

    // A folder that does not exist is no error: the name is simply joined to the path.
    EXPECT_EQ(EntryIgnoringCase(dir.filePath(QStringLiteral("missing")), QStringLiteral("a.xml")),
              dir.filePath(QStringLiteral("missing/a.xml")));
}

TEST(SxUtils, TextElementsAreAppendedInOrderAndEmptyTextLeavesNoTextNode)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    doc.appendChild(root);
    const QDomElement name =
        AppendTextElement(root, QStringLiteral("Name"), QStringLiteral("Котёл"));
    // A null string must not leave an empty text node behind, so the element is written as
    // <Comments/>.
    const QDomElement empty = AppendTextElement(root, QStringLiteral("Comments"), QString());
    EXPECT_EQ(name.parentNode(), root);
    EXPECT_FALSE(empty.hasChildNodes());
    // An indent of -1 writes everything on one line, which allows comparison with one string.
    EXPECT_EQ(doc.toString(-1), "<Root><Name>Котёл</Name><Comments/></Root>");
}

// The text of stored elements, read as QDomElement::text() reads it.
TEST(SxUtils, ElementTextIsTheElementsWholeText)
{
    // The samples mix plain text, CDATA and nested elements, where the pieces have to be joined in
    // document order: a<i>b</i>c reads as abc.
    const char *const cases[] = {
        "<e/>",
        "<e>Котёл</e>",
        "<e> 12 </e>",
        "<e><![CDATA[a<b]]></e>",
        "<e>a<![CDATA[b]]>c</e>",
        "<e>a<i>b</i>c</e>",
        "<e><i/></e>",
    };
    for (const char *xml : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromUtf8(xml))) << xml;
        const QDomElement e = doc.documentElement();
        // Qt's own text() supplies the expected value, so the helper is held to the same result.
        EXPECT_EQ(ElementText(e), e.text()) << xml;
    }
    EXPECT_EQ(ElementText(QDomElement()), QString());
}

// The depth check against a limit of 3, through markup that hides or
// imitates tags.
TEST(SxUtils, XmlDepthCountsOnlyRealElements)
{
    struct Case
    {
        const char *name, *xml;
        bool ok;
    };
    // The root counts as level 1, so a, b and c reach the limit and d goes over it. The third row
    // shows that closing a branch gives its levels back but does not stop the check. In the entity
    // row the reference adds b, c and d below a, which makes four levels although the body holds
    // only one tag.
    const Case cases[] = {
        {"at the limit", "<a><b><c/></b></a>", true},
        {"one deeper", "<a><b><c><d/></c></b></a>", false},
        {"deeper after a closed branch", "<a><b><c/></b><b><c><d/></c></b></a>", false},
        {"empty elements close", "<a><b/><b/><b/><b><c/></b></a>", true},
        {"tags in a comment", "<a><!-- <b><c><d> --><b/></a>", true},
        {"tags in CDATA", "<a><![CDATA[<b><c><d>]]></a>", true},
        {"quoted > and />", "<a x='/>' y=\"a>b\"><b><c z='>'/></b></a>", true},
        {"quoted tag-like value", "<a x=\"<b><c><d>\"><b/></a>", true},
        {"instruction", "<?xml version=\"1.0\"?><a><?pi <b><c><d>?><b/></a>", true},
        {"entity in a document type", "<!DOCTYPE a [<!ENTITY e \"<b><c><d/></c></b>\">]><a>&e;</a>",
         false},
        {"document type, shallow", "<!DOCTYPE a><a><b/></a>", true},
    };
    for (const Case &c : cases) {
        QString message;
        qint64 line = 0, column = 0;
        EXPECT_EQ(sx::CheckXmlDepth(QByteArray(c.xml), &message, &line, &column, 3), c.ok)
            << c.name;
        // A message is set exactly when the check fails.
        EXPECT_EQ(message.isEmpty(), c.ok) << c.name;
    }
    QString message;
    qint64 line = 0, column = 0;
    EXPECT_FALSE(sx::CheckXmlDepth("<a>\n <b>\n  <c>\n   <d/>", &message, &line, &column, 3));
    EXPECT_EQ(message, QStringLiteral("вложенность элементов больше 3"));
    EXPECT_EQ(line, 4);
}
