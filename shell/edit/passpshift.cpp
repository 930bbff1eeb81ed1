/*
 * Gives the selected objects new passport heads, saving each object's element to an undo step
 * before its head changes. Bindable picks the objects that can take a head and Bind applies it.
 * Choosing another passport sets one head on all of them; the shift, station and group commands
 * share ChangeEach, which alters one field in a copy of each object's own head.
 */
#include "passpshift.h"

#include "undoreplay.h"

#include <functional>

namespace scopix::edit {

namespace {

// Both pointers are borrowed from the mnemo, so the list is built anew for each command and not
// kept.
struct TBindable
{
    TMnemoItem *Item;
    IMOChangePassp *Passp;
};

// Keeps selection order and skips controls without an object or without the ChangePassp interface.
std::vector<TBindable> Bindable(TEditHost &host, const TMnemo &m)
{
    std::vector<TBindable> out;
    for (QWidget *c : host.Selection().Controls())
        if (TMnemoItem *item = m.ObjectByControl(c))
            if (IMOChangePassp *p = item->Intf().ChangePassp)
                out.push_back({item, p});
    return out;
}

// Objects that refuse the head keep their old one; their element is in the
// step all the same.
void Bind(TEditHost &host, TMnemo &m, IMOChangePassp &p, const TPasspHead &head)
{
    if (p.SetPassp(head, host.PasspValueType(head)))
        m.SetModified(true);
}

// Asks for the number, then changes each bindable object's head with it.
bool ChangeEach(TEditHost &host, TPasspNumberAsk ask, const QString &caption,
                const QString &element, const std::function<void(TPasspHead &, int)> &change)
{
    TMnemo *m = AdjustedMnemo(host);
    if (!m || host.Selection().Controls().isEmpty())
        return false;
    // For a station or group 0 is a valid answer and a negative number cancels; a shift may be
    // negative, so there 0 has to cancel.
    const int value = host.AskPasspNumber(ask);
    // A shift of 0 counts as cancelled.
    if (ask == TPasspNumberAsk::Shift ? value == 0 : value < 0)
        return false;
    TUndoRecording undo(m->UndoList(), TUndoKind::Properties, caption, element);
    for (const TBindable &b : Bindable(host, *m)) {
        // Saved before the change, so the step holds the old head. An object that has no head yet
        // is saved as well but not changed.
        b.Item->SaveToXML(undo.element());
        if (const TPasspHead *current = b.Passp->GetPassp()) {
            // The interface gives a const head; the change is made in a copy and takes effect only
            // through SetPassp.
            TPasspHead copy = *current;
            change(copy, value);
            Bind(host, *m, *b.Passp, copy);
        }
    }
    undo.Commit();
    return true;
}

} // namespace

bool ChangeMainPasspActionExecute(TEditHost &host)
{
    TMnemo *m = AdjustedMnemo(host);
    if (!m || host.Selection().Controls().isEmpty())
        return false;
    const std::vector<TBindable> objects = Bindable(host, *m);
    if (objects.empty())
        return false;
    // The first bindable object in selection order supplies the head the choice starts from.
    const std::optional<TPasspHead> head = host.SelectPassp(objects.front().Passp->GetPassp());
    if (!head)
        return false;
    {
        // Every element is saved and the step committed before the first Bind, so the step holds
        // no new head.
        TUndoRecording undo(m->UndoList(), TUndoKind::Properties,
                            QStringLiteral("Изменение паспорта объектов"),
                            QStringLiteral("ChangePassp"));
        for (const TBindable &b : objects)
            b.Item->SaveToXML(undo.element());
        undo.Commit();
    }
    for (const TBindable &b : objects)
        Bind(host, *m, *b.Passp, *head);
    return true;
}

bool ShiftMainPasspActionExecute(TEditHost &host)
{
    return ChangeEach(host, TPasspNumberAsk::Shift,
                      QStringLiteral("Смещение идентификаторов паспортов объектов"),
                      QStringLiteral("MovePasspID"), [](TPasspHead &h, int v) {
                          // Numbers wrap: 5 - 10 gives 65531.
                          h.setPasspID(std::uint16_t((int(h.passpID()) + v) & 0xFFFF));
                      });
}

bool ChangeMainPasspStationIDActionExecute(TEditHost &host)
{
    return ChangeEach(host, TPasspNumberAsk::Station,
                      QStringLiteral("Изменение идентификаторов станции паспортов объектов"),
                      QStringLiteral("ChangeStationID"),
                      [](TPasspHead &h, int v) { h.StationID = std::uint8_t(v & 0xFF); });
}

bool ChangeMainPasspGroupIDActionExecute(TEditHost &host)
{
    // Always enabled; the step is recorded even when no selected object can be bound.
    return ChangeEach(host, TPasspNumberAsk::Group,
                      QStringLiteral("Изменение идентификатора группы паспортов объектов"),
                      QStringLiteral("ChangeGroupID"),
                      [](TPasspHead &h, int v) { h.GroupID = std::uint8_t(v & 0xFF); });
}

} // namespace scopix::edit
