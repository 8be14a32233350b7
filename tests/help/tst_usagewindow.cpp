// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "help/usagewindow.h"
#include "helpfixture.h"
#include "modalprobe.h"
#include "testmain.h"

#include <QAccessible>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStringEncoder>
#include <QTest>
#include <QtMath>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// These tests check a modal usage window: its text, the arithmetic of its position, its frame, its
// label as laid out and as drawn, and its handling of keys, clicks and focus. Text and arithmetic
// are tested by plain calls, layout and drawing on a UsageWindow built on the stack. The rest goes
// through openUsageWindow, which holds its caller until the window closes. So those tests first
// create a ModalProbe whose callback runs while the window is up and copies what it sees into
// locals, and compare them after the call returns. The first failing check in a callback leaves
// that callback alone.
const QString caption = u"Marovine | https://maker.example.org/"_s;

// The full geometry, not the available one: space taken by panels is not subtracted, and expected
// positions are computed from this same rectangle.
QRect primaryDisplay()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// Hidden usage windows are left out, so an object that outlives its closing does not count as
// open. Both cleanup() and the second-opener test rely on that.
QList<UsageWindow *> openUsageWindows()
{
    QList<UsageWindow *> open;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *usage = qobject_cast<UsageWindow *>(window); usage && usage->isVisible())
            open.append(usage);
    }
    return open;
}

// Counts the mouse presses and key presses that reach any widget of one window.
class InputCounter : public QObject
{
public:
    // A filter on the application object sees events for all objects of the main thread before
    // they are delivered. Qt drops the filter by itself when the counter is destroyed.
    explicit InputCounter(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }

    // Counts deliveries, not clicks: a press that a child ignores is offered to its parent and may
    // count again. That is why the test compares this with zero and with "more than zero", not
    // with an exact number.
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The same press also passes through here for the QWindow. The isWidgetType() check leaves
        // that one out and makes the static_cast valid. window() climbs from a child to its top
        // level, so a press on a menu bar counts for the main window, while one inside an open
        // popup belongs to the popup.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window)
            ++presses;
        // False lets the event go on to its receiver: the counter must not change what it
        // measures.
        return false;
    }

private:
    // Not owned, and compared by address without being dereferenced.
    QWidget *m_window;
};

// One X property of a window as xprop prints it, after "NAME(TYPE) = " or "NAME(TYPE):";
// empty when the window has no such property.
QString xProperty(QWidget *window, const QString &name)
{
    QProcess xprop;
    xprop.start(u"xprop"_s, { u"-id"_s, QString::number(window->winId()), name });
    // A failed start or a timeout after ten seconds gives the same empty string as a missing
    // property, so callers that need a value have to check for emptiness.
    if (!xprop.waitForFinished(10000))
        return {};
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    // For a missing property xprop prints the name followed by a colon, with no type in brackets,
    // so the bracket is what tells the two cases apart.
    if (!out.startsWith(name + u'('))
        return {};
    const qsizetype equals = out.indexOf(u" = "_s);
    const qsizetype colon = out.indexOf(u"):"_s);
    // The earlier separator wins, because a value may contain the other one. In WM_NAME(STRING) =
    // "x" the " = " is at 15 and the value starts at 18; WM_CLIENT_LEADER(WINDOW): has no " = "
    // before its value and takes the colon branch below.
    if (equals >= 0 && (colon < 0 || equals < colon))
        return out.mid(equals + 3).trimmed();
    return out.mid(colon + 2).trimmed();
}

// Rows of the image that hold dark ink, as runs [first, last].
QList<std::pair<int, int>> inkBands(const QImage &image)
{
    // Bands come out from top to bottom, with both ends inclusive. Ink in rows 2, 3, 4 and 9 gives
    // [2, 4] and [9, 9]; an image without ink gives an empty list.
    QList<std::pair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        // One pixel darker than mid-grey is enough for the row, and the inner loop stops there.
        // Pale antialiased edges stay below that threshold and do not join two lines of text.
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (!bands.isEmpty() && bands.last().second == y - 1)
            bands.last().second = y;
        else
            bands.append({ y, y });
    }
    return bands;
}

