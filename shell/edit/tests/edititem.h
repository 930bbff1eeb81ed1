/*
 * Supplies a minimal mnemo object whose calls leave visible traces: SetBounds stores what it gets
 * and BaseSizeChanged adds to a list. Saving, loading, naming and scaling do nothing, so tests see
 * the effects of the code that drives the item, not of the item itself.
 */
#pragma once

// A placed object for the edit-command tests: a plain widget on a root, its
// unscaled bounds, and the base sizes it was told.

#include "mnemoseams.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <memory>

using namespace scopix;

class EditItem : public TMnemoItem, public IMOResize
{
public:
    // The widget is a child of root but is deleted by the item, so the item must go before root
    // does.
    EditItem(QWidget *root, const QRectF &bounds) : m_control(new QWidget(root)), m_bounds(bounds)
    {
        m_intf.Resize = this;
    }
    ~EditItem() override { delete m_control; }
    QWidget *Control() const override { return m_control; }
    const TMOInterfaces &Intf() const override { return m_intf; }
    // The writable overload lets a test add or remove interfaces after construction.
    TMOInterfaces &Intf() { return m_intf; }
    QUuid ID() const override { return m_id; }
    QString Name() const override { return {}; }
    void SetName(const QString &) override {}
    QRectF Bounds() const override { return m_bounds; }
    void SetBounds(const QRectF &b) override { m_bounds = b; }
    void SetScale(double) override {}
    bool SaveToXML(QDomElement) override { return false; }
    void LoadFromXML(const QDomElement &, bool) override {}
    void SetID(const QUuid &id) override { m_id = id; }

    int QueryInterface(const QUuid &, void **) override { return -1; }
    // Height comes first in each recorded pair, as in the call.
    void BaseSizeChanged(int h, int w) override { baseSizes << qMakePair(h, w); }
    void ScaleChanged(double) override {}

    QList<QPair<int, int>> baseSizes;

private:
    QWidget *m_control;
    TMOInterfaces m_intf;
    QUuid m_id = QUuid::createUuid();
    QRectF m_bounds;
};
