// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/cataloguemenus.h"
#include "catalogue/decorationcatalogue.h"
#include "testmain.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <limits>
#include <type_traits>
#include <utility>

using namespace Qt::StringLiterals;

// Nothing handed out can be used to change the catalogue.
static_assert(std::is_same_v<decltype(std::declval<const DecorationItem &>().args()),
                             const DecorationItem::Args &>);
static_assert(
        std::is_same_v<decltype(DecorationCatalogue::instance()), const DecorationCatalogue &>);
static_assert(!std::is_copy_constructible_v<DecorationCatalogue>);
static_assert(std::is_same_v<decltype(DecorationCatalogue::instance().categories()),
                             std::span<const DecorationCategory>>);
static_assert(std::is_same_v<decltype(std::declval<const DecorationCategory &>().items()),
                             std::span<const DecorationItem>>);

namespace {

const DecorationCatalogue &catalogue()
{
    return DecorationCatalogue::instance();
}

QList<const DecorationItem *> allItems()
{
    QList<const DecorationItem *> items;
    for (const DecorationCategory &category : catalogue().categories())
        for (const DecorationItem &item : category.items())
            items.append(&item);
    return items;
}

QString argsText(const DecorationItem &item)
{
    QStringList parts;
    for (qint32 value : item.args())
        parts.append(QString::number(value));
    return parts.join(u',');
}

} // namespace

class TestDecorationCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { failOnAnyWarning(); }

    void categoriesInOrder();
    void positionsLeadToItems_data();
    void positionsLeadToItems();
    void captionsAreDistinct();
    void integersTellItemsApart();
    void onlyTwoNegativeValues();
    void firstAndSeventhIntegers();
    void exactScripts_data();
    void exactScripts();
    void everyScriptIsWellFormed();
    void scriptOfExtremeValues();
};

void TestDecorationCatalogue::categoriesInOrder()
{
    const QList<std::pair<QString, int>> expected {
        { u"免费空间导航条"_s, 10 }, { u"免费空间播放器"_s, 6 }, { u"免费空间漂浮物"_s, 24 },
        { u"免费空间标题栏"_s, 3 },  { u"免费开场动画"_s, 10 },  { u"免费空间背景"_s, 6 },
        { u"免费空间鼠标"_s, 4 },    { u"免费空间边框"_s, 19 },  { u"免费空间挂件"_s, 12 },
    };
    QList<std::pair<QString, int>> seen;
    for (const DecorationCategory &category : catalogue().categories()) {
        seen.append({ category.caption().toString(), category.count() });
        QCOMPARE(qsizetype(category.count()), qsizetype(category.items().size()));
    }
    QCOMPARE(seen, expected);
    QCOMPARE(catalogue().count(), 9);
    QCOMPARE(allItems().size(), 94);
}

void TestDecorationCatalogue::positionsLeadToItems_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("first of all") << 1 << 1 << u"犯困导航"_s << QString() << u"心爱花藤"_s;
    QTest::newRow("大力神杯") << 5 << 7 << u"大力神杯"_s << u"分享快乐"_s << u"希望的烛光"_s;
    QTest::newRow("粉红色玫瑰") << 6 << 5 << u"粉红色玫瑰"_s << u"接近纯白"_s << u"红色玫瑰花"_s;
    QTest::newRow("love you keeps its blank")
            << 8 << 3 << u"love you"_s << u"蝶影"_s << u"love home"_s;
    QTest::newRow("last of the largest")
            << 3 << 24 << u"飘落绿色心"_s << u"粉色H飘落"_s << QString();
    QTest::newRow("last of all") << 9 << 12 << u"挂件-12"_s << u"挂件-11"_s << QString();
}

void TestDecorationCatalogue::positionsLeadToItems()
{
    QFETCH(int, category);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QString, before);
    QFETCH(QString, after);

    const DecorationCategory *c = catalogue().category(category);
    QVERIFY(c);
    const DecorationItem *item = catalogue().item(category, position);
    QVERIFY(item);
    QCOMPARE(item, c->item(position));
    QCOMPARE(item, &c->items()[size_t(position - 1)]);
    QCOMPARE(item->caption(), caption);
    if (before.isNull())
        QCOMPARE(position, 1);
    else
        QCOMPARE(catalogue().item(category, position - 1)->caption(), before);
    if (after.isNull())
        QCOMPARE(position, c->count());
    else
        QCOMPARE(catalogue().item(category, position + 1)->caption(), after);

    // Positions past either end lead nowhere, as do categories outside 1 to 9.
    QCOMPARE(catalogue().item(category, 0), nullptr);
    QCOMPARE(catalogue().item(category, c->count() + 1), nullptr);
    QCOMPARE(catalogue().item(0, position), nullptr);
    QCOMPARE(catalogue().item(10, position), nullptr);
    QCOMPARE(catalogue().item(-category, position), nullptr);
    QCOMPARE(catalogue().category(0), nullptr);
    QCOMPARE(catalogue().category(10), nullptr);
}

