#include "solidfigobjects.h"

#include <QIcon>

static void InitSolidFigResources()
{
    Q_INIT_RESOURCE(solidfig);
}

namespace solidfig {

void InitResources()
{
    InitSolidFigResources();
}

} // namespace solidfig

TSolidFigBase::TSolidFigBase(QWidget *parent) : TKeyedImage(parent)
{
    resize(100, 100);
    hide();
}

TSolidFigFreeForm::TSolidFigFreeForm(QWidget *parent) : TKeyedImage(parent)
{
    solidfig::InitResources();
    resize(110, 110);
    setStretch(true);
    setPicture(QIcon(QStringLiteral(":/solidfig/SolidFigPRIMITIVE")).pixmap(32, 32).toImage());
}
