// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/config.h"
#include "marovineprocess.h"
#include "testconfig.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The build is installed once per prefix into a temporary directory, and the tests then read that
// shared tree without changing it. initTestCase() has to succeed first, since the paths tested for
// an installed file are built from its directory by root(). Small parsers turn the desktop entry
// and the metainfo into lookups that are compared with the files on disk and with the
// application's own name and version, while the outside validators go through runTool(). The last
// test starts the program and compares its live window with the desktop entry.
const QList<int> iconSizes = { 16, 32, 48, 64, 128, 256 };

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time. File names and id comparisons here share this one source.
QString appId()
{
    return QStringLiteral(MAROVINE_APP_ID);
}

// The [Desktop Entry] group: key (with its [locale]) to value.
QHash<QString, QString> readDesktopEntry(const QString &path)
{
    // A file that cannot be opened gives the same empty result as one without the group, so a
    // caller has to check for emptiness before trusting single keys.
    QHash<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inGroup = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            // Any other header switches reading off again, so a Name or Exec in an action group
            // does not overwrite the main one.
            inGroup = line == "[Desktop Entry]"_L1;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Splits at the first equals sign only: "Exec=env A=b" gives the key Exec and the value
        // "env A=b". Lines with no sign or no key are dropped, and a repeated key keeps its last
        // value.
        if (inGroup && equals > 0)
            entry.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return entry;
}

// A string stays empty when its element is absent. Releases hold version attributes and
// screenshots hold image addresses, both in document order. A non-empty error means the other
// fields may be incomplete.
struct Metainfo
{
    QString id;
    QString launchable;
    QString launchableType;
    QStringList releases;
    QStringList screenshots;
    QString projectLicense;
    QString metadataLicense;
    bool hasContentRating = false;
    QString error;
};

Metainfo readMetainfo(const QString &path)
{
    Metainfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        info.error = file.errorString();
        return info;
    }
    QXmlStreamReader xml(&file);
    // The names of the elements open at this point, from the root down. Matching the joined path,
    // such as "component/releases/release", keeps an id nested in some other element from being
    // taken for the component's own.
    QStringList open;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Pairs with the append made for the start tag. Branches that call readElementText()
            // must pop by themselves, because that call already consumes the end tag and this line
            // will not see it.
            open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        open.append(xml.name().toString());
        const QString where = open.join(u'/');
        if (where == "component/id"_L1) {
            // readElementText() raises a parse error if the element has child elements, and that
            // error is reported after the loop.
            info.id = xml.readElementText();
            open.removeLast();
        } else if (where == "component/launchable"_L1) {
            // Attributes are read before the text: afterwards the reader stands on the end tag,
            // which has none.
            info.launchableType = xml.attributes().value("type"_L1).toString();
            info.launchable = xml.readElementText();
            open.removeLast();
        } else if (where == "component/releases/release"_L1) {
            // Only the attribute is wanted, so the element stays on the stack and its end tag is
            // handled by the loop. The same goes for content_rating below.
            info.releases.append(xml.attributes().value("version"_L1).toString());
        } else if (where == "component/screenshots/screenshot/image"_L1) {
            info.screenshots.append(xml.readElementText());
            open.removeLast();
        } else if (where == "component/project_license"_L1) {
            info.projectLicense = xml.readElementText();
            open.removeLast();
        } else if (where == "component/metadata_license"_L1) {
            info.metadataLicense = xml.readElementText();
            open.removeLast();
        } else if (where == "component/content_rating"_L1) {
            info.hasContentRating = true;
        }
    }
    // The loop also ends on malformed XML, as atEnd() turns true on an error. What was read up to
    // then is kept next to the message.
    if (xml.hasError())
        info.error = xml.errorString();
    return info;
}

// One Chinese character is enough. An empty string gives false, so a missing translation key fails
// in the same way as an untranslated one.
bool containsHan(const QString &text)
{
    return text.contains(QRegularExpression(QStringLiteral("\\p{Han}")));
}

struct ToolRun
{
    // Stays -1 when the program did not start, timed out or crashed, so 0 means that it ran to a
    // normal end.
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    // Validators may write to either stream; merging puts complaints from both into one output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    ToolRun run;
    // Also false when the program could not be started at all; the output then carries the reason
    // instead of the program's text.
    if (!process.waitForFinished(60000)) {
        run.output = process.errorString();
        return run;
    }
    run.output = QString::fromUtf8(process.readAll()).trimmed();
    // After a crash exitCode() has no meaning, so it is replaced by -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

} // namespace

