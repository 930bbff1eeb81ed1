// A package whose object reports a load error through the host while its
// mnemo is being read: <ControlXML Complaint="..."/> is the text it reports.
#include "moiintf.h"
#include "packageabi.h"
#include "sxcontrol.h"
#include "sxhostintf.h"
#include "sxintf.h"

#include <QDomElement>
#include <QWidget>

namespace {
ISXMnemoLoadErrors *g_loadErrors = nullptr;
} // namespace

class THostProbe : public QWidget, public TMOControlBase, public IMOXMLSaveRestore
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit THostProbe(QWidget *parent = nullptr) : QWidget(parent) {}

    int QueryInterface(const QUuid &iid, void **obj) override
    {
        return sx::AnswerInterfaces<IMOXMLSaveRestore>(this, iid, obj);
    }
    void GetXMLControlData(QDomElement &Node) override
    {
        Node.setAttribute(QStringLiteral("Complaint"), m_complaint);
    }
    void SetXMLControlData(QDomElement &Node) override
    {
        m_complaint = Node.attribute(QStringLiteral("Complaint"));
        if (m_complaint.isEmpty() || !g_loadErrors)
            return;
        // What the host answered, for the test to read.
        setProperty("Loading", g_loadErrors->IsMnemoLoading(this));
        setProperty("Added", g_loadErrors->AddMnemoLoadError(this, m_complaint));
    }

private:
    QString m_complaint;
};

SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *Host)
{
    return sx::Guarded(false, [&] {
        if (Host) {
            g_loadErrors = queryInterface<ISXMnemoLoadErrors>(Host);
            if (!g_loadErrors)
                return false;
        }
        return RegisterProc(sx::Guid("{7A5E0C11-2B3D-4E4F-8A6B-1C2D3E4F5A01}"),
                            &THostProbe::staticMetaObject, "Зонд", "Зонд хоста", nullptr, "Тест");
    });
}

SX_PACKAGE_EXPORT void DEINITMOBPL()
{
    g_loadErrors = nullptr;
}

#include "hostprobe.moc"
