/*
 * Keeps the selected controls in the order of selection and records updates and deselections for
 * tests to inspect.
 */
#pragma once

// The designer's selection for edit tests: a plain ordered list.

#include "editseams.h"
#include "mnemo.h"
#include "undoreplay.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace etest {

class ListSelection : public scopix::edit::TEditSelection
{
public:
    QList<QWidget *> Controls() const override
    {
        QList<QWidget *> out;
        for (const auto &p : items)
            if (p)
                out << p;
        return out;
    }
    void BeginUpdate() override { ++depth; }
    void EndUpdate() override
    {
        // Updates nest: only the outermost end counts as a change.
        if (--depth == 0)
            ++changes;
    }
    void Clear() override { items.clear(); }
    void Select(QWidget *c) override
    {
        if (!Controls().contains(c))
            items << c;
    }
    void Deselect(QWidget *c) override
    {
        deselected << c->objectName(); // still alive here
        items.removeAll(c);
    }
    void SelectAll() override
    {
        items.clear();
        if (all)
            for (scopix::TMnemoItem *i : scopix::edit::ZOrderOf(*all))
                items << i->Control();
    }

    // QPointer turns null when its widget is destroyed, and Controls then leaves the entry out.
    QList<QPointer<QWidget>> items;
    // SelectAll leaves the selection empty until a test sets this.
    scopix::TMnemo *all = nullptr;
    int depth = 0;
    int changes = 0;
    QStringList deselected;
};

} // namespace etest