// What `cmake --install` puts under /usr and /usr/local, checked the way desktops and software
// centres read it.
class TestInstallation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { failOnAnyWarning(); }

    void installsFiles_data();
    void installsFiles();
    void iconRendersHaveTheirSizes_data();
    void iconRendersHaveTheirSizes();
    void desktopEntryValidates_data();
    void desktopEntryValidates();
    void metainfoValidates_data();
    void metainfoValidates();
    void desktopEntryNamesTheInstalledFiles_data();
    void desktopEntryNamesTheInstalledFiles();
    void metainfoAgreesWithTheProgram_data();
    void metainfoAgreesWithTheProgram();
    void copyrightIsMachineReadable_data() { addPrefixColumn(); }
    void copyrightIsMachineReadable();
    void onlyTheTestBuildReadsItsPage_data();
    void onlyTheTestBuildReadsItsPage();
    void windowMatchesTheDesktopEntry();

private:
    void addPrefixColumn();
    // The prefix starts with a slash and is simply appended: /tmp/x and /usr/local give
    // /tmp/x/usr/local.
    QString root(const QString &prefix) const { return m_destdir.path() + prefix; }
    QString desktopPath(const QString &prefix) const
    {
        return root(prefix) + "/share/applications/"_L1 + appId() + ".desktop"_L1;
    }
    QString metainfoPath(const QString &prefix) const
    {
        return root(prefix) + "/share/metainfo/"_L1 + appId() + ".metainfo.xml"_L1;
    }

    const QStringList m_prefixes = { QStringLiteral("/usr"), QStringLiteral("/usr/local") };
    // Removed with its contents when the test object is destroyed, so the installed tree lasts for
    // the whole run.
    QTemporaryDir m_destdir;
};

// A failed check in this slot makes Qt Test skip the tests after it, so none of them runs on a
// partly installed tree.
void TestInstallation::initTestCase()
{
    QVERIFY(m_destdir.isValid());
    for (const QString &prefix : m_prefixes) {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        // The install step still needs the normal environment, PATH for one, so DESTDIR is added
        // to it rather than replacing it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // CMake puts DESTDIR in front of absolute install paths: /usr/bin ends up below the
        // temporary directory, and no rights on the real /usr are needed.
        env.insert(QStringLiteral("DESTDIR"), m_destdir.path());
        install.setProcessEnvironment(env);
        install.start(QStringLiteral(MAROVINE_CMAKE_COMMAND),
                      { QStringLiteral("--install"), QStringLiteral(MAROVINE_BUILD_DIR),
                        QStringLiteral("--prefix"), prefix });
        QVERIFY(install.waitForFinished(120000));
        // A crash and a non-zero exit both fail, and the merged output of the install becomes the
        // message.
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
    }
}

// Shared by the tests that run once per prefix; they fetch the column by the name "prefix".
void TestInstallation::addPrefixColumn()
{
    QTest::addColumn<QString>("prefix");
    for (const QString &prefix : m_prefixes)
        QTest::newRow(qPrintable(prefix)) << prefix;
}

void TestInstallation::installsFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    const QString id = appId();
    for (const QString &prefix : m_prefixes) {
        // The row name leaves out the temporary directory, so it is the same in each run, while
        // the path column holds the real location. With five single files and six icon sizes this
        // makes 11 rows per prefix, 22 in total.
        const auto row = [&](const QString &path, bool executable = false) {
            QTest::addRow("%s%s", qPrintable(prefix), qPrintable(path))
                    << root(prefix) + path << executable;
        };
        row(QStringLiteral("/bin/marovine"), true);
        row("/share/applications/"_L1 + id + ".desktop"_L1);
        row("/share/metainfo/"_L1 + id + ".metainfo.xml"_L1);
        row(u"/share/doc/marovine/copyright"_s);
        row("/share/icons/hicolor/scalable/apps/"_L1 + id + ".svg"_L1);
        for (int size : iconSizes)
            row(u"/share/icons/hicolor/%1x%1/apps/"_s.arg(size) + id + ".png"_L1);
    }
}

void TestInstallation::installsFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(path);
    QVERIFY2(info.isFile(), qPrintable(path + " is not installed"_L1));
    // An empty file would pass the existence check.
    QVERIFY(info.size() > 0);
    // Tested in both directions: the program must be executable, and the data files must not be.
    QCOMPARE(info.isExecutable(), executable);
}

