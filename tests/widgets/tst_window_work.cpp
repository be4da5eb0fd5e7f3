// A window's work: closes the user asks for while the work waits are held
// until it has ended, and then carried out, however many end at once.

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "platform/Clock.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"
#include "widgets/Window_Work.h"

class tst_window_work : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closes_held_by_one_work_all_go_at_its_end_data()
    {
        QTest::addColumn<bool>("inner_first");
        QTest::newRow("the inner window closed first") << true;
        QTest::newRow("the outer window closed first") << false;
    }

    // A window of a window (a quote over the planning window), both closed
    // while the inner one's work waits: each close is held by that work, and
    // both are released as it ends, each restoring its window's title.
    void closes_held_by_one_work_all_go_at_its_end()
    {
        QFETCH(bool, inner_first);
        Test_Clock clock;
        QPointer<QWidget> outer = new QWidget;
        outer->setAttribute(Qt::WA_DeleteOnClose);
        outer->setWindowTitle("Planning");
        QPointer<QWidget> inner = new QWidget(outer, Qt::Window);
        inner->setAttribute(Qt::WA_DeleteOnClose);
        inner->setWindowTitle("Quote");
        auto* button = new QPushButton("Take", inner);
        (new QVBoxLayout(inner))->addWidget(button);
        outer->show();
        inner->show();
        QVERIFY(QTest::qWaitForWindowExposed(inner));

        QStringList titles_meanwhile;
        bool work_ended = false;
        connect(button, &QPushButton::clicked, this, [&] {
            Set_Wait_Observer([&] {
                Set_Wait_Observer({});
                for (QWidget* window : inner_first ? QList<QWidget*>{inner, outer} : QList<QWidget*>{outer, inner})
                    window->close();
                titles_meanwhile << inner->windowTitle() << outer->windowTitle();
            });
            Time_Pause(1);
            // Still here: neither went under the work.
            work_ended = inner && outer;
        });
        QTest::mouseClick(button, Qt::LeftButton);
        Set_Wait_Observer({});

        QVERIFY(work_ended);
        QCOMPARE(titles_meanwhile, QStringList({QString("Quote") + Closing_After_Work_Text,
                                                QString("Planning") + Closing_After_Work_Text}));
        QTRY_VERIFY(!inner && !outer);
    }
};

WINDOW_TEST_MAIN(tst_window_work)
#include "tst_window_work.moc"
