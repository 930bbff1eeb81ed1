/*
 * Checks the texts made from passports without opening a window. The fixture's passports cover the
 * request modes of both kinds, and the tests compare tree columns and information rows with
 * literal texts, including their leading spaces. Several tests cut the list at index 7, where the
 * rows common to both kinds end, so a change in the number of common rows shifts those
 * comparisons. A new fixture is built in each test, so passports can be altered freely.
 */
#include "passptexts.h"
#include "storefixture.h"

#include <gtest/gtest.h>

using namespace scopix;

using Rows = TPasspInfoRows;

void PrintTo(const TPasspTreeColumns &c, std::ostream *os)
{
    *os << QStringList{c.Name, c.ID, c.Cipher, c.Mode, c.Read, c.Write}.join('|').toStdString();
}

namespace {

TEST(PasspTreeColumnsTest, ColumnsOfEveryMode)
{
    StoreFixture f;
    // Read is refused while write stays granted, so the expected "-" and "+" would reveal the two
    // being swapped.
    f.digit[0]->ServerReadAccess = false;
    struct Case
    {
        const char *what;
        TPasspTreeColumns got, want;
    };
    const Case cases[] = {
        // The first letter of "Aвто" is the Latin A.
        {"analog, server asked",
         PasspTreeColumns(*f.auto1),
         {"Температура воды", "1", "T1", QStringLiteral("A") + QStringLiteral("вто"), "+", "-"}},
        {"analog, manual", PasspTreeColumns(*f.manual2), {"Давление", "2", "P2", "Ручн", "+", "+"}},
        {"discrete 0", PasspTreeColumns(*f.digit[0]), {"Насос 1", "1", "D1", "Auto", "-", "+"}},
        {"discrete 1", PasspTreeColumns(*f.digit[1]), {"Насос 2", "2", "D2", "Ручн", "+", "-"}},
        {"discrete 2", PasspTreeColumns(*f.digit[2]), {"Задвижка", "3", "D3", "Ручн", "+", "+"}},
        {"discrete 3", PasspTreeColumns(*f.digit[3]), {"Клапан", "4", "D4", "Ручн", "+", "+"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
    // The Latin and the Cyrillic letter look alike in a failure message, so the code of the first
    // letter is compared on its own.
    EXPECT_EQ(PasspTreeColumns(*f.auto1).Mode.at(0).unicode(), u'A');
}

TEST(PasspInfoRowsTest, AnalogAskingTheServer)
{
    StoreFixture f;
    const Rows want = {
        {"Тип паспорта", "аналоговый"},
        {"Идентификатор", "1"},
        {"Шифр", "T1"},
        {"Название паспорта", "Температура воды"},
        {"Название группы", "Котельная  [1000 ms]"},
        {"Название OPC-сервера", "Scopix.Simulation.1"},
        {"Название тега", "Tags.T1"},
        {"Единицы измерения", "°C"},
        {"Верхняя граница измерения", "150"},
        {"Верхняя аварийная граница", "120"},
        {"Верхняя предаварийная граница", "110.5"},
        {"Нижняя предаварийная граница", "20"},
        {"Нижняя аварийная граница", "10"},
        {"Нижняя граница измерения", "0"},
        {"Доступ к серверу", "автоматический"},
        {"     для чтения", "разрешен"},
        {"     для записи", "запрещен"},
        {"Верхняя граница изменения тега", "4095"},
        {"Нижняя граница изменения тега", "0"},
    };
    // An optional compares equal to a plain list only when it holds one, so a nullopt fails here
    // without being dereferenced.
    EXPECT_EQ(PasspInfoRows(f.store, TPasspHead::make(0, PasspTypeAnalog, 1, 1)), want);

    // Without a range from the server the two range rows are left out.
    f.auto1->ServerRangeValid = false;
    // Only the last two of the 19 rows disappear; the 17 before them keep their order and texts.
    EXPECT_EQ(PasspInfoRows(f.store, TPasspHead::make(0, PasspTypeAnalog, 1, 1)),
              want.mid(0, want.size() - 2));
}

TEST(PasspInfoRowsTest, AnalogManualWithoutZones)
{
    StoreFixture f;
    // Dereferenced without a check, which relies on passport 2 being in group 1 of the fixture.
    const Rows rows = *PasspInfoRows(f.store, TPasspHead::make(0, PasspTypeAnalog, 1, 2));
    const Rows want = {
        {"Единицы измерения", "МПа"},
        {"Верхняя граница измерения", "1.6"},
        {"Верхняя аварийная граница", " -"},
        {"Верхняя предаварийная граница", " -"},
        {"Нижняя предаварийная граница", " -"},
        {"Нижняя аварийная граница", " -"},
        {"Нижняя граница измерения", "-0.25"},
        {"Доступ к серверу", "ручной"},
        {"     для чтения", "разрешен"},
        {"     для записи", "разрешен"},
        {"Верхняя граница изменения тега", "100"},
        {"Нижняя граница изменения тега", "0"},
    };
    // Twelve rows follow the common ones: seven for the measure and borders, five for the access.
    // The four crash and pre-crash borders are out of use and show the dash, while the measuring
    // range is shown regardless.
    EXPECT_EQ(rows.mid(7), want);
}

TEST(PasspInfoRowsTest, DiscreteRowsByMode)
{
    StoreFixture f;
    // Gives the rows special to a discrete passport. The passport has to exist, as the optional is
    // used unchecked.
    const auto tail = [&](int group, int id) {
        return PasspInfoRows(f.store, TPasspHead::make(0, PasspTypeDigit, group, id))->mid(7);
    };
    const QString granted = QStringLiteral("      разрешен");
    // Passport 1 asks the server, which refuses reading, so a single row for writing remains.
    EXPECT_EQ(tail(1, 1), (Rows{{"В случае ошибки выдавать", "номер ошибки"},
                                {"Инвертировать выход", "нет"},
                                {"Доступ к серверу", "автоматический"},
                                {granted, "для записи"}}));
    EXPECT_EQ(tail(1, 2), (Rows{{"В случае ошибки выдавать", "false(0)"},
                                {"Инвертировать выход", "да"},
                                {"Доступ к серверу", "ручной"},
                                {granted, "для чтения"}}));
    EXPECT_EQ(tail(2, 3), (Rows{{"В случае ошибки выдавать", "true(1)"},
                                {"Инвертировать выход", "нет"},
                                {"Доступ к серверу", "ручной"},
                                {granted, "для записи"}}));
    // Skips the error, inversion and server rows as well, leaving the rights: passport 4 is
    // granted both and gets two rows, reading first.
    EXPECT_EQ(tail(2, 4).mid(3), (Rows{{granted, "для чтения"}, {granted, "для записи"}}));
    const Rows head = PasspInfoRows(f.store, TPasspHead::make(0, PasspTypeDigit, 2, 3))->mid(0, 7);
    EXPECT_EQ(head, (Rows{{"Тип паспорта", "дискретный"},
                          {"Идентификатор", "3"},
                          {"Шифр", "D3"},
                          {"Название паспорта", "Задвижка"},
                          {"Название группы", "Насосная  [500 ms]"},
                          {"Название OPC-сервера", "Нет"},
                          {"Название тега", "Tags.D3"}}));
}

TEST(PasspInfoRowsTest, UnknownGroupPassportOrKindIsTheErrorState)
{
    StoreFixture f;
    // The heads fail at different steps: no group number, an unknown group 9, an unknown passport
    // 77, a discrete passport 1 that exists in group 1 but not in group 2, and a kind 7 that is
    // neither analog nor discrete although its group is found.
    for (const TPasspHead &h :
         {TPasspHead(), TPasspHead::make(0, PasspTypeAnalog, 9, 1),
          TPasspHead::make(0, PasspTypeAnalog, 1, 77), TPasspHead::make(0, PasspTypeDigit, 2, 1),
          TPasspHead::make(0, 7, 1, 1)})
        EXPECT_FALSE(PasspInfoRows(f.store, h).has_value());
}

} // namespace
