#pragma once

// The fields and the button of no input window, for a result window shown on its own.

#include <QLineEdit>
#include <QPushButton>

#include "result_window/frm_sub.h"

struct StandInEntries {
    QLineEdit lotSize;
    QLineEdit sampleCount;
    QPushButton run;
    MainWindowEntries Entries() { return {&lotSize, &sampleCount, &run}; }
};
