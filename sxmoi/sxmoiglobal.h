/*
 * Makes SXMOI_EXPORT export symbols while SXMOI_LIBRARY is defined, and import them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(SXMOI_LIBRARY)
#define SXMOI_EXPORT Q_DECL_EXPORT
#else
#define SXMOI_EXPORT Q_DECL_IMPORT
#endif
