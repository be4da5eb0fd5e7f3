// A stacked area sized by the page it shows, so that a large page not shown
// never makes the window larger.

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include "widgets/Page_Stack.h"
#include "tests/support/Window_Test_Main.h"

// If the stack took its minimum from all its pages, this hidden 900 by 700 page would still raise
// the window's minimum; the checks compare the window's hint against these two numbers.
class tst_page_stack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_page_shown_sizes_the_stack()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* stack = new Page_Stack("Detail_Area");
        auto* small = new QLabel("small");
        auto* large = new QWidget;
        large->setMinimumSize(900, 700);
        stack->addWidget(small);
        stack->addWidget(large);
        layout->addWidget(stack);
        stack->setCurrentWidget(small);
        window.show();
        // The hint is read only once the window is exposed, after its layout has been set up.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.minimumSizeHint().width() < 900);
        QVERIFY(window.minimumSizeHint().height() < 700);
        QVERIFY(!large->isVisible());

        stack->setCurrentWidget(large);
        // QTRY_VERIFY polls with the event loop running, since the window's hint may change only
        // after queued layout events run.
        QTRY_VERIFY(window.minimumSizeHint().width() >= 900);
        QVERIFY(large->isVisible() && !small->isVisible());
        stack->setCurrentWidget(small);
        // Going back must shrink the hint again, so the large page leaves no minimum behind.
        QTRY_VERIFY(window.minimumSizeHint().width() < 900);
    }
};

WINDOW_TEST_MAIN(tst_page_stack)
#include "tst_page_stack.moc"