void TestInstallation::iconRendersHaveTheirSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    // Just the /usr tree: that the renders exist under the other prefix is already covered by
    // installsFiles().
    for (int size : iconSizes) {
        QTest::addRow("%dx%d", size, size) << root(QStringLiteral("/usr"))
                        + u"/share/icons/hicolor/%1x%1/apps/"_s.arg(size) + appId()
                        + ".png"_L1 << size;
    }
}

// An icon theme trusts the folder name: a render of another size is drawn blurred or cut.
void TestInstallation::iconRendersHaveTheirSizes()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    // The size comes from the file's header, before the picture is decoded by read() below.
    QCOMPARE(reader.size(), QSize(size, size));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    // Checked before the corner pixel, because an image without alpha reports 255 everywhere and
    // the message would say less. The pixel must then be fully transparent, not just faint.
    QVERIFY2(image.hasAlphaChannel(), "the corners of the icon must be see-through");
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestInstallation::desktopEntryValidates_data()
{
    addPrefixColumn();
}

void TestInstallation::desktopEntryValidates()
{
    QFETCH(QString, prefix);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing tool skips the test, so a machine without it does not report a fault in the entry.
    if (tool.isEmpty())
        QSKIP("desktop-file-validate is missing (package desktop-file-utils; make test installs "
              "it)");
    const ToolRun run = runTool(tool, { desktopPath(prefix) });
    // Hints and warnings too: desktops act on them.
    QVERIFY2(run.exitCode == 0 && run.output.isEmpty(), qPrintable(run.output));
}

void TestInstallation::metainfoValidates_data()
{
    addPrefixColumn();
}

void TestInstallation::metainfoValidates()
{
    QFETCH(QString, prefix);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (tool.isEmpty())
        QSKIP("appstreamcli is missing (package appstream; make test installs it)");
    // Errors and warnings fail; remarks of the pedantic kind do not.
    const ToolRun run = runTool(tool,
                                { QStringLiteral("validate"), QStringLiteral("--no-net"),
                                  QStringLiteral("--no-color"), metainfoPath(prefix) });
    // The exit code decides here, and the output is used for the message only. With --no-net the
    // screenshot address is not fetched, so the result does not depend on a connection.
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void TestInstallation::desktopEntryNamesTheInstalledFiles_data()
{
    addPrefixColumn();
}

void TestInstallation::desktopEntryNamesTheInstalledFiles()
{
    QFETCH(QString, prefix);
    const QHash<QString, QString> entry = readDesktopEntry(desktopPath(prefix));
    // Also fails when the file could not be opened, which readDesktopEntry() reports in the same
    // way.
    QVERIFY2(!entry.isEmpty(), "no [Desktop Entry] group");

    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Marovine"));
    QVERIFY(!entry.value(QStringLiteral("Comment")).isEmpty());
    for (const QString &key : { QStringLiteral("Name[zh_CN]"), QStringLiteral("Comment[zh_CN]") })
        QVERIFY2(containsHan(entry.value(key)), qPrintable(key + " has no Chinese text"_L1));
    QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));

    // Exec and TryExec find the installed program on PATH, with nothing to pass to it.
    const QString program = root(prefix) + "/bin/"_L1 + entry.value(QStringLiteral("Exec"));
    // The whole Exec value is used as a file name, so an argument would break it: "marovine %U"
    // would look for a file of that name in bin and fail.
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    QCOMPARE(entry.value(QStringLiteral("TryExec")), entry.value(QStringLiteral("Exec")));

    // A theme icon name, not a path, and the theme has it under that name.
    QCOMPARE(entry.value(QStringLiteral("Icon")), appId());
    // The lookup uses the value from the entry, not appId(), so it follows the name a desktop
    // would really look up.
    QVERIFY(QFileInfo::exists(root(prefix) + "/share/icons/hicolor/scalable/apps/"_L1
                              + entry.value(QStringLiteral("Icon")) + ".svg"_L1));
}

void TestInstallation::metainfoAgreesWithTheProgram_data()
{
    addPrefixColumn();
}

