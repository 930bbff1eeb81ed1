// A package module that builds the picker frame in, as the packages do; the
// test creates the frame through it.

#include "selectpasspframe.h"

extern "C" __attribute__((visibility("default"))) QWidget *CreatePasspFrame(ISXPasspSel *host,
                                                                            QWidget *parent)
{
    auto *frame = new TSelectPasspFrame(host, parent);
    frame->SetKindFilter(2);
    return frame;
}
