#pragma once

// The frame that edits one X, Y, Z triple in the 3D dialogs: a titled group of
// three numeric fields. It reports every change of a field, and which field
// changed last.

#include "solidfigtypes.h"

#include <QWidget>

#include <functional>

class QDoubleSpinBox;
class QGroupBox;

class TFrameXYZ : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float ValueX READ GetParamX)
    Q_PROPERTY(float ValueY READ GetParamY)
    Q_PROPERTY(float ValueZ READ GetParamZ)

public:
    using TNotifyEvent = std::function<void(TFrameXYZ *)>;
    // NumAction after a programmatic setting of all three, and once taken.
    static constexpr std::uint8_t SetAll = 0;
    static constexpr std::uint8_t Taken = 255;

    explicit TFrameXYZ(QWidget *parent = nullptr);

    // The title; Unlimited removes the fields' limits.
    void SetPropertes(const QString &Title, bool Unlimited);
    // X, Y and Z in order, each field that changes reporting its change, then
    // NumAction 0 and one more report.
    void SetParams(float X, float Y, float Z);
    void SetPropertes(const solidfig::Vector3 &V) { SetParams(V[0], V[1], V[2]); }
    float GetParamX() const;
    float GetParamY() const;
    float GetParamZ() const;
    solidfig::Vector3 Values() const { return {GetParamX(), GetParamY(), GetParamZ()}; }
    void SetNumActionNil() { NumAction = Taken; }
    // Takes the change not yet taken into Into: the axis that changed, or all
    // three after SetParams. False when there is none.
    bool TakeChange(solidfig::Vector3 &Into);
    void SetNewFontColor(const QColor &Colour);
    void SetNewIncrement(double Step);
    void SetOnParamChange(TNotifyEvent Handler) { OnParamChange = std::move(Handler); }

    QString title() const;
    QDoubleSpinBox *field(int tag) const; // 1 to 3

    // Which field changed last: 1, 2 or 3; SetAll or Taken.
    std::uint8_t NumAction = SetAll;

private:
    void fieldChanged(int tag);

    QGroupBox *m_box = nullptr;
    QDoubleSpinBox *m_fields[3] = {};
    TNotifyEvent OnParamChange;
};
