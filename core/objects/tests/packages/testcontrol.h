/*
 * Builds throwaway widget classes from a single macro, so a package source needs only names to get
 * classes it can register.
 */
#pragma once

// Small controls for the test packages: widgets that answer no interface.

#include "packageabi.h"
#include "sxintf.h"

#include <QWidget>

// QWidget stays the first base because moc requires the QObject side there; Q_INVOKABLE lets the
// meta-object call the constructor.
#define TEST_CONTROL(Name)                                                                         \
    class Name : public QWidget, public TMOControlBase                                             \
    {                                                                                              \
        Q_OBJECT                                                                                   \
    public:                                                                                        \
        Q_INVOKABLE explicit Name(QWidget *parent = nullptr) : QWidget(parent) {}                  \
    };