// Scans column by column, so the first hit has the smallest x. Both row limits are inclusive. The
// caller passes bands found with the same threshold, so there is ink to find; -1 would slip
// through its upper-bound check.
int leftmostInk(const QImage &image, int top, int bottom)
{
    for (int x = 0; x < image.width(); ++x) {
        for (int y = top; y <= bottom; ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function. A slot
// ending in _data supplies the rows for the slot of the same name.
class TestUsageWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void usageTextIsFourLinesJoinedByCrLf();
    void centredPosition_data();
    void centredPosition();
    void opensCentredWithFixedFrame();
    void eachOpeningIsCentredAgain();
    void windowManagerSeesAFixedOwnedDialog();
    void labelLayoutAndFont();
    void labelShowsTheFourLinesAsWritten();
    void backgroundIsButtonFace();
    void closingKeys_data();
    void closingKeys();
    void openerWaitsAndASecondOpenerDoesNot();
    void mainWindowTakesNoInputWhileOpen();
};

void TestUsageWindow::initTestCase()
{
    // As in the program: the last window going does not end the run by itself.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestUsageWindow::init()
{
    failOnAnyWarning();
}

// A window left open is blamed on the row that left it, instead of disturbing the next one.
// Windows built on a test's stack are already gone here.
void TestUsageWindow::cleanup()
{
    QVERIFY(openUsageWindows().isEmpty());
}

void TestUsageWindow::usageTextIsFourLinesJoinedByCrLf()
{
    const QString text = usageText();
    // The separator is two CR LF pairs. A third pair would stay at the start of the next piece,
    // where the check for CR and LF finds it.
    const QStringList lines = text.split(u"\r\n\r\n"_s);
    QCOMPARE(lines.size(), 4);
    for (const QString &line : lines) {
        QVERIFY(!line.isEmpty());
        QVERIFY(!line.contains(u'\r') && !line.contains(u'\n'));
    }
    QVERIFY(lines.first().startsWith(u"打开此工具"_s));
    QVERIFY(lines.last().endsWith(u"就可以了！"_s));
    // Counted in UTF-16 units, including the 12 CR and LF characters of the three separators.
    QCOMPARE(text.size(), 119);
    QCOMPARE(text.count(u'\u201C'), 2);
    QCOMPARE(text.count(u'\u201D'), 2);

    // Qt knows this encoding by name only when built with a library that supplies it. The checks
    // above have already run by then, so a skip loses just the byte count.
    QStringEncoder gbk("GBK");
    if (!gbk.isValid())
        QSKIP("this Qt has no GBK encoder");
    const QByteArray bytes = gbk.encode(text);
    QVERIFY(!gbk.hasError());
    // GBK takes one byte for ASCII and two for the other characters: 105 * 2 + 14 = 224, with 105
    // + 14 = 119 characters. Twelve of those 14 single bytes are the line breaks.
    QCOMPARE(bytes.size(), 224);
}

void TestUsageWindow::centredPosition_data()
{
    QTest::addColumn<QRect>("display");
    QTest::addColumn<QPoint>("topLeft");

    // Half of what the 426 by 211 window leaves over: (1024 - 426) / 2 = 299 and (768 - 211) / 2 =
    // 278.5, cut to 278.
    QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768) << QPoint(299, 278);
    QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << QPoint(747, 434);
    // A display smaller than the window gives a negative left edge, (400 - 426) / 2 = -13. The
    // position is not clamped to the display.
    QTest::newRow("400 wide") << QRect(0, 0, 400, 300) << QPoint(-13, 44);
    // -27 / 2 is -13 toward zero, not -14 as a floor or a shift would make it.
    QTest::newRow("399 wide truncates toward zero") << QRect(0, 0, 399, 210) << QPoint(-13, 0);
    QTest::newRow("exact fit") << QRect(0, 0, 426, 211) << QPoint(0, 0);
    // The display's own origin is added after halving: 1280 + 299 = 1579. Without it the window
    // would land on the display to the left.
    QTest::newRow("primary display right of another")
            << QRect(1280, 0, 1024, 768) << QPoint(1579, 278);
}

void TestUsageWindow::centredPosition()
{
    QFETCH(QRect, display);
    QFETCH(QPoint, topLeft);
    QCOMPARE(UsageWindow::centredPosition(display), topLeft);
}

void TestUsageWindow::opensCentredWithFixedFrame()
{
    QRect frame;
    QSize minimum;
    QSize maximum;
    Qt::WindowFlags flags;
    // Starts at a value the test rejects, as hasParent does below, so a callback that stops early
    // cannot leave a passing answer behind.
    Qt::WindowModality modality = Qt::NonModal;
    QString title;
    bool hasParent = true;
    ModalProbe probe([&](QWidget *modal) {
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        frame = modal->frameGeometry();
        // Equal minimum and maximum sizes are what fix the size; both are compared with the frame
        // further down.
        minimum = modal->minimumSize();
        maximum = modal->maximumSize();
        flags = modal->windowFlags();
        modality = modal->windowModality();
        title = modal->windowTitle();
        hasParent = modal->parent() != nullptr;
    });
    QVERIFY(openUsageWindow(caption));
    QVERIFY(probe.ran());

    // Without a window manager (the test display) the frame is the client area.
    QCOMPARE(frame, QRect(UsageWindow::centredPosition(primaryDisplay()), QSize(426, 211)));
    // The check above gets its expected value from centredPosition() itself. On a display of this
    // size the literal point verifies it independently.
    if (primaryDisplay() == QRect(0, 0, 1024, 768))
        QCOMPARE(frame.topLeft(), QPoint(299, 278));
    QCOMPARE(minimum, frame.size());
    QCOMPARE(maximum, frame.size());
    QCOMPARE(title, caption);
    QVERIFY(!hasParent);
    QCOMPARE(modality, Qt::ApplicationModal);
    // Compared under the mask because Qt::Dialog contains the Qt::Window bit: testing single bits
    // would not tell the window types apart.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    // With this hint Qt adds no default title bar items, so each item wanted has to be set
    // explicitly, and those checked below as absent stay absent.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
}

void TestUsageWindow::eachOpeningIsCentredAgain()
{
    const QPoint centred = UsageWindow::centredPosition(primaryDisplay());
    QPoint movedTo;
    ModalProbe firstOpening([&](QWidget *modal) {
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        modal->move(10, 20);
        // A window manager may carry out a move later, so the position is polled rather than read
        // once.
        QTRY_COMPARE(modal->frameGeometry().topLeft(), QPoint(10, 20));
        movedTo = modal->frameGeometry().topLeft();
    });
    QVERIFY(openUsageWindow(caption));
    QVERIFY(firstOpening.ran());
    QCOMPARE(movedTo, QPoint(10, 20));

    // The second opening must ignore where the first was dragged. It starts after the first call
    // has returned, so the two windows are not up together.
    QPoint second;
    ModalProbe secondOpening([&](QWidget *modal) {
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        second = modal->frameGeometry().topLeft();
    });
    QVERIFY(openUsageWindow(caption));
    QVERIFY(secondOpening.ran());
    QCOMPARE(second, centred);
}

void TestUsageWindow::windowManagerSeesAFixedOwnedDialog()
{
    ShownMainWindow main;
    QVERIFY(main.show());
    QHash<QString, QString> usage;
    QHash<QString, QString> mainProperties;
    const QStringList names
            = { u"WM_TRANSIENT_FOR"_s, u"WM_CLIENT_LEADER"_s, u"_NET_WM_WINDOW_TYPE"_s,
                u"_MOTIF_WM_HINTS"_s,  u"WM_NORMAL_HINTS"_s,  u"WM_NAME"_s,
                u"_NET_WM_NAME"_s };
    ModalProbe probe([&](QWidget *modal) {
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        // Both windows are queried while the dialog is still up, since its native window may be
        // gone once openUsageWindow returns.
        for (const QString &name : names) {
            usage.insert(name, xProperty(modal, name));
            mainProperties.insert(name, xProperty(main.window.data(), name));
        }
    });
    QVERIFY(openUsageWindow(main.window->windowTitle()));
    QVERIFY(probe.ran());

    // Owned by the program's hidden client leader, not by the main window: a transient dialog
    // gets no taskbar entry of its own, and the main window keeps its own.
    const QString leader = usage.value(u"WM_CLIENT_LEADER"_s).section(u'#', 1).trimmed();
    // Needed before the next comparison: if both properties were missing, two empty strings would
    // compare equal.
    QVERIFY(!leader.isEmpty());
    QCOMPARE(usage.value(u"WM_TRANSIENT_FOR"_s).section(u'#', 1).trimmed(), leader);
    // Written the way xprop writes ids, in lower-case hex: a winId of 20971526 becomes 0x1400006.
    QVERIFY(leader != u"0x%1"_s.arg(main.window->winId(), 0, 16));
    // The property is a list in order of preference, and fallback types may follow. The dialog
    // type has to come first.
    QVERIFY(usage.value(u"_NET_WM_WINDOW_TYPE"_s).startsWith(u"_NET_WM_WINDOW_TYPE_DIALOG"_s));
    QVERIFY(mainProperties.value(u"WM_TRANSIENT_FOR"_s).isEmpty());

    // Motif hints: flags, functions, decorations. Movable and closable; neither minimize nor
    // maximize is offered; the size hints leave nothing to resize.
    const QStringList motif = usage.value(u"_MOTIF_WM_HINTS"_s).split(u", "_s);
    // Guards the indexing below: a missing property splits into a single empty string.
    QVERIFY(motif.size() >= 3);
    bool ok = false;
    // Base 16 accepts the 0x prefix that xprop prints; ok catches text that is not a number.
    const uint functions = motif[1].toUInt(&ok, 16);
    QVERIFY(ok);
    const uint decorations = motif[2].toUInt(&ok, 16);
    QVERIFY(ok);
    enum : uint { Move = 0x4, MinimizeFunction = 0x8, MaximizeFunction = 0x10, Close = 0x20 };
    enum : uint { Title = 0x8, Menu = 0x10, MinimizeButton = 0x20, MaximizeButton = 0x40 };
    // The mask is 0x3c and the wanted result 0x24. A functions value of 0x26 passes too, as its
    // extra bit lies outside the mask and is not judged here.
    QCOMPARE(functions & (Move | Close | MinimizeFunction | MaximizeFunction), uint(Move | Close));
    QCOMPARE(decorations & (Title | Menu | MinimizeButton | MaximizeButton), uint(Title | Menu));
    const QString sizeHints = usage.value(u"WM_NORMAL_HINTS"_s);
    QVERIFY2(sizeHints.contains(u"minimum size: 426 by 211"_s), qPrintable(sizeHints));
    QVERIFY2(sizeHints.contains(u"maximum size: 426 by 211"_s), qPrintable(sizeHints));

    // The caption reads the same as the main window's, whatever the window system adds to both.
    QCOMPARE(usage.value(u"WM_NAME"_s), u"\"%1\""_s.arg(main.window->windowTitle()));
    QCOMPARE(usage.value(u"_NET_WM_NAME"_s), mainProperties.value(u"_NET_WM_NAME"_s));
}

void TestUsageWindow::labelLayoutAndFont()
{
    UsageWindow window(caption);
    QLabel *label = window.label();
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), &window);
    // Exactly this one label: a second one anywhere below the window would lengthen the list.
    QCOMPARE(window.findChildren<QLabel *>(), { label });
    QCOMPARE(label->objectName(), u"标签1"_s);
    QCOMPARE(label->geometry(), QRect(13, 30, 400, 123));
    // isVisible() would be false here, because the window is not shown. isHidden() tells whether
    // the label itself was hidden.
    QVERIFY(!label->isHidden());
    QVERIFY(label->isEnabled());
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(label->frameShape(), QFrame::NoFrame);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));

    const QFont font = label->font();
    // pixelSize() is -1 for a font sized in points, so this also proves that the size was set in
    // pixels.
    QCOMPARE(font.pixelSize(), 14);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic());
    QVERIFY(!font.underline());
    QVERIFY(!font.strikeOut());
    QCOMPARE(font.family(), QApplication::font().family());

    // The default face, with the fonts it falls back on, has a glyph for every character.
    QTextLayout layout(QString(usageText()).remove(u'\r').remove(u'\n'), font);
    // A text layout yields glyph runs only after a line has been created between beginLayout() and
    // endLayout().
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        for (quint32 index : indexes) {
            // Index 0 is a font's "missing glyph" box. Each run carries the font really used after
            // fallback, and its name goes into the message.
            QVERIFY2(index != 0, qPrintable(run.rawFont().familyName()));
            ++glyphs;
        }
    }
    // Without the 12 break characters 107 remain. The lower bound keeps an empty list of runs from
    // passing the loop unnoticed.
    QVERIFY(glyphs > 100);
}

