// Objects that break the contract by throwing a value that is no
// std::exception, each from one call the mnemo makes: the size call while
// loading, the switch to adjust mode, the show call.

#include "moiintf.h"
#include "packageabi.h"
#include "sxintf.h"

#include <QWidget>

namespace {

// Derives from nothing, so a handler for std::exception lets it pass and only catch (...) stops
// it. The thrown int and string literal below behave the same way.
struct Fault
{
    int code;
};

// Answers the three interfaces with calls that do nothing, so a derived class overrides just the
// one that throws and the fault can be traced to a single call.
class TThrowsValueBase : public QWidget,
                         public TMOControlBase,
                         public IMOResize,
                         public IMOAdjust,
                         public IMOMnemoShowHide
{
public:
    explicit TThrowsValueBase(QWidget *parent) : QWidget(parent) {}
    int QueryInterface(const QUuid &iid, void **obj) override
    {
        return sx::AnswerInterfaces<IMOResize, IMOAdjust, IMOMnemoShowHide>(this, iid, obj);
    }
    void BaseSizeChanged(int, int) override {}
    void ScaleChanged(double) override {}
    void SetAdjustMode() override {}
    bool ShowEditWindow(bool, int, int) override { return true; }
    void SetWorkMode() override {}
    void MnemoShowHide(bool) override {}
};

} // namespace

class TThrowOnLoad : public TThrowsValueBase
{
    Q_OBJECT
public:
    // Q_INVOKABLE puts the constructor into the meta-object, through which
    // QMetaObject::newInstance can build the control from the staticMetaObject registered below.
    Q_INVOKABLE explicit TThrowOnLoad(QWidget *parent = nullptr) : TThrowsValueBase(parent) {}
    void BaseSizeChanged(int, int) override { throw Fault{1}; }
};

class TThrowOnAdjust : public TThrowsValueBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TThrowOnAdjust(QWidget *parent = nullptr) : TThrowsValueBase(parent) {}
    void SetAdjustMode() override { throw 2; }
};

class TThrowOnShow : public TThrowsValueBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TThrowOnShow(QWidget *parent = nullptr) : TThrowsValueBase(parent) {}
    void MnemoShowHide(bool visible) override
    {
        // Only showing throws. The hide call, which the mnemo also makes while it unloads, returns
        // normally, so teardown after the fault adds no second one.
        if (visible)
            throw "shown";
    }
};

SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *)
{
    // The && chain stops at the first refused class and makes the result false; classes registered
    // before it are not taken back here.
    return sx::Guarded(false, [&] {
        return RegisterProc(sx::Guid("{7A000000-0000-4000-8000-000000000001}"),
                            &TThrowOnLoad::staticMetaObject, "ThrowOnLoad", "", nullptr, "Tests") &&
               RegisterProc(sx::Guid("{7A000000-0000-4000-8000-000000000002}"),
                            &TThrowOnAdjust::staticMetaObject, "ThrowOnAdjust", "", nullptr,
                            "Tests") &&
               RegisterProc(sx::Guid("{7A000000-0000-4000-8000-000000000003}"),
                            &TThrowOnShow::staticMetaObject, "ThrowOnShow", "", nullptr, "Tests");
    });
}

#include "throwsvalue.moc"
