// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browser/dialogs/safefilename.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(FileNameRules)

// The names pages offer for their files, as the save dialog offers them, under the rules of both
// systems the program runs on.
class TestSafeFileName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAsOffered_data();
    void namesAsOffered();
};

void TestSafeFileName::namesAsOffered_data()
{
    QTest::addColumn<FileNameRules>("rules");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("safe");
    const auto both = [](const char *row, const QString &offered, const QString &safe) {
        QTest::addRow("%s, Unix", row) << FileNameRules::Unix << offered << safe;
        QTest::addRow("%s, Windows", row) << FileNameRules::Windows << offered << safe;
    };
    const auto onUnix = [](const char *row, const QString &offered, const QString &safe) {
        QTest::addRow("%s, Unix", row) << FileNameRules::Unix << offered << safe;
    };
    const auto onWindows = [](const char *row, const QString &offered, const QString &safe) {
        QTest::addRow("%s, Windows", row) << FileNameRules::Windows << offered << safe;
    };

    both("plain", u"photo.jpg"_s, u"photo.jpg"_s);
    both("Chinese, blanks inside", u"我的 照片 (1).jpg"_s, u"我的 照片 (1).jpg"_s);
    both("outside the basic plane", u"\U0001F600.png"_s, u"\U0001F600.png"_s);
    both("right-to-left override hiding the extension", u"photo\u202Egpj.desktop"_s,
         u"photogpj.desktop"_s);
    both("every mark and embedding that turns text round",
         u"a\u200Eb\u200Fc\u202Ad\u202Be\u202Cf\u202Dg\u2066h\u2067i\u2068j\u2069k\u061Cl"_s,
         u"abcdefghijkl"_s);
    both("C0 and C1 controls and DEL",
         QString(u"a\x01" "b\x1f" "c\x7f" "d\u0085e\u009Ff\ng\th.txt"_s), u"abcdefgh.txt"_s);
    both("NUL inside", QString::fromUtf16(u"evil\0.txt.exe", 13), u"evil.txt.exe"_s);
    both("folders in front", u"../../.bashrc"_s, u"bashrc"_s);
    both("an absolute path", u"/etc/passwd"_s, u"passwd"_s);
    both("a folder only", u"folder/"_s, u"下载"_s);
    both("dots only", u".."_s, u"下载"_s);
    both("leading dots and blanks", u" . .profile"_s, u"profile"_s);
    both("a dot hidden behind a control", u"\u202E.bashrc"_s, u"bashrc"_s);
    both("nothing", QString(), u"下载"_s);
    both("controls only", u"\u202E\u202C\x01"_s, u"下载"_s);
    both("trailing blanks", u"photo.jpg   "_s, u"photo.jpg"_s);
    onUnix("backslashes are part of the name", u"..\\..\\x.txt"_s, u"\\..\\x.txt"_s);
    onWindows("backslashes are folders", u"..\\..\\Startup\\x.bat"_s, u"x.bat"_s);
    onWindows("drive", u"C:x.bat"_s, u"C_x.bat"_s);
    onWindows("a stream after a colon", u"note.txt:hidden.exe"_s, u"note.txt_hidden.exe"_s);
    onWindows("characters Windows refuses", u"a<b>c\"d|e?f*g.txt"_s, u"a_b_c_d_e_f_g.txt"_s);
    onUnix("characters Windows refuses are Unix's", u"a<b>c:d|e?f*g.txt"_s, u"a<b>c:d|e?f*g.txt"_s);
    onWindows("trailing dots and blanks", u"photo.jpg. . ."_s, u"photo.jpg"_s);
    onUnix("trailing dots stay", u"photo.jpg.."_s, u"photo.jpg.."_s);
    onWindows("dots only", u"..."_s, u"下载"_s);
    for (const char *device : { "CON", "con", "PRN", "AUX", "NUL", "COM1", "com9", "LPT1",
                                "LPT9" }) {
        const QString name = QString::fromLatin1(device);
        QTest::addRow("%s, Windows", device) << FileNameRules::Windows << name << u'_' + name;
        QTest::addRow("%s, Unix", device) << FileNameRules::Unix << name << name;
    }
    onWindows("device with an extension", u"nul.txt"_s, u"_nul.txt"_s);
    onWindows("device with two extensions", u"Con.tar.gz"_s, u"_Con.tar.gz"_s);
    onWindows("device, blanks before the extension", u"AUX  .txt"_s, u"_AUX  .txt"_s);
    onWindows("device after a folder", u"x\\CON"_s, u"_CON"_s);
    onWindows("device with a trailing dot", u"COM1."_s, u"_COM1"_s);
    onWindows("device in a longer name", u"CONSOLE.txt"_s, u"CONSOLE.txt"_s);
    onWindows("COM0 is none", u"COM0"_s, u"COM0"_s);
    onWindows("LPT10 is none", u"LPT10"_s, u"LPT10"_s);
}

void TestSafeFileName::namesAsOffered()
{
    QFETCH(FileNameRules, rules);
    QFETCH(QString, offered);
    QFETCH(QString, safe);
    QCOMPARE(safeFileName(offered, rules), safe);
}

QTEST_APPLESS_MAIN(TestSafeFileName)
#include "tst_safefilename.moc"