void TestDecorationCatalogue::captionsAreDistinct()
{
    QSet<QString> categoryCaptions;
    for (const DecorationCategory &category : catalogue().categories())
        categoryCaptions.insert(category.caption().toString());
    QCOMPARE(categoryCaptions.size(), 9);

    QSet<QString> itemCaptions;
    for (const DecorationItem *item : allItems()) {
        const QString caption = item->caption().toString();
        QVERIFY2(!caption.isEmpty(), "an item without a caption");
        QVERIFY2(!itemCaptions.contains(caption), qPrintable(caption));
        QVERIFY2(!categoryCaptions.contains(caption), qPrintable(caption));
        // A menu would show '&' as an underline and take text after a tab for a shortcut, and
        // blanks at either end would not be seen: the caption would not read as it stands.
        QVERIFY2(!caption.contains(u'&') && !caption.contains(u'\t'), qPrintable(caption));
        QCOMPARE(caption.trimmed(), caption);
        itemCaptions.insert(caption);
    }

    // The twelve pendants keep their ASCII hyphen and two-digit numbers.
    const DecorationCategory &pendants = *catalogue().category(9);
    for (int i = 1; i <= pendants.count(); ++i)
        QCOMPARE(pendants.item(i)->caption(), u"挂件-%1"_s.arg(i, 2, 10, QChar(u'0')));
}

void TestDecorationCatalogue::integersTellItemsApart()
{
    QHash<qint32, QString> bySecond;
    QHash<QString, QString> byArgs;
    for (const DecorationItem *item : allItems()) {
        const QString caption = item->caption().toString();
        const qint32 second = item->args()[1];
        QVERIFY2(!bySecond.contains(second),
                 qPrintable(
                         u"%1 and %2 share %3"_s.arg(bySecond.value(second), caption).arg(second)));
        bySecond.insert(second, caption);
        const QString args = argsText(*item);
        QVERIFY2(!byArgs.contains(args),
                 qPrintable(u"%1 and %2 share %3"_s.arg(byArgs.value(args), caption, args)));
        byArgs.insert(args, caption);
    }
}

void TestDecorationCatalogue::onlyTwoNegativeValues()
{
    QStringList negatives;
    qint32 lowest = std::numeric_limits<qint32>::max();
    qint32 highest = std::numeric_limits<qint32>::min();
    for (const DecorationItem *item : allItems()) {
        for (size_t i = 0; i < item->args().size(); ++i) {
            const qint32 value = item->args()[i];
            lowest = qMin(lowest, value);
            highest = qMax(highest, value);
            if (value < 0)
                negatives.append(u"%1 #%2 = %3"_s.arg(item->caption()).arg(i + 1).arg(value));
        }
    }
    QCOMPARE(negatives, QStringList({ u"圆点导航 #3 = -575"_s, u"淡蓝雪花 #3 = -340"_s }));
    QCOMPARE(lowest, -575);
    QCOMPARE(highest, 46737);
}

void TestDecorationCatalogue::firstAndSeventhIntegers()
{
    // What every row of a category has in common, and the few rows that differ: a row typed
    // into the wrong table, or a slipped column, shows up here.
    struct Rule
    {
        qint32 first;
        QHash<QString, qint32> firstExceptions;
        QList<qint32> sevenths; // empty: 0 for every item but the exceptions
        QHash<QString, qint32> seventhExceptions;
    };
    const QList<Rule> rules {
        { 13, {}, {}, { { u"淡蓝雪花"_s, 1 } } },
        { 6, {}, {}, {} },
        { 16, { { u"天使的下落"_s, 5 }, { u"粉色H飘落"_s, 5 }, { u"飘落绿色心"_s, 5 } }, {}, {} },
        { 19, {}, { 2, 2, 2 }, {} },
        { 14, {}, {}, {} },
        { 1, {}, { 30, 30, 30, 20, 94, 30 }, {} },
        { 4, {}, {}, {} },
        { 16, {}, {}, {} },
        { 2, { { u"挂件-03"_s, 16 }, { u"挂件-05"_s, 16 } }, {}, {} },
    };
    QCOMPARE(rules.size(), catalogue().count());
    for (int c = 1; c <= catalogue().count(); ++c) {
        const Rule &rule = rules.at(c - 1);
        const DecorationCategory &category = *catalogue().category(c);
        int firstExceptionsSeen = 0;
        for (int i = 1; i <= category.count(); ++i) {
            const DecorationItem &item = *category.item(i);
            const QString caption = item.caption().toString();
            firstExceptionsSeen += rule.firstExceptions.contains(caption);
            QCOMPARE(item.args()[0], rule.firstExceptions.value(caption, rule.first));
            const qint32 seventh = rule.sevenths.isEmpty()
                    ? rule.seventhExceptions.value(caption, 0)
                    : rule.sevenths.at(i - 1);
            QCOMPARE(item.args()[6], seventh);
        }
        QCOMPARE(firstExceptionsSeen, rule.firstExceptions.size());
        if (!rule.sevenths.isEmpty())
            QCOMPARE(qsizetype(category.count()), rule.sevenths.size());
    }
}

