/*
 * Implements the list and passport-head classes on top of the text conversion of passprecords. The
 * lists append in call order, and the head object changes only when its input is usable.
 */
#include "sxclasses.h"

void TMOPropList::AddProp(const QString &Name, const QString &Caption)
{
    m_items.append({Name, Caption});
}

QStringList TMOPropList::Names() const
{
    QStringList names;
    names.reserve(m_items.size());
    for (const Item &i : m_items)
        names.append(i.Name);
    return names;
}

TPasspHeadObject::TPasspHeadObject(QObject *parent) : QObject(parent)
{
}

void TPasspHeadObject::Assign(const TPasspHeadObject *Source)
{
    // A null Source leaves the head as it was.
    if (Source)
        m_head = Source->m_head;
}

QString TPasspHeadObject::GetPasspHeadStr() const
{
    return PasspHeadStr(m_head);
}

bool TPasspHeadObject::SetPasspHeadStr(const QString &Text)
{
    const auto parsed = ParsePasspHeadStr(Text);
    if (!parsed)
        return false;
    // Reached only after all four fields parsed, so no half-read head is stored.
    m_head = *parsed;
    return true;
}

void TParamAddrList::AddParamAddr(std::uint8_t StationID, std::uint8_t PasspType,
                                  std::uint8_t GroupID, std::uint16_t PasspID)
{
    m_items.append({StationID, PasspType, GroupID, PasspID});
}

void TPasspHeadPtrList::Add(const TPasspHead &head)
{
    // Each head has its own heap block, so growth of the vector moves the owners, not the heads.
    m_items.push_back(std::make_unique<TPasspHead>(head));
}