void TestInstallation::metainfoAgreesWithTheProgram()
{
    QFETCH(QString, prefix);
    const Metainfo info = readMetainfo(metainfoPath(prefix));
    QVERIFY2(info.error.isEmpty(), qPrintable(info.error));

    // Wayland desktops match the window to its entry by this name.
    QCOMPARE(QGuiApplication::desktopFileName(), appId());
    // The id, the launchable and the entry's file name must change together. This line and the
    // next ones tie the first two to appId(), and the existence check ties the launchable to an
    // installed file.
    QCOMPARE(info.id, appId());
    QCOMPARE(info.launchableType, QStringLiteral("desktop-id"));
    QCOMPARE(info.launchable, appId() + ".desktop"_L1);
    QVERIFY(QFileInfo::exists(root(prefix) + "/share/applications/"_L1 + info.launchable));

    // first() on an empty list is undefined, so this has to come before the next line; the size
    // check on the screenshots serves the same purpose.
    QVERIFY(!info.releases.isEmpty());
    // The first release in the file must be the version of the application object running this
    // test. Raising the version therefore needs a new release entry above the older ones.
    QCOMPARE(info.releases.first(), QCoreApplication::applicationVersion());
    QCOMPARE(info.screenshots.size(), 1);
    QVERIFY2(info.screenshots.first().startsWith("https://"_L1),
             qPrintable(info.screenshots.first()));
    QVERIFY(info.hasContentRating);
    // The program's licence and that of this file, as SPDX identifiers.
    QCOMPARE(info.projectLicense, u"GPL-3.0-or-later"_s);
    QCOMPARE(info.metadataLicense, u"CC0-1.0"_s);
}

void TestInstallation::onlyTheTestBuildReadsItsPage_data()
{
    QTest::addColumn<QString>("binary");
    QTest::addColumn<bool>("reads");
    QTest::newRow("installed program") << root(u"/usr"_s) + "/bin/marovine"_L1 << false;
    // The positive case shows that a search for the name can find it, so the absence in the
    // installed program means something.
    QTest::newRow("test build") << MarovineProcess::binary() << true;
}

// The test build takes its first page from the environment; the program itself must not even
// know the variable's name.
void TestInstallation::onlyTheTestBuildReadsItsPage()
{
    QFETCH(QString, binary);
    QFETCH(bool, reads);
    QFile file(binary);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(binary));
    // Looks for the raw bytes of the name anywhere in the file. No program is started for this.
    QCOMPARE(file.readAll().contains(MAROVINE_LOCALTEST_SPACE_VARIABLE), reads);
}

// Debian's copyright-format 1.0: paragraphs of "Field: value" lines, continuation lines
// indented; each Files paragraph names a licence that a stand-alone License paragraph spells out,
// and that paragraph points at a licence text this system has.
void TestInstallation::copyrightIsMachineReadable()
{
    QFETCH(QString, prefix);
    QFile file(root(prefix) + "/share/doc/marovine/copyright"_L1);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    // Finished paragraphs in file order. The loop below fills one hash at a time, and the field
    // variable remembers where an indented line belongs.
    QList<QHash<QString, QString>> paragraphs;
    QHash<QString, QString> paragraph;
    QString field;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        // A blank line ends a paragraph. Several in a row add nothing, as an empty paragraph is
        // not stored.
        if (line.trimmed().isEmpty()) {
            if (!paragraph.isEmpty())
                paragraphs.append(paragraph);
            paragraph.clear();
            continue;
        }
        if (line.startsWith(u' ')) {
            // An indented line before the first field has nothing to continue.
            QVERIFY2(!field.isEmpty(), qPrintable(line));
            // The line break is kept, so the first line of a License field stays separable from
            // the text under it.
            paragraph[field] += u'\n' + line.trimmed();
            continue;
        }
        // The first colon splits, so one inside an address stays in the value. A line that starts
        // with a colon has no field name and fails.
        const qsizetype colon = line.indexOf(u':');
        QVERIFY2(colon > 0, qPrintable("not a field: "_L1 + line));
        field = line.left(colon);
        // A hash would silently replace the earlier value, so a repeated field is caught before
        // the insert.
        QVERIFY2(!paragraph.contains(field), qPrintable("twice: "_L1 + field));
        paragraph.insert(field, line.mid(colon + 1).trimmed());
    }
    // Stores the last paragraph when the file does not end in a line break. If it does, the split
    // leaves an empty last string, which has already closed the paragraph.
    if (!paragraph.isEmpty())
        paragraphs.append(paragraph);

    // The least that can work: the header, one Files paragraph and one License paragraph.
    QVERIFY(paragraphs.size() >= 3);
    QCOMPARE(paragraphs.first().value(u"Format"_s),
             u"https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"_s);
    QCOMPARE(paragraphs.first().value(u"Upstream-Name"_s), u"Marovine"_s);

    // Names and texts are collected first and matched afterwards, because a License paragraph may
    // stand below the Files paragraphs that refer to it.
    QHash<QString, QString> licenceTexts;
    QStringList named;
    for (const QHash<QString, QString> &p : std::as_const(paragraphs).mid(1)) {
        const QString licence = p.value(u"License"_s);
        QVERIFY2(!licence.isEmpty(), "a paragraph without License");
        // For "GPL-3+" followed by indented text this gives "GPL-3+"; the part from the second
        // line on is the text.
        const QString shortName = licence.section(u'\n', 0, 0);
        if (p.contains(u"Files"_s)) {
            QVERIFY2(!p.value(u"Copyright"_s).isEmpty(), qPrintable(p.value(u"Files"_s)));
            named.append(shortName);
        } else {
            // A paragraph with just a short name stores an empty text, which fails below like a
            // missing one.
            licenceTexts.insert(shortName, licence.section(u'\n', 1));
        }
    }
    QVERIFY(!named.isEmpty());
    QCOMPARE(named.first(), u"GPL-3+"_s);
    for (const QString &shortName : std::as_const(named)) {
        const QString text = licenceTexts.value(shortName);
        QVERIFY2(!text.isEmpty(), qPrintable("no text for "_L1 + shortName));
        const QRegularExpressionMatch common
                = QRegularExpression(u"\"(/usr/share/common-licenses/[^\"]+)\""_s).match(text);
        QVERIFY2(common.hasMatch(), qPrintable(shortName));
        // Looked up on the system that runs the test, not below the temporary directory.
        QVERIFY2(QFileInfo::exists(common.captured(1)), qPrintable(common.captured(1)));
    }
}