void TestDecorationCatalogue::exactScripts_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("script");

    QTest::newRow("first") << 1 << 1 << u"犯困导航"_s
                           << u"javascript:window.top.space_addItem(13,46737,0,0,100,500,0);"_s;
    QTest::newRow("心爱花藤") << 1 << 2 << u"心爱花藤"_s
                              << u"javascript:window.top.space_addItem(13,9114,0,0,200,600,0);"_s;
    QTest::newRow("negative, longest")
            << 1 << 8 << u"圆点导航"_s
            << u"javascript:window.top.space_addItem(13,41982,-575,152,550,100,0);"_s;
    QTest::newRow("negative, seventh 1")
            << 1 << 9 << u"淡蓝雪花"_s
            << u"javascript:window.top.space_addItem(13,37125,-340,166,550,100,1);"_s;
    QTest::newRow("ASCII caption")
            << 2 << 1 << u"iPod播放器"_s
            << u"javascript:window.top.space_addItem(6,35885,155,53,0,0,0);"_s;
    QTest::newRow("seventh 94") << 6 << 5 << u"粉红色玫瑰"_s
                                << u"javascript:window.top.space_addItem(1,4693,0,80,0,0,94);"_s;
    QTest::newRow("shortest") << 3 << 24 << u"飘落绿色心"_s
                              << u"javascript:window.top.space_addItem(5,609,0,0,1,1,0);"_s;
    QTest::newRow("last") << 9 << 12 << u"挂件-12"_s
                          << u"javascript:window.top.space_addItem(2,5880,0,0,1,1,0);"_s;
}

void TestDecorationCatalogue::exactScripts()
{
    QFETCH(int, category);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QString, script);

    const DecorationItem *item = catalogue().item(category, position);
    QVERIFY(item);
    QCOMPARE(item->caption(), caption);
    QCOMPARE(itemScriptFor(*item), script);
}

void TestDecorationCatalogue::everyScriptIsWellFormed()
{
    static const QRegularExpression shape(
            u"^javascript:window\\.top\\.space_addItem\\(((?:-?(?:0|[1-9][0-9]*),){6}"
            "-?(?:0|[1-9][0-9]*))\\);$"_s);
    qsizetype shortest = std::numeric_limits<qsizetype>::max();
    qsizetype longest = 0;
    for (const DecorationItem *item : allItems()) {
        const QString script = itemScriptFor(*item);
        const QRegularExpressionMatch match = shape.match(script);
        QVERIFY2(match.hasMatch(), qPrintable(script));
        // Read back, the integers are the item's own, in order.
        QCOMPARE(match.captured(1), argsText(*item));
        bool ascii = true;
        for (QChar ch : script)
            ascii = ascii && ch.unicode() > 0x20 && ch.unicode() < 0x7f;
        QVERIFY2(ascii, qPrintable(script));
        QVERIFY(script.endsWith(u");"));
        shortest = qMin(shortest, script.size());
        longest = qMax(longest, script.size());
        // The text depends on the integers alone.
        QCOMPARE(itemScriptFor(DecorationItem(u"x", item->args())), script);
    }
    QCOMPARE(shortest, 53);
    QCOMPARE(longest, 65);
}

void TestDecorationCatalogue::scriptOfExtremeValues()
{
    constexpr qint32 min = std::numeric_limits<qint32>::min();
    constexpr qint32 max = std::numeric_limits<qint32>::max();
    const DecorationItem item(u"", { min, max, 0, -1, 1, -10, 100 });
    QCOMPARE(itemScriptFor(item),
             u"javascript:window.top.space_addItem(-2147483648,2147483647,0,-1,1,-10,100);"_s);
}

MAROVINE_TEST_MAIN(TestDecorationCatalogue)

#include "tst_decorationcatalogue.moc"
