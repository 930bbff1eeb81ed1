#include "qtgtest.h"
