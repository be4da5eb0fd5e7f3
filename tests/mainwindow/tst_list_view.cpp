/*
 * Exercises List_View, whose rows are found by a string key, and one Key_Toolbar case. Rows come
 * in through Add_Row or Add_Rows, which refuse a key already listed, and leave through Remove_Key,
 * the model's removeRow or clear; Find_Key must stay right after each of them. Row_At, Key_At and
 * Position_Of count from 1, while model indexes count from 0. The other cases cover insertion into
 * a sorted list, keeping the current row through sorts and removals, item texts, colours and bold
 * marks, repainting of rows in sight, column widths fitted to the viewport, and a toolbar that
 * drops its captions when narrow.
 */
#include <QElapsedTimer>
#include <QHeaderView>
#include <QtTest>

#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"
#include "tests/support/Window_Test_Main.h"

namespace {
// A row's texts fill the columns from column 1 on, so this one text shows as text(1).
List_Row Row(const QString& key, const QString& text)
{
    List_Row row;
    row.key = key;
    row.texts << text;
    return row;
}
} // namespace

class List_View_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Add_Row returns null for a key already listed and Remove_Key the number of rows removed, 0
    // for an absent key; removal through the model and clear must also drop the keys, or Find_Key
    // would return a stale item and Add_Row would refuse key1.
    void keys_follow_rows_however_they_leave()
    {
        List_View list("ListContacts");
        list.Set_Columns({{"", 10}, {"First", 1000}});
        QVERIFY(list.Add_Row(Row("key1", "Ann")));
        QVERIFY(list.Add_Row(Row("key2", "Bob")));
        QVERIFY(!list.Add_Row(Row("key1", "Again")));
        QCOMPARE(list.Remove_Key("key1"), 1);
        QCOMPARE(list.Remove_Key("key1"), 0);
        QVERIFY(list.Add_Row(Row("key1", "Ann")));
        QVERIFY(list.model()->removeRow(0));   // key2, taken by hand
        QVERIFY(!list.Find_Key("key2"));
        list.clear();
        QVERIFY(!list.Find_Key("key1"));
        QVERIFY(list.Add_Row(Row("key1", "Ann")));
        QCOMPARE(list.Row_Count(), 1);
    }

    // After Column_Sort(1) sorts by First ascending, each later row goes to its sorted place
    // rather than the end: Bob between Ann and Cid, Eve last, Ab first.
    void rows_added_to_a_sorted_list_take_their_place()
    {
        List_View list("ListContacts");
        list.Set_Columns({{"", 10}, {"First", 1000}});
        for (const char* name : {"Dan", "Ann", "Cid"})
            list.Add_Row(Row(QString("key") + name, name));
        list.Column_Sort(1);
        list.Add_Row(Row("keyBob", "Bob"));
        list.Add_Row(Row("keyEve", "Eve"));
        list.Add_Row(Row("keyAb", "Ab"));
        QStringList order;
        for (int i = 1; i <= list.Row_Count(); ++i)
            order << list.Row_At(i)->text(1);
        QCOMPARE(order, (QStringList{"Ab", "Ann", "Bob", "Cid", "Dan", "Eve"}));
        list.Column_Sort(1);   // descending now
        list.Add_Row(Row("keyCa", "Ca"));
        // Descending the list runs Eve, Dan, Cid, Ca, Bob, Ann, Ab, so Ca stands fourth.
        QCOMPARE(list.Row_At(4)->text(1), QString("Ca"));
    }

    // Ascending runs Ann, Bob, Cid, Dan, putting Cid third; descending runs Dan, Cid, Bob, Ann,
    // putting it second; removing Dan makes it first, still the only selected row.
    void the_chosen_row_stays_chosen_through_sorts_and_removals()
    {
        List_View list("ListContacts");
        list.Set_Columns({{"", 10}, {"First", 1000}});
        for (const char* name : {"Dan", "Ann", "Cid", "Bob"})
            list.Add_Row(Row(QString("key") + name, name));
        list.Select_Item(list.Find_Key("keyCid"));
        list.Column_Sort(1);
        QCOMPARE(List_View::Item_Key(list.currentItem()), QString("keyCid"));
        QCOMPARE(list.Position_Of(list.currentItem()), 3);
        list.Column_Sort(1);   // descending
        QCOMPARE(list.Position_Of(list.currentItem()), 2);
        QCOMPARE(list.Remove_Key("keyDan"), 1);
        QCOMPARE(List_View::Item_Key(list.currentItem()), QString("keyCid"));
        QCOMPARE(list.Position_Of(list.currentItem()), 1);
        QCOMPARE(list.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(list.selectionModel()->selectedRows().first().row(), 0);
        // The key stands in the first column's user role, the texts in the columns.
        QCOMPARE(list.model()->index(0, 0).data(Qt::UserRole).toString(), QString("keyCid"));
        QCOMPARE(list.model()->index(2, 1).data().toString(), QString("Ann"));
    }

    // Column 3 lies beyond the row's two texts, yet setText on it must show in the model, leave
    // columns 1 and 2 alone, and keep Find_Key returning the same item.
    void a_changed_text_is_shown_and_kept()
    {
        List_View list("ListContacts");
        list.Set_Columns({{"", 10}, {"First", 1000}, {"Last", 1000}, {"Product", 1000}});
        List_Row row = Row("key1", "Ann");
        row.texts << "Lee";
        list.Add_Row(row);
        List_Item* item = list.Find_Key("key1");
        item->setText(3, "Van");
        item->setText(1, "Anne");
        QCOMPARE(item->text(1), QString("Anne"));
        QCOMPARE(item->text(2), QString("Lee"));
        QCOMPARE(item->text(3), QString("Van"));
        QCOMPARE(list.model()->index(0, 3).data().toString(), QString("Van"));
        QCOMPARE(list.Find_Key("key1"), item);
        // One colour for the row's coloured columns, none after a null brush.
        item->setForeground(2, QColor(255, 0, 0));
        QCOMPARE(list.model()->index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        item->setForeground(2, QBrush());
        // A null brush removes the ForegroundRole data altogether rather than storing an empty
        // brush.
        QVERIFY(!list.model()->index(0, 2).data(Qt::ForegroundRole).isValid());
        // A text of more characters than a short length holds.
        const QString long_text(70000, QChar('x'));
        item->setText(2, long_text);
        QCOMPARE(item->text(2), long_text);
        QCOMPARE(item->text(3), QString("Van"));
    }

    // The added rows hold k2 twice, so the second is refused; the cases cover an empty list,
    // ascending after one click, descending after two, and rows listed before whose keys k0, k5
    // and k1 clash with added ones.
    void many_rows_at_once_as_one_by_one_data()
    {
        QTest::addColumn<QStringList>("before");   // "key:text" rows listed first
        QTest::addColumn<int>("sorts");            // clicks on column 1 before the rows come
        QTest::addColumn<QStringList>("added");
        const QStringList added{"k1:Lee", "k2:Ann", "k3:Lee", "k2:Again", "k4:Cid", "k5:Ann", "k0:Bob"};
        QTest::newRow("empty list") << QStringList{} << 0 << added;
        QTest::newRow("sorted, empty") << QStringList{} << 1 << added;
        QTest::newRow("sorted descending, empty") << QStringList{} << 2 << added;
        QTest::newRow("rows listed before") << QStringList{"k0:Zed", "k9:Bea"} << 0 << added;
        QTest::newRow("sorted, rows listed before") << QStringList{"k0:Zed", "k9:Bea", "k8:Lee"} << 1 << added;
        QTest::newRow("more rows listed before than added")
            << QStringList{"k0:Zed", "k9:Bea", "k8:Lee", "k7:Ann", "k6:Moe", "k5:Kim", "k1:Old", "k10:Al"} << 0
            << added;
    }

    void many_rows_at_once_as_one_by_one()
    {
        QFETCH(QStringList, before);
        QFETCH(int, sorts);
        QFETCH(QStringList, added);
        // Row i gets its index as column 2 text, bold in columns 1 and 2 when i is odd, highlight
        // in column 1 when i is a multiple of 3, and the "Clip" icon when i is 4; k2 first comes
        // at i = 1 and so is bold, k3 at i = 2 is not.
        const auto row = [](const QString& spec, int i) {
            List_Row r = Row(spec.section(':', 0, 0), spec.section(':', 1));
            r.texts << QString::number(i);
            if (i % 2)
                r.bold = {1, 2};
            if (i % 3 == 0)
                r.highlighted = {1};
            if (i == 4)
                r.icon = "Clip";
            return r;
        };
        List_View one_by_one("ListContacts");
        List_View at_once("ListContacts");
        QList<List_Row> rows;
        for (int i = 0; i < added.size(); ++i)
            rows << row(added[i], i);
        for (List_View* list : {&one_by_one, &at_once}) {
            list->Set_Columns({{"", 10}, {"First", 1000}, {"No", 500}});
            for (const QString& spec : before)
                list->Add_Row(Row(spec.section(':', 0, 0), spec.section(':', 1)));
            for (int i = 0; i < sorts; ++i)
                list->Column_Sort(1);
        }
        int added_one_by_one = 0;
        for (const List_Row& r : rows)
            added_one_by_one += one_by_one.Add_Row(r) ? 1 : 0;
        // Add_Rows must report as many rows added as the one-by-one calls accepted.
        QCOMPARE(at_once.Add_Rows(rows), added_one_by_one);
        // Each row is rendered with its key, texts, bold marks, colour and icon, and flagged if
        // Find_Key cannot reach it, so both lists must agree in order and in content.
        const auto shown = [](const List_View& list) {
            QStringList lines;
            for (int i = 1; i <= list.Row_Count(); ++i) {
                const List_Item* item = list.Row_At(i);
                lines << QString("%1 %2 %3 bold:%4%5 colour:%6 icon:%7")
                             .arg(list.Key_At(i), item->text(1), item->text(2))
                             .arg(List_View::Is_Bold(item, 1))
                             .arg(List_View::Is_Bold(item, 2))
                             .arg(item->foreground(1).color().name())
                             .arg(!item->icon(0).isNull());
                if (list.Find_Key(list.Key_At(i)) != item)
                    lines << "key not found";
            }
            return lines;
        };
        QCOMPARE(shown(at_once), shown(one_by_one));
        QSet<QString> keys;
        for (const QString& spec : before + added)
            keys << spec.section(':', 0, 0);
        // Keys already listed are refused either way, so the row count equals the number of
        // distinct keys across before and added.
        QCOMPARE(at_once.Row_Count(), int(keys.size()));
        // The first k2, "Ann" at i = 1, stays and "Again" is dropped.
        QCOMPARE(at_once.Find_Key("k2")->text(1), QString("Ann"));
        // Bold is a real mark, not the default look.
        QVERIFY(List_View::Is_Bold(at_once.Find_Key("k2"), 1));
        QVERIFY(!List_View::Is_Bold(at_once.Find_Key("k3"), 1));
    }

    // 20000 additions and then the removal of every even key leave 10000 rows, with key1 first;
    // all of it must finish within ten seconds.
    void a_list_of_many_thousand_rows_fills_quickly()
    {
        List_View list("ListContacts");
        list.Set_Columns({{"", 10}, {"First", 1000}});
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 20000; ++i)
            list.Add_Row(Row("key" + QString::number(i), "Name " + QString::number(i)));
        for (int i = 0; i < 20000; i += 2)
            list.Remove_Key("key" + QString::number(i));
        // A look-up that walks the list makes this take minutes, not seconds.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(list.Row_Count(), 10000);
        QCOMPARE(list.Key_At(1), QString("key1"));
    }

    void every_key_is_found_through_many_additions_and_removals()
    {
        List_View list("ListContacts");
        list.Set_Columns({{"", 10}, {"First", 1000}});
        QSet<QString> listed;
        quint32 seed = 12345;
        // A linear congruential step with a fixed seed gives the same sequence on every run, and
        // taking it modulo 3000 draws from 3000 keys, so keys recur often.
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % 3000;
        };
        for (int step = 0; step < 20000; ++step) {
            const QString key = "key" + QString::number(next());
            // Every third step removes and the others add, each compared with the QSet: Add_Row
            // must succeed only for an unlisted key, and Remove_Key report a removal exactly when
            // the set had the key.
            if (step % 3 == 2) {
                QCOMPARE(list.Remove_Key(key) > 0, listed.remove(key));
            } else {
                QCOMPARE(list.Add_Row(Row(key, key)) != nullptr, !listed.contains(key));
                listed.insert(key);
            }
        }
        QCOMPARE(list.Row_Count(), int(listed.size()));
        // Every possible key is looked up, so both rows that should be found and rows that should
        // be gone are checked.
        for (int i = 0; i < 3000; ++i) {
            const QString key = "key" + QString::number(i);
            const List_Item* item = list.Find_Key(key);
            QCOMPARE(item != nullptr, listed.contains(key));
            if (item)
                QCOMPARE(List_View::Item_Key(item), key);
        }
    }

    // 3000 rows in a 300 by 200 list, scrolled so key2000 sits in the middle; the filter counts
    // the viewport's paint events without consuming any, since it returns false.
    void a_row_marked_in_sight_is_drawn_again()
    {
        List_View list("ListContacts");
        list.Set_Columns({{"", 10}, {"First", 1000}});
        QList<List_Row> rows;
        for (int i = 0; i < 3000; ++i)
            rows << Row("key" + QString::number(i), "Name " + QString::number(i));
        list.Add_Rows(rows);
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        List_Item* shown = list.Find_Key("key2000");
        list.scrollToItem(shown, QAbstractItemView::PositionAtCenter);
        QTest::qWait(50);
        struct Paints : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++count;
                return false;
            }
        } paints;
        list.viewport()->installEventFilter(&paints);
        // Out of sight: marked, nothing drawn.
        List_View::Set_Bold(list.Find_Key("key10"), 1, true);
        // Marking a row out of sight must cause no paint within 50 ms, yet the mark is still kept.
        QTest::qWait(50);
        QCOMPARE(paints.count, 0);
        QVERIFY(List_View::Is_Bold(list.Find_Key("key10"), 1));
        // In sight: drawn again with its mark.
        List_View::Set_Bold(shown, 1, true);
        // Marking the row in sight must lead to a paint; QTRY_VERIFY waits until one arrives.
        QTRY_VERIFY(paints.count > 0);
        QVERIFY(List_View::Is_Bold(shown, 1));
    }

    void columns_stay_in_sight_in_a_narrow_list_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("roomy") << 900;
        QTest::newRow("narrow") << 330;
        QTest::newRow("too narrow for the headers") << 120;
    }

    // Each header must be at least as wide as its caption even at 120 pixels; from 330 pixels on,
    // all four columns must end inside the viewport with Subject still wider than From.
    void columns_stay_in_sight_in_a_narrow_list()
    {
        QFETCH(int, width);
        List_View list("ListUnmatched");
        list.Set_Columns({{"", 200}, {"From", 1500}, {"Subject", 3000}, {"Received", 1500}});
        list.resize(width, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int room = list.viewport()->width();
        QHeaderView* header = list.header();
        const int right = header->sectionPosition(3) + header->sectionSize(3);
        const QFontMetrics metrics(header->font());
        for (int i = 1; i < 4; ++i)
            QVERIFY2(header->sectionSize(i) >= metrics.horizontalAdvance(list.model()->headerData(i, Qt::Horizontal).toString()),
                     qPrintable(QString("column %1: %2").arg(i).arg(header->sectionSize(i))));
        if (width >= 330) {
            QVERIFY2(right <= room, qPrintable(QString("%1 > %2").arg(right).arg(room)));
            // Each keeps its share: Subject stays the widest.
            QVERIFY(header->sectionSize(2) > header->sectionSize(1));
        }

        // Widened again, the columns get their own widths back.
        list.resize(1200, 200);
        // With room again, widths given as 1500 and 3000 return to 150 and 300 pixels.
        QTRY_COMPARE(header->sectionSize(1), 150);
        QCOMPARE(header->sectionSize(2), 300);
    }

    // The list shares a window with another widget at x 720, which takes the mouse press below so
    // that the button is held outside the list.
    void widths_the_user_drags_are_the_users()
    {
        QWidget window;
        auto* list = new List_View("ListOutbox", &window);
        list->Set_Columns({{"", 200}, {"Name", 1500}, {"Address", 1500}, {"Subject", 3000}});
        auto* other = new QWidget(&window);
        other->setGeometry(720, 0, 50, 50);
        list->setGeometry(0, 0, 700, 200);
        window.resize(800, 220);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView* header = list->header();
        QCOMPARE(header->sectionSize(1), 150);

        // A list resized while the mouse is down elsewhere (a tab being clicked)
        // still fits its columns.
        QTest::mousePress(other, Qt::LeftButton);
        list->resize(330, 200);
        QTRY_VERIFY(header->sectionSize(1) < 150);
        QTest::mouseRelease(other, Qt::LeftButton);

        // A border dragged on the header keeps the user's width.
        list->resize(700, 200);
        QTRY_COMPARE(header->sectionSize(1), 150);
        // One pixel left of where section 2 starts is the right border of section 1; dragging it
        // 40 pixels right widens From beyond 150.
        const int border = header->sectionPosition(2) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
        QTest::mouseMove(header->viewport(), QPoint(border + 40, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 40, y));
        const int dragged = header->sectionSize(1);
        QVERIFY(dragged > 150);
        list->resize(330, 200);
        QTest::qWait(50);
        // A width the user dragged stays as it is when the list narrows again.
        QCOMPARE(header->sectionSize(1), dragged);
    }

    // Seven captioned buttons show text beside their icons at 900 pixels, icons only at 200, and
    // text again at 900; QTRY_COMPARE waits for each change after the resize.
    void a_narrow_toolbar_drops_its_captions()
    {
        Key_Toolbar bar("ToolContactActions");
        for (const char* caption : {"Email", "eRecord", "Quote", "Schedule", "Print", "Delete", "Junk"})
            bar.Add_Button(caption, caption, caption, "Print");
        bar.resize(900, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTRY_COMPARE(bar.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        bar.resize(200, 40);
        QTRY_COMPARE(bar.toolButtonStyle(), Qt::ToolButtonIconOnly);
        bar.resize(900, 40);
        QTRY_COMPARE(bar.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }
};

WINDOW_TEST_MAIN(List_View_Test)
#include "tst_list_view.moc"