// A desktop ties the running window to its entry (and so to the icon and name in the dock) by
// StartupWMClass against the window's WM_CLASS; the program's windows carry the icon themselves.
void TestInstallation::windowMatchesTheDesktopEntry()
{
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty())
        QSKIP("xprop is missing (package x11-utils; make test installs it)");
    // Needed at the end, where the key press that closes the program is sent with it.
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is missing (make test installs it)");
    if (QGuiApplication::platformName() != "xcb"_L1)
        QSKIP("WM_CLASS is an X11 property");

    const QHash<QString, QString> entry = readDesktopEntry(desktopPath(QStringLiteral("/usr")));
    const QString wmClass = entry.value(QStringLiteral("StartupWMClass"));
    // An absent key would otherwise surface much later, as a puzzling mismatch with the window's
    // class.
    QVERIFY(!wmClass.isEmpty());

    MarovineProcess program;
    QVERIFY(program.start());
    const QString window = program.waitForMainWindow();
    QVERIFY2(!window.isEmpty(),
             qPrintable(u"the main window did not appear: "_s + program.describe()));

    // xprop cuts long properties short unless told; the six icons take about 350 kB.
    const ToolRun run
            = runTool(xprop,
                      { QStringLiteral("-len"), QStringLiteral("4000000"), QStringLiteral("-id"),
                        window, QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_ICON") });
    // The icon property holds one 32-bit value per pixel. The six squares add up to 89,600 pixels,
    // or 358,400 bytes, well within the length asked for.
    QCOMPARE(run.exitCode, 0);
    // WM_CLASS(STRING) = "instance", "Class"
    const QRegularExpressionMatch classes
            = QRegularExpression(
                      QStringLiteral("WM_CLASS\\(STRING\\) = \"([^\"]*)\", \"([^\"]*)\""))
                      .match(run.output);
    // The message is cut to 500 characters because the output also holds the drawn icons.
    QVERIFY2(classes.hasMatch(), qPrintable(run.output.left(500)));
    // The second string is the class; the first, the instance name, is not compared.
    QCOMPARE(classes.captured(2), wmClass);

    QList<int> shownSizes;
    // The back-reference accepts square icons only: "Icon (48 x 48):" yields 48, while a 48 by 32
    // one is passed over and its size is then missing from the list.
    QRegularExpressionMatchIterator icons
            = QRegularExpression(QStringLiteral("Icon \\((\\d+) x \\1\\):"))
                      .globalMatch(run.output);
    while (icons.hasNext())
        shownSizes.append(icons.next().captured(1).toInt());
    // The order of icons in the property does not matter, and iconSizes is ascending. Duplicates
    // are kept, so a size sent twice fails the comparison.
    std::sort(shownSizes.begin(), shownSizes.end());
    QCOMPARE(shownSizes, iconSizes);

    // The key goes to whichever window has the focus, so the main window has to get it first.
    QVERIFY(program.focusMainWindow());
    QVERIFY(program.xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    // Esc must end the program by itself, and the exit code is read once it has gone.
    QVERIFY(program.waitForExit());
    QCOMPARE(program.exitCode(), 0);
}

MAROVINE_TEST_MAIN(TestInstallation)
#include "tst_installation.moc"
