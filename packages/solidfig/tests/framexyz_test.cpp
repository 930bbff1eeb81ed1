// The X, Y, Z frame: title, limits, and the change reports.

#include "framexyz.h"

#include "qtgtest.h"

#include <QDoubleSpinBox>
#include <QLabel>

#include <gtest/gtest.h>

// Sets up TFrameXYZ and drives it through SetParams, SetNewIncrement and the spin boxes, which are
// numbered 1 to 3 for X, Y and Z. A change calls the function given to SetOnParamChange, which
// reads NumAction to learn the field; 0 closes a whole setting.
TEST(SolidFigFrameXYZ, DesignedLook)
{
    TFrameXYZ f;
    EXPECT_EQ(f.size(), QSize(255, 45));
    EXPECT_EQ(f.title(), " Название ");
    QStringList labels;
    for (QLabel *l : f.findChildren<QLabel *>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Х :", "Y :", "Z :"}));
    EXPECT_NE(labels[0], "X :") << "the X label is Cyrillic";
    for (int tag = 1; tag <= 3; ++tag) {
        EXPECT_EQ(f.field(tag)->property("Tag").toInt(), tag);
        EXPECT_DOUBLE_EQ(f.field(tag)->singleStep(), 0.01);
        EXPECT_DOUBLE_EQ(f.field(tag)->maximum(), 99);
        EXPECT_DOUBLE_EQ(f.field(tag)->minimum(), 0);
    }
    f.SetPropertes(QStringLiteral(" Позиция "), true);
    EXPECT_EQ(f.title(), " Позиция ");
    // Values set from code are not held to the 0 to 99 of the fields: -5 and 500 come back whole.
    f.SetParams(-5, 500, 0);
    EXPECT_EQ(f.Values(), (solidfig::Vector3{-5, 500, 0}));
    f.SetNewIncrement(0.5);
    EXPECT_DOUBLE_EQ(f.field(2)->singleStep(), 0.5);
}

TEST(SolidFigFrameXYZ, ReportsEachChangeThenTheSetting)
{
    TFrameXYZ f;
    std::vector<int> seen;
    f.SetOnParamChange([&](TFrameXYZ *frame) {
        EXPECT_EQ(frame, &f);
        seen.push_back(frame->NumAction);
    });
    f.SetParams(1, 2, 3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FLOAT_EQ(f.GetParamY(), 2);
    // Unchanged fields report nothing.
    seen.clear();
    // Only Y differs from the last setting, so 2 is reported and then the closing 0.
    f.SetParams(1, 5, 3);
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));
    // Stepping a field reports it.
    seen.clear();
    f.field(3)->stepUp();
    // A single step has no closing 0.
    EXPECT_EQ(seen, (std::vector<int>{3}));
    EXPECT_FLOAT_EQ(f.GetParamZ(), 3.01f);
    f.SetNumActionNil();
    EXPECT_EQ(f.NumAction, TFrameXYZ::Taken);
}