void TestUsageWindow::labelShowsTheFourLinesAsWritten()
{
    UsageWindow window(caption);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The text the label holds, as a reader gets it: each CR LF one line break.
    QTextDocument shown;
    // The comparison works for either kind of label text. In HTML a raw line break collapses into
    // a space, so breaks survive that branch only if they are written as markup.
    if (window.label()->textFormat() == Qt::PlainText)
        shown.setPlainText(window.label()->text());
    else
        shown.setHtml(window.label()->text());
    const QString asWritten = QString(usageText()).replace(u"\r\n"_s, u"\n"_s);
    QCOMPARE(shown.toPlainText(), asWritten);
    // As a screen reader gets it: the same lines, with no breaks where the label wraps.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.label());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    QCOMPARE(accessible->text(QAccessible::Name), asWritten);

    // And as it is drawn: four lines of ink, an empty line between each two, the first at the
    // label's top-left corner and the last inside the label, not cut off by its bottom edge.
    // The picture is in the screen's pixels: at a scale factor, each of the label's is that many.
    const QImage image = window.grab(UsageWindow::labelRect()).toImage();
    const qreal scale = image.devicePixelRatio();
    const auto bands = inkBands(image);
    // Must hold before the bands are indexed below. A line that wrapped would show up as a fifth
    // band.
    QCOMPARE(bands.size(), 4);
    QVERIFY2(bands.first().first <= 3 * scale, qPrintable(QString::number(bands.first().first)));
    QVERIFY2(bands.last().second < image.height() - 1,
             qPrintable(
                     u"last line ends at %1 of %2"_s.arg(bands.last().second).arg(image.height())));
    // The distance from top to top of the first two lines. The later distances may differ from it
    // by one label pixel, which at a scale of 1.5 is rounded up to 2 image pixels.
    const int pitch = bands[1].first - bands[0].first;
    for (int i = 0; i < bands.size(); ++i) {
        const int height = bands[i].second - bands[i].first + 1;
        QVERIFY2(height >= 10 * scale, qPrintable(u"line %1 is %2 high"_s.arg(i).arg(height)));
        QVERIFY2(leftmostInk(image, bands[i].first, bands[i].second) <= 2 * scale,
                 qPrintable(u"line %1 starts right of the edge"_s.arg(i)));
        if (i > 0) {
            QVERIFY(qAbs(bands[i].first - bands[i - 1].first - pitch) <= qCeil(scale));
            // Room for a whole line between two lines of ink.
            QVERIFY(bands[i].first - bands[i - 1].second > height);
        }
    }

    // Takes the brightest channel of each pixel, so the result is 0 only if some pixel is pure
    // black. A grey value would be too coarse: qGray() of (0, 0, 2) is already 0.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            darkest = qMin(darkest, qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))));
        }
    }
    QCOMPARE(darkest, 0);
}

