#pragma once

#include <QApplication>
#include <QtTest>

// A Qt Test main for programs whose controller creates the main window and its
// page: the web engine is prepared before the application object exists, as
// the program's own main does.
namespace webenginetest {
void prepareBeforeApplication();
void prepareAfterApplication();
}

#define TODO_WEBENGINE_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        webenginetest::prepareBeforeApplication();                                                 \
        QApplication app(argc, argv);                                                              \
        webenginetest::prepareAfterApplication();                                                  \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
