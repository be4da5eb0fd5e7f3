#pragma once
// The main of a window test: QTEST_MAIN's, with the program's own
// application object, so events reach the windows as they do in the program
// (a window's work is known, a handler's failure is said in a box).

#include <QtTest>

#include "widgets/Guarded_Application.h"

#define WINDOW_TEST_MAIN(TestObject)                  \
    int main(int argc, char* argv[])                  \
    {                                                 \
        Guarded_Application app(argc, argv);          \
        app.setAttribute(Qt::AA_Use96Dpi, true);      \
        TestObject tc;                                \
        QTEST_SET_MAIN_SOURCE_PATH                    \
        return QTest::qExec(&tc, argc, argv);         \
    }