void TestUsageWindow::backgroundIsButtonFace()
{
    const QPalette original = QApplication::palette();
    QPalette distinct = original;
    // The two roles get different colours so that a window painted with the usual Window role
    // shows white and fails.
    distinct.setColor(QPalette::Button, QColor(0xc0, 0xd0, 0xe0));
    distinct.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    QApplication::setPalette(distinct);
    // The palette belongs to the whole application, so it is restored even when a QVERIFY below
    // returns early.
    auto restore = qScopeGuard([&] { QApplication::setPalette(original); });

    UsageWindow window(caption);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.grab().toImage();
    const QColor face(0xc0, 0xd0, 0xe0);
    // Outside the label, and inside it below and right of the text.
    QCOMPARE(image.pixelColor(5, 5), face);
    QCOMPARE(image.pixelColor(420, 200), face);
    const QRect label = UsageWindow::labelRect();
    // For a label at 13, 30 of 400 by 123, right() is 412 and bottom() 152, so the pixel taken is
    // (411, 151), just inside the corner.
    QCOMPARE(image.pixelColor(label.right() - 1, label.bottom() - 1), face);
}

void TestUsageWindow::closingKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << false;
    QTest::newRow("Ctrl+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << false;
    QTest::newRow("Alt+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::AltModifier)
                             << false;
    // Key_Return is the key of the main block; the keypad's Key_Enter is a different code and has
    // no row here.
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << false;
}

void TestUsageWindow::closingKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);

    bool closed = false;
    ModalProbe probe([&](QWidget *modal) {
        // Active, not merely exposed: a key press needs a window that has the keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(modal));
        QTest::keyClick(modal->windowHandle(), Qt::Key(key), modifiers);
        // Read inside the callback, because openUsageWindow is expected to return in both kinds of
        // row and so cannot tell them apart.
        closed = !modal->isVisible();
    });
    QVERIFY(openUsageWindow(caption));
    QVERIFY(probe.ran());
    QCOMPARE(closed, closes);
}

void TestUsageWindow::openerWaitsAndASecondOpenerDoesNot()
{
    bool firstReturned = false;
    bool secondResult = false;
    bool secondReturnedWhileOpen = false;
    int openWhileOpen = 0;
    ModalProbe probe([&](QWidget *modal) {
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        // The variable is assigned from the outer call's result, so as long as it is false that
        // call has not returned.
        QVERIFY(!firstReturned);
        // Runs on the same thread, inside the outer call. If this one waited for the window to
        // close as well, the callback would be stuck here.
        secondResult = openUsageWindow(u"another caption"_s);
        secondReturnedWhileOpen = modal->isVisible();
        openWhileOpen = int(openUsageWindows().size());
        QVERIFY(!firstReturned);
    });
    firstReturned = openUsageWindow(caption);
    QVERIFY(probe.ran());
    QVERIFY(firstReturned);
    QVERIFY(secondResult);
    QVERIFY(secondReturnedWhileOpen);
    // One window, not two: the second caption did not bring up another.
    QCOMPARE(openWhileOpen, 1);
}

void TestUsageWindow::mainWindowTakesNoInputWhileOpen()
{
    ShownMainWindow main;
    QVERIFY(main.show());
    // A click on a title that is not on the bar would miss, and the test would then prove nothing.
    if (!main.aboutTitleOnTheBar())
        QSKIP("the display is too narrow for the ten menu titles");
    QVERIFY(focusFromOutside(main.window.data()));
    QTRY_COMPARE(QApplication::activeWindow(), main.window.data());

    // The probe itself: without the usage window a click on the title opens the menu.
    main.clickAboutTitle();
    QTRY_VERIFY(QApplication::activePopupWidget());
    // The popup is closed first because an open popup would take the mouse clicks that follow.
    QApplication::activePopupWidget()->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // Created after the trial click, so its count starts from zero for the part that matters.
    InputCounter input(main.window.data());
    // These three start at the failing answer, so a callback that ends early fails the checks
    // after it.
    bool popupWhileOpen = true;
    bool mainStillShown = false;
    bool usageActiveAgain = false;
    ModalProbe probe([&](QWidget *modal) {
        QVERIFY(QTest::qWaitForWindowActive(modal));
        main.clickAboutTitle();
        QTest::mouseClick(main.window->windowHandle(), Qt::LeftButton, {},
                          main.window->rect().center());
        popupWhileOpen = QApplication::activePopupWidget() != nullptr;
        // Esc would close the main window if it reached it.
        QTest::keyClick(main.window->windowHandle(), Qt::Key_Escape);
        mainStillShown = main.window->isVisible();
        // Focus handed to the main window from outside goes on to the usage window.
        QVERIFY(focusFromOutside(main.window.data()));
        QTRY_COMPARE(QApplication::activeWindow(), modal);
        usageActiveAgain = true;
        QVERIFY(modal->isVisible());
    });
    QVERIFY(openUsageWindow(main.window->windowTitle()));
    QVERIFY(probe.ran());
    QVERIFY(!popupWhileOpen);
    QVERIFY(mainStillShown);
    QVERIFY(usageActiveAgain);
    QCOMPARE(input.presses, 0);

    // Closed: the main window takes input again.
    QVERIFY(main.window->isVisible());
    main.clickAboutTitle();
    QTRY_VERIFY(QApplication::activePopupWidget());
    // Proves that the counter does notice presses, which gives the zero above its meaning.
    QVERIFY(input.presses > 0);
    QApplication::activePopupWidget()->close();
}

MAROVINE_TEST_MAIN(TestUsageWindow)
#include "tst_usagewindow.moc"
